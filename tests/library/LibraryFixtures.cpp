/*
 * Shared helpers for the library tests. TempFolder makes a private folder with mkdtemp and removes
 * it afterwards, first giving back any write bits a test took away. RawDb is a test's own SQLite
 * connection, opened read-write with create; its SQL errors become gtest failures rather than
 * return values, except through TryExec. OpenOk, MakeLibrary and SamplePosition build libraries
 * through LocalLibrary itself, and the byte and folder helpers let tests compare a file before and
 * after. OpenAsUnprivileged makes file modes bind even under root, by opening in a forked child
 * that has become nobody.
 */
#include "LibraryFixtures.h"

#include <grp.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "text/Gbk.h"

namespace zorvik::library::test {

namespace fs = std::filesystem;

TempFolder::TempFolder() {
  // mkdtemp fills in the six X's in place, so the buffer must be writable.
  std::string pattern = (fs::temp_directory_path() / "zorvik-library-XXXXXX").string();
  if (::mkdtemp(pattern.data())) path_ = pattern;
  // On failure `path_` stays empty, this non-fatal check fails the test, and the destructor then
  // does nothing.
  EXPECT_FALSE(path_.empty()) << "cannot make a temporary folder";
}

TempFolder::~TempFolder() {
  if (path_.empty()) return;
  // A test may have taken the write bit away.
  std::error_code ignored;
  // Removing an entry needs write permission on the folder holding it, so every folder is reopened
  // to 0700 first. Errors are ignored, so a folder that cannot be walked does not stop the
  // cleanup.
  for (const auto& e : fs::recursive_directory_iterator(path_, ignored)) {
    if (e.is_directory(ignored)) ::chmod(e.path().c_str(), 0700);
  }
  ::chmod(path_.c_str(), 0700);
  fs::remove_all(path_, ignored);
}

RawDb::RawDb(const std::string& path) {
  // With SQLITE_OPEN_CREATE, a missing path becomes a new empty database. This is how Raw in the
  // bad-file tests makes another program's file.
  const int rc =
      sqlite3_open_v2(path.c_str(), &db_, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr);
  EXPECT_EQ(rc, SQLITE_OK) << sqlite3_errstr(rc);
}

RawDb::~RawDb() { sqlite3_close_v2(db_); }

void RawDb::Exec(const std::string& sql) {
  EXPECT_EQ(TryExec(sql), SQLITE_OK) << sql << ": " << sqlite3_errmsg(db_);
}

// No callback is passed, so rows are discarded; on an error, the message stays on the connection
// for sqlite3_errmsg.
int RawDb::TryExec(const std::string& sql) {
  return sqlite3_exec(db_, sql.c_str(), nullptr, nullptr, nullptr);
}

std::vector<std::string> RawDb::Texts(const std::string& sql) {
  std::vector<std::string> rows;
  sqlite3_stmt* s = nullptr;
  // A statement that does not compile is reported, and an empty list is returned.
  if (sqlite3_prepare_v2(db_, sql.c_str(), -1, &s, nullptr) != SQLITE_OK) {
    ADD_FAILURE() << sql << ": " << sqlite3_errmsg(db_);
    return rows;
  }
  int rc;
  while ((rc = sqlite3_step(s)) == SQLITE_ROW) {
    const auto* t = sqlite3_column_text(s, 0);
    // A NULL column becomes the empty string, so NULL and '' look alike to callers.
    rows.emplace_back(t ? reinterpret_cast<const char*>(t) : "");
  }
  // Stepping that ends other than with SQLITE_DONE fails the test, but the rows read so far are
  // still returned.
  EXPECT_EQ(rc, SQLITE_DONE) << sql << ": " << sqlite3_errmsg(db_);
  sqlite3_finalize(s);
  return rows;
}

std::string RawDb::Text(const std::string& sql) {
  std::vector<std::string> rows = Texts(sql);
  EXPECT_FALSE(rows.empty()) << sql;
  // When no row came back, the result is empty after a reported failure. Int then hands that empty
  // string to std::stoll, which throws.
  return rows.empty() ? std::string() : rows.front();
}

std::int64_t RawDb::Int(const std::string& sql) { return std::stoll(Text(sql)); }

std::unique_ptr<LocalLibrary> OpenOk(const std::string& file) {
  // The status starts at a failure, so an Open that never writes it cannot pass.
  LocalLibrary::Status status = LocalLibrary::Status::kCannotOpen;
  std::string detail;
  auto library = LocalLibrary::Open(file, &status, &detail);
  EXPECT_EQ(status, LocalLibrary::Status::kOpen) << detail;
  EXPECT_TRUE(library) << detail;
  return library;
}

std::string ReadBytes(const std::string& file) {
  std::ifstream in(file, std::ios::binary);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

void WriteBytes(const std::string& file, const std::string& bytes) {
  // The temporary stream truncates any existing file and writes the bytes when it is destroyed at
  // the end of the statement.
  std::ofstream(file, std::ios::binary) << bytes;
}

std::set<std::string> Entries(const std::string& folder) {
  std::set<std::string> names;
  // Only the names directly in the folder are kept, in a sorted set, so comparisons ignore the
  // order they were listed in.
  for (const auto& e : fs::directory_iterator(folder)) names.insert(e.path().filename().string());
  return names;
}

unsigned ModeOf(const std::string& path) {
  struct stat st {};
  EXPECT_EQ(::stat(path.c_str(), &st), 0) << path;
  // The mask keeps permission bits (with setuid, setgid and sticky) and drops the file-type bits:
  // a regular file of 0100600 gives 0600.
  return st.st_mode & 07777;
}

void MakeLibrary(const std::string& file) {
  auto library = OpenOk(file);
  ASSERT_TRUE(library);
  std::vector<Chapter> chapters;
  // 300 chapters with GBK titles and addresses 1000.shtml through 1299.shtml, shared by each book.
  for (int i = 0; i < 300; ++i) {
    chapters.push_back({text::Utf8ToGbk("第" + std::to_string(i + 1) + "章 风起云涌"),
                        std::to_string(1000 + i) + ".shtml"});
  }
  // Books 2000, 2001 and 2002, read at times 100, 101 and 102. The library closes when `library`
  // leaves scope.
  for (int book = 0; book < 3; ++book) {
    const std::string id = std::to_string(2000 + book);
    ASSERT_TRUE(library->KeepPosition(SamplePosition(id, 100 + book)));
    ASSERT_TRUE(library->KeepChapters(id, chapters));
  }
}

std::optional<LocalLibrary::Status> OpenAsUnprivileged(const std::string& file,
                                                       const std::string& folder) {
  // Any user but root is already bound by modes, so the open runs in this process.
  if (::geteuid() != 0) {
    LocalLibrary::Status status = LocalLibrary::Status::kOpen;
    LocalLibrary::Open(file, &status);
    return status;
  }
  constexpr uid_t kNobody = 65534;
  std::error_code ignored;
  ::lchown(folder.c_str(), kNobody, kNobody);
  for (const auto& e : fs::recursive_directory_iterator(folder, ignored)) {
    ::lchown(e.path().c_str(), kNobody, kNobody);
  }
  // Exit code 100 is reserved for a child that could not drop root. Any other code is read as a
  // Status value.
  constexpr int kCannotBecomeNobody = 100;
  const pid_t child = ::fork();
  if (child == 0) {
    // Groups and group id are dropped before the user id, because once setuid succeeds the process
    // may no longer change them.
    if (::setgroups(0, nullptr) != 0 || ::setgid(kNobody) != 0 || ::setuid(kNobody) != 0) {
      ::_exit(kCannotBecomeNobody);
    }
    LocalLibrary::Status status = LocalLibrary::Status::kOpen;
    LocalLibrary::Open(file, &status);
    ::_exit(static_cast<int>(status));
  }
  int wait = 0;
  // A failed fork or wait, a child killed by a signal, or the reserved code all give an empty
  // result, which callers treat as grounds to skip.
  if (child < 0 || ::waitpid(child, &wait, 0) != child || !WIFEXITED(wait) ||
      WEXITSTATUS(wait) == kCannotBecomeNobody) {
    return std::nullopt;
  }
  return static_cast<LocalLibrary::Status>(WEXITSTATUS(wait));
}

Position SamplePosition(const std::string& bookId, std::int64_t readAt) {
  Position p;
  p.bookId = bookId;
  p.title = text::Utf8ToGbk("斗破苍穹 " + bookId);
  p.author = text::Utf8ToGbk("天蚕土豆");
  p.chapterFile = "812.shtml";
  p.chapterTitle = text::Utf8ToGbk("第一章 陨落的天才");
  p.chapterIndex = 11;
  p.scroll = 0.25;
  p.readAt = readAt;
  return p;
}

}  // namespace zorvik::library::test
