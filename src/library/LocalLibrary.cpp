#include "library/LocalLibrary.h"

#include <sqlite3.h>

#include <algorithm>
#include <mutex>

#include "library/LibraryFile.h"
#include "library/Schema.h"
#include "library/Statement.h"
#include "text/Gbk.h"

namespace zorvik::library {
namespace {

namespace fs = std::filesystem;

// How long a call waits for another program's lock before it gives up.
constexpr int kBusyTimeoutMs = 250;

// sqlite3_close_v2 on a null handle does nothing, so an Impl whose open never produced a handle
// can still be destroyed.
struct CloseConnection {
  void operator()(sqlite3* db) const { sqlite3_close_v2(db); }
};
using Connection = std::unique_ptr<sqlite3, CloseConnection>;

std::string ToFile(std::string_view gbk) { return text::GbkToUtf8(gbk); }
std::string FromFile(const std::string& utf8) { return text::Utf8ToGbk(utf8); }

// 0 to 1; what is not a number is the page's top.
double ClampScroll(double scroll) {
  // The negated comparison also catches NaN. For example, NaN and -0.2 become 0, 0.4 stays 0.4,
  // and 1.7 becomes 1.
  if (!(scroll >= 0)) return 0;
  return std::min(scroll, 1.0);
}

}  // namespace

// Owns the connection and every statement compiled on it. Open fills the statements once through
// PrepareAll, and the public calls reuse them under the mutex.
struct LocalLibrary::Impl {
  Connection db;
  // One call at a time: a call's statements and its transaction are not to be interleaved
  // with another thread's.
  std::mutex mutex;

  // Each statement is bound, stepped and reset for every use; none is compiled again after Open.
  Statement begin, commit, rollback;
  Statement positionOf, keepPosition, history, forgetPosition;
  Statement chaptersOf, addChapter, forgetChapters;
  Statement listAddressOf, keepListAddress, forgetListAddress;
  Statement downloadOf, downloadChaptersOf, keepDownloadRow, addDownloadChapter, forgetDownload;
  Statement readingLook, keepReadingLook;

  // Compiles every statement once; a file whose tables do not fit them is not ours.
  Outcome PrepareAll();

  // Runs `body` between BEGIN IMMEDIATE and COMMIT; rolls back when it or the commit fails.
  template <typename Body>
  bool Write(Body&& body);

  // Reads a Position from a result row whose position columns start at `first`. bookId is left for
  // the caller to fill.
  Position ReadPosition(Statement& s, int first);
};

Outcome LocalLibrary::Impl::PrepareAll() {
  // This order is shared by ReadPosition's offsets and keepPosition's parameters. Parameter ?2 is
  // the title, ?6 chapter_index, ?7 scroll and ?8 read_at.
  static constexpr const char* kPositionColumns =
      "title, author, chapter_file, chapter_title, chapter_index, scroll, read_at";
  const std::string columns = kPositionColumns;
  // keepPosition sets `written` to one more than the largest in the whole table, on insert and
  // update alike, so the latest write always ranks highest. history uses it to order rows that
  // share a read_at.
  const struct {
    Statement* statement;
    std::string sql;
  } all[] = {
      {&begin, "BEGIN IMMEDIATE"},
      {&commit, "COMMIT"},
      {&rollback, "ROLLBACK"},
      {&positionOf, "SELECT " + columns + " FROM positions WHERE book_id = ?1"},
      {&keepPosition,
       "INSERT INTO positions (book_id, " + columns +
           ", written) VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7, ?8,"
           " (SELECT ifnull(max(written), 0) + 1 FROM positions))"
           " ON CONFLICT (book_id) DO UPDATE SET title = excluded.title,"
           " author = excluded.author, chapter_file = excluded.chapter_file,"
           " chapter_title = excluded.chapter_title, chapter_index = excluded.chapter_index,"
           " scroll = excluded.scroll, read_at = excluded.read_at, written = excluded.written"},
      {&history,
       "SELECT book_id, " + columns + " FROM positions ORDER BY read_at DESC, written DESC"},
      {&forgetPosition, "DELETE FROM positions WHERE book_id = ?1"},
      {&chaptersOf, "SELECT title, address FROM chapters WHERE book_id = ?1 ORDER BY number"},
      {&addChapter,
       "INSERT INTO chapters (book_id, number, title, address) VALUES (?1, ?2, ?3, ?4)"},
      {&forgetChapters, "DELETE FROM chapters WHERE book_id = ?1"},
      {&listAddressOf, "SELECT address FROM chapter_lists WHERE book_id = ?1"},
      {&keepListAddress,
       "INSERT INTO chapter_lists (book_id, address) VALUES (?1, ?2) ON CONFLICT (book_id)"
       " DO UPDATE SET address = excluded.address"},
      {&forgetListAddress, "DELETE FROM chapter_lists WHERE book_id = ?1"},
      {&downloadOf,
       "SELECT title, author, list_address, updated_at FROM downloads WHERE book_id = ?1"},
      {&downloadChaptersOf,
       "SELECT title, file, state FROM download_chapters WHERE book_id = ?1 ORDER BY number"},
      {&keepDownloadRow,
       "INSERT INTO downloads (book_id, title, author, list_address, updated_at)"
       " VALUES (?1, ?2, ?3, ?4, ?5) ON CONFLICT (book_id) DO UPDATE SET"
       " title = excluded.title, author = excluded.author,"
       " list_address = excluded.list_address, updated_at = excluded.updated_at"},
      {&addDownloadChapter,
       "INSERT INTO download_chapters (book_id, number, title, file, state)"
       " VALUES (?1, ?2, ?3, ?4, ?5)"},
      {&forgetDownload, "DELETE FROM downloads WHERE book_id = ?1"},
      {&readingLook, "SELECT text_percent, night FROM look WHERE id = 1"},
      {&keepReadingLook,
       "INSERT INTO look (id, text_percent, night) VALUES (1, ?1, ?2) ON CONFLICT (id)"
       " DO UPDATE SET text_percent = excluded.text_percent, night = excluded.night"},
  };
  // Stops at the first statement that does not compile. rc & 0xff takes the primary code out of an
  // extended one. A plain SQLITE_ERROR, such as an unknown table or column, marks the file as not
  // a library; other codes keep the status FromSqlite gives.
  for (const auto& s : all) {
    if (int rc = s.statement->Prepare(db.get(), s.sql); rc != SQLITE_OK) {
      Outcome failed = FromSqlite(db.get(), rc, "the file's tables are not a library's");
      if ((rc & 0xff) == SQLITE_ERROR) failed.status = Status::kNotALibrary;
      return failed;
    }
  }
  return {};
}

template <typename Body>
bool LocalLibrary::Impl::Write(Body&& body) {
  // BEGIN IMMEDIATE takes the write lock at once, so a busy file fails here, after the busy
  // timeout, before any of the body's statements run. There is nothing to roll back then.
  if (begin.Run() != SQLITE_DONE) return false;
  // The commit runs only when the body returned true.
  if (body() && commit.Run() == SQLITE_DONE) return true;
  // Some failures end the transaction themselves.
  if (!sqlite3_get_autocommit(db.get())) rollback.Run();
  return false;
}

// The position's columns from `first` on, in kPositionColumns' order.
Position LocalLibrary::Impl::ReadPosition(Statement& s, int first) {
  Position p;
  p.title = FromFile(s.Text(first));
  p.author = FromFile(s.Text(first + 1));
  p.chapterFile = FromFile(s.Text(first + 2));
  p.chapterTitle = FromFile(s.Text(first + 3));
  // A NULL chapter_index comes back as -1, matching KeepPosition, which stores a negative index as
  // NULL.
  p.chapterIndex = s.IsNull(first + 4) ? -1 : static_cast<int>(s.Int(first + 4));
  p.scroll = s.Real(first + 5);
  p.readAt = s.Int(first + 6);
  return p;
}

LocalLibrary::LocalLibrary(std::unique_ptr<Impl> impl) : impl_(std::move(impl)) {}

LocalLibrary::~LocalLibrary() = default;

std::unique_ptr<LocalLibrary> LocalLibrary::Open(const fs::path& file, Status* status,
                                                 std::string* detail) {
  // status and detail are optional outputs; give fills whichever is non-null. Every return path
  // calls it, and success passes a default Outcome, which is kOpen with an empty detail.
  const auto give = [&](Outcome outcome) {
    if (status) *status = outcome.status;
    if (detail) *detail = std::move(outcome.detail);
  };
  // DefaultFile returns this empty path when neither XDG_DATA_HOME nor HOME is usable.
  if (file.empty()) {
    give({Status::kCannotOpen, "no place for the library file"});
    return nullptr;
  }
  // Absolute, so that no name is taken for one of SQLite's "file:" addresses.
  std::error_code error;
  // The error_code overload reports a failure instead of throwing.
  const fs::path path = fs::absolute(file, error);
  if (error) {
    give({Status::kCannotOpen, file.string() + ": " + error.message()});
    return nullptr;
  }
  if (Outcome prepared = PrepareLibraryFile(path); !prepared.ok()) {
    give(std::move(prepared));
    return nullptr;
  }

  auto impl = std::make_unique<Impl>();
  sqlite3* raw = nullptr;
  // No SQLITE_OPEN_CREATE: the file was made above with its mode. SQLite's own locking of the
  // connection is left out; Impl::mutex orders the calls.
  const int rc =
      sqlite3_open_v2(path.c_str(), &raw, SQLITE_OPEN_READWRITE | SQLITE_OPEN_NOMUTEX, nullptr);
  // The handle is owned at once, even when the open fails, because FromSqlite below reads its
  // message. The Impl closes it when Open returns.
  impl->db.reset(raw);
  if (rc != SQLITE_OK) {
    give(FromSqlite(raw, rc, "cannot open"));
    return nullptr;
  }
  sqlite3* db = impl->db.get();
  // SQLite opens a file it may not write for reading alone. Said before the first read, which
  // would leave the WAL's files beside it.
  if (sqlite3_db_readonly(db, "main") == 1) {
    give({Status::kReadOnly, path.string() + " cannot be written"});
    return nullptr;
  }
  // Calls that meet a lock wait up to kBusyTimeoutMs before failing with a busy result.
  sqlite3_busy_timeout(db, kBusyTimeoutMs);
  // After a crash the committed transactions are kept; synchronous=NORMAL in WAL mode risks
  // only the last ones at a power cut, which is acceptable for reading positions.
  for (const char* pragma : {"PRAGMA foreign_keys = ON", "PRAGMA synchronous = NORMAL"}) {
    if (int prc = sqlite3_exec(db, pragma, nullptr, nullptr, nullptr); prc != SQLITE_OK) {
      give(FromSqlite(db, prc, pragma));
      return nullptr;
    }
  }
  // The statements are compiled only after the schema is brought up to date, since they name its
  // current tables and columns.
  Outcome opened = BringUpToDate(db);
  if (opened.ok()) opened = impl->PrepareAll();
  if (opened.ok()) {
    // Only now, when the file is known to be ours: the journal mode is written into the file.
    Statement wal;
    int wrc = wal.Prepare(db, "PRAGMA journal_mode = WAL");
    if (wrc == SQLITE_OK && (wrc = wal.Step()) == SQLITE_ROW) {
      if (wal.Text(0) != "wal") {
        opened = {Status::kCannotOpen, "the journal mode stays " + wal.Text(0)};
      }
      // After a row, wrc is cleared, so the check below reports only a failed prepare or step. A
      // mode other than "wal" has already been put into `opened`.
      wrc = SQLITE_OK;
    }
    wal.Reset();
    if (wrc != SQLITE_OK) opened = FromSqlite(db, wrc, "cannot set the WAL journal");
  }
  if (!opened.ok()) {
    give(std::move(opened));
    return nullptr;
  }
  give({});
  return std::unique_ptr<LocalLibrary>(new LocalLibrary(std::move(impl)));
}

fs::path LocalLibrary::DefaultFile() { return DefaultLibraryFile(); }

// Returns nullopt when the book has no row or the step fails. bookId is copied from the argument
// rather than read back from the file.
std::optional<Position> LocalLibrary::PositionOf(std::string_view bookId) {
  Impl& m = *impl_;
  std::lock_guard lock(m.mutex);
  // The guard is made before the bind, so it covers both returns below.
  Resetting reset(m.positionOf);
  if (m.positionOf.Bind(1, ToFile(bookId)).Step() != SQLITE_ROW) return std::nullopt;
  Position p = m.ReadPosition(m.positionOf, 0);
  p.bookId = std::string(bookId);
  return p;
}

// Inserts the book's row or overwrites every column of it in one transaction. A negative
// chapterIndex is stored as NULL.
bool LocalLibrary::KeepPosition(const Position& position) {
  Impl& m = *impl_;
  std::lock_guard lock(m.mutex);
  return m.Write([&] {
    Statement& s = m.keepPosition;
    s.Bind(1, ToFile(position.bookId))
        .Bind(2, ToFile(position.title))
        .Bind(3, ToFile(position.author))
        .Bind(4, ToFile(position.chapterFile))
        .Bind(5, ToFile(position.chapterTitle))
        .Bind(7, ClampScroll(position.scroll))
        .Bind(8, position.readAt);
    if (position.chapterIndex >= 0) {
      s.Bind(6, std::int64_t{position.chapterIndex});
    } else {
      s.BindNull(6);
    }
    return s.Run() == SQLITE_DONE;
  });
}

// Every position, most recently read first, with ties broken by the latest write. The list is
// empty when there are no rows.
std::vector<Position> LocalLibrary::History() {
  Impl& m = *impl_;
  std::lock_guard lock(m.mutex);
  Resetting reset(m.history);
  std::vector<Position> rows;
  // The first step that gives anything but a row ends the loop, so an error yields the rows read
  // so far.
  while (m.history.Step() == SQLITE_ROW) {
    Position p = m.ReadPosition(m.history, 1);
    p.bookId = FromFile(m.history.Text(0));
    rows.push_back(std::move(p));
  }
  return rows;
}

// Deletes the book's position, chapters and chapter list address in one transaction, so either all
// three go or none does. A book with no rows still gives true. The download record is not touched.
bool LocalLibrary::Forget(std::string_view bookId) {
  Impl& m = *impl_;
  std::lock_guard lock(m.mutex);
  const std::string id = ToFile(bookId);
  return m.Write([&] {
    // && stops at the first failing delete, and Write then rolls back the deletes before it.
    return m.forgetPosition.Bind(1, id).Run() == SQLITE_DONE &&
           m.forgetChapters.Bind(1, id).Run() == SQLITE_DONE &&
           m.forgetListAddress.Bind(1, id).Run() == SQLITE_DONE;
  });
}

// Replaces the book's chapter list whole. The old chapters are deleted, and the list address is
// kept or, when empty, deleted. The chapters are then added with numbers 0, 1, 2 and so on in
// vector order, which ChaptersOf's ORDER BY number gives back.
bool LocalLibrary::KeepChapters(std::string_view bookId, const std::vector<Chapter>& chapters,
                                std::string_view listAddress) {
  Impl& m = *impl_;
  std::lock_guard lock(m.mutex);
  const std::string id = ToFile(bookId);
  return m.Write([&] {
    if (m.forgetChapters.Bind(1, id).Run() != SQLITE_DONE) return false;
    const int kept = listAddress.empty()
                         ? m.forgetListAddress.Bind(1, id).Run()
                         : m.keepListAddress.Bind(1, id).Bind(2, ToFile(listAddress)).Run();
    if (kept != SQLITE_DONE) return false;
    std::int64_t number = 0;
    for (const Chapter& c : chapters) {
      const int rc = m.addChapter.Bind(1, id)
                         .Bind(2, number++)
                         .Bind(3, ToFile(c.title))
                         .Bind(4, ToFile(c.address))
                         .Run();
      if (rc != SQLITE_DONE) return false;
    }
    return true;
  });
}

// The chapters in the order KeepChapters stored them; empty when the book has none.
std::vector<Chapter> LocalLibrary::ChaptersOf(std::string_view bookId) {
  Impl& m = *impl_;
  std::lock_guard lock(m.mutex);
  Resetting reset(m.chaptersOf);
  m.chaptersOf.Bind(1, ToFile(bookId));
  std::vector<Chapter> rows;
  while (m.chaptersOf.Step() == SQLITE_ROW) {
    rows.push_back({FromFile(m.chaptersOf.Text(0)), FromFile(m.chaptersOf.Text(1))});
  }
  return rows;
}

// Replaces the download record and all its chapters in one transaction. Chapters are numbered from
// 0 in vector order.
bool LocalLibrary::KeepDownload(const Download& d) {
  Impl& m = *impl_;
  std::lock_guard lock(m.mutex);
  const std::string id = ToFile(d.bookId);
  return m.Write([&] {
    // The chapters go with the book's row (ON DELETE CASCADE), and come back whole.
    if (m.forgetDownload.Bind(1, id).Run() != SQLITE_DONE) return false;
    if (m.keepDownloadRow.Bind(1, id)
            .Bind(2, ToFile(d.title))
            .Bind(3, ToFile(d.author))
            .Bind(4, ToFile(d.listAddress))
            .Bind(5, d.updatedAt)
            .Run() != SQLITE_DONE)
      return false;
    std::int64_t number = 0;
    for (const DownloadChapter& c : d.chapters) {
      // Only states 1 and 2 are stored as given; any other value, such as 5 or -1, is stored as 0.
      const std::int64_t state = c.state == 1 || c.state == 2 ? c.state : 0;
      if (m.addDownloadChapter.Bind(1, id)
              .Bind(2, number++)
              .Bind(3, ToFile(c.title))
              .Bind(4, ToFile(c.file))
              .Bind(5, state)
              .Run() != SQLITE_DONE)
        return false;
    }
    return true;
  });
}

// Returns nullopt when the book has no download row. Otherwise the row is read first and its
// chapters are added in number order.
std::optional<Download> LocalLibrary::DownloadOf(std::string_view bookId) {
  Impl& m = *impl_;
  std::lock_guard lock(m.mutex);
  const std::string id = ToFile(bookId);
  Download d;
  {
    // The enclosing block ends this guard's scope before the chapter statement is used.
    Resetting reset(m.downloadOf);
    m.downloadOf.Bind(1, id);
    if (m.downloadOf.Step() != SQLITE_ROW) return std::nullopt;
    d.bookId = std::string(bookId);
    d.title = FromFile(m.downloadOf.Text(0));
    d.author = FromFile(m.downloadOf.Text(1));
    d.listAddress = FromFile(m.downloadOf.Text(2));
    d.updatedAt = m.downloadOf.Int(3);
  }
  Resetting reset(m.downloadChaptersOf);
  m.downloadChaptersOf.Bind(1, id);
  while (m.downloadChaptersOf.Step() == SQLITE_ROW) {
    d.chapters.push_back({FromFile(m.downloadChaptersOf.Text(0)),
                          FromFile(m.downloadChaptersOf.Text(1)),
                          static_cast<int>(m.downloadChaptersOf.Int(2))});
  }
  return d;
}

bool LocalLibrary::ForgetDownload(std::string_view bookId) {
  Impl& m = *impl_;
  std::lock_guard lock(m.mutex);
  // True even when the book had no download row.
  return m.Write([&] { return m.forgetDownload.Bind(1, ToFile(bookId)).Run() == SQLITE_DONE; });
}

// An empty string both when no address is stored and when the step fails.
std::string LocalLibrary::ListAddressOf(std::string_view bookId) {
  Impl& m = *impl_;
  std::lock_guard lock(m.mutex);
  Resetting reset(m.listAddressOf);
  m.listAddressOf.Bind(1, ToFile(bookId));
  if (m.listAddressOf.Step() != SQLITE_ROW) return {};
  return FromFile(m.listAddressOf.Text(0));
}

Look LocalLibrary::ReadingLook() {
  Impl& m = *impl_;
  std::lock_guard lock(m.mutex);
  Resetting reset(m.readingLook);
  Look look;
  // With no row in `look`, the values come from Look's own initialisers.
  if (m.readingLook.Step() == SQLITE_ROW) {
    look.textPercent = static_cast<int>(m.readingLook.Int(0));
    look.night = m.readingLook.Int(1) != 0;
  }
  return look;
}

bool LocalLibrary::KeepReadingLook(const Look& look) {
  Impl& m = *impl_;
  std::lock_guard lock(m.mutex);
  // The percent is clamped before it is stored. For example, 500 becomes 300, 10 becomes 30, and
  // 120 stays 120.
  const std::int64_t percent = std::clamp(look.textPercent, 30, 300);
  return m.Write([&] {
    return m.keepReadingLook.Bind(1, percent).Bind(2, std::int64_t{look.night}).Run() ==
           SQLITE_DONE;
  });
}

// Returns the GBK text shown to the user when the library could not be opened. kOpen gives an
// empty string. kCannotOpen, and any value outside the named cases, falls through to the general
// message.
std::string StatusMessage(LocalLibrary::Status status) {
  using Status = LocalLibrary::Status;
  switch (status) {
    case Status::kOpen:
      return {};
    case Status::kNotALibrary:
      return text::Gbk("阅读记录文件已损坏或不是阅读记录，本次不保存阅读位置。");
    case Status::kNewer:
      return text::Gbk("阅读记录文件来自更新版本的程序，本次不保存阅读位置。");
    case Status::kReadOnly:
      return text::Gbk("阅读记录文件不可写入，本次不保存阅读位置。");
    case Status::kLocked:
      return text::Gbk("阅读记录文件正被另一个程序使用，本次不保存阅读位置。");
    case Status::kCannotOpen:
      break;
  }
  return text::Gbk("无法打开阅读记录文件，本次不保存阅读位置。");
}

}  // namespace zorvik::library
