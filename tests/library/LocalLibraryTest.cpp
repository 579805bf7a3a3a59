/*
 * Tests of LocalLibrary against real files in temporary folders. They cover the schema and file
 * modes of a new library, and positions that round-trip GBK texts yet are stored as UTF-8. They
 * also cover history order and forgetting, chapter lists and downloads replaced whole, and the
 * clamped reading look. The rest check the default file path rules and the status messages.
 * Several tests reopen the file with RawDb to check what another program would see on disk.
 */
#include "library/LocalLibrary.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cmath>
#include <cstdlib>
#include <limits>

#include "LibraryFixtures.h"
#include "text/Gbk.h"

namespace zorvik::library {
namespace {

using test::OpenOk;
using test::RawDb;
using test::SamplePosition;
using test::TempFolder;

void ExpectSame(const Position& got, const Position& want) {
  EXPECT_EQ(got.bookId, want.bookId);
  EXPECT_EQ(got.title, want.title);
  EXPECT_EQ(got.author, want.author);
  EXPECT_EQ(got.chapterFile, want.chapterFile);
  EXPECT_EQ(got.chapterTitle, want.chapterTitle);
  EXPECT_EQ(got.chapterIndex, want.chapterIndex);
  // The scroll is compared exactly, so a stored value must come back as the same double.
  EXPECT_EQ(got.scroll, want.scroll);
  EXPECT_EQ(got.readAt, want.readAt);
}

std::vector<std::string> BookIds(const std::vector<Position>& rows) {
  std::vector<std::string> ids;
  for (const Position& p : rows) ids.push_back(p.bookId);
  return ids;
}

// Sets the process's umask for the scope.
class Umask {
 public:
  // umask returns the previous mask, which the destructor puts back. The mask is process-wide, so
  // it applies to all threads while the scope lasts.
  explicit Umask(mode_t mask) : old_(::umask(mask)) {}
  ~Umask() { ::umask(old_); }

 private:
  mode_t old_;
};

TEST(LibrarySchema, ANewFileIsPrivateWalAndAtTheCurrentVersion) {
  TempFolder dir;
  const std::string file = dir / "data/zorvik/library.sqlite";
  std::unique_ptr<LocalLibrary> library;
  {
    // A zero mask leaves every mode bit SQLite asks for, so the 0700 and 0600 checks show the
    // library's own choices rather than the test process's mask.
    Umask open(0);  // what SQLite would make world-readable
    library = OpenOk(file);
  }
  ASSERT_TRUE(library);
  // A write is done first, so the -wal and -shm files exist to be checked.
  ASSERT_TRUE(library->KeepPosition(SamplePosition("1", 1)));
  EXPECT_EQ(test::ModeOf(dir / "data"), 0700u);
  EXPECT_EQ(test::ModeOf(dir / "data/zorvik"), 0700u);
  EXPECT_EQ(test::ModeOf(file), 0600u);
  for (const char* journal : {"-wal", "-shm"}) {
    EXPECT_EQ(test::ModeOf(file + journal), 0600u) << journal;
  }

  RawDb raw(file);
  EXPECT_EQ(raw.Int("PRAGMA user_version"), LocalLibrary::kSchemaVersion);
  EXPECT_EQ(raw.Text("PRAGMA journal_mode"), "wal");
  // The mark the library writes in the header, compared as an integer.
  EXPECT_EQ(raw.Int("PRAGMA application_id"), 0x5A52564B);
  // Exactly these six tables, by name, sorted.
  EXPECT_EQ(raw.Texts("SELECT name FROM sqlite_master WHERE type = 'table' ORDER BY name"),
            (std::vector<std::string>{"chapter_lists", "chapters", "download_chapters", "downloads",
                                      "look", "positions"}));
  EXPECT_EQ(raw.Text("PRAGMA integrity_check"), "ok");
}

TEST(LibrarySchema, AnEmptyFileBecomesALibraryAndKeepsItsMode) {
  TempFolder dir;
  const std::string file = dir / "library.sqlite";
  test::WriteBytes(file, "");
  ::chmod(file.c_str(), 0640);
  ASSERT_TRUE(OpenOk(file));
  // An existing zero-byte file is accepted as a new library; its mode is not tightened to 0600.
  EXPECT_EQ(test::ModeOf(file), 0640u) << "an existing file is left as it is";
  RawDb raw(file);
  EXPECT_EQ(raw.Int("PRAGMA user_version"), LocalLibrary::kSchemaVersion);
}

TEST(LibraryPositions, RoundTripGbkTextsAndStoreThemAsUtf8) {
  TempFolder dir;
  const std::string file = dir / "library.sqlite";
  auto library = OpenOk(file);
  ASSERT_TRUE(library);

  struct Case {
    const char* what;
    Position position;
  };
  Position quoted = SamplePosition("1002", 20);
  // Quotes and SQL in a text must be stored as data: the positions table survives, and the title
  // reads back byte for byte.
  quoted.title = "O'Neil\"); DROP TABLE positions; --";
  quoted.author = text::Utf8ToGbk("佚名‘’〇·");
  // A default Position with only an id set; its index is the one stored as NULL, as checked at the
  // end.
  Position empty;
  empty.bookId = "1003";
  Position gbkId = SamplePosition(text::Utf8ToGbk("书1004"), 40);
  gbkId.chapterFile = text::Utf8ToGbk("第九章.shtml");
  gbkId.chapterIndex = 0;
  gbkId.scroll = 1;
  // The largest int64 time must round-trip without overflow.
  gbkId.readAt = std::numeric_limits<std::int64_t>::max();
  const Case cases[] = {
      {"GBK texts", SamplePosition("1001", 1700000000)},
      {"quotes and SQL in a text", quoted},
      {"empty texts, index unknown, time 0", empty},
      {"GBK id and file, extremes", gbkId},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ASSERT_TRUE(library->KeepPosition(c.position));
    const auto got = library->PositionOf(c.position.bookId);
    ASSERT_TRUE(got);
    ExpectSame(*got, c.position);
  }
  // An id never kept gives an empty optional.
  EXPECT_FALSE(library->PositionOf("9999"));

  // The file holds UTF-8: another program reads the texts as they are.
  RawDb raw(file);
  // The three texts are joined with '|' so a single row and column checks all three UTF-8 values.
  EXPECT_EQ(raw.Text("SELECT title || '|' || author || '|' || chapter_title FROM positions "
                     "WHERE book_id = '1001'"),
            "斗破苍穹 1001|天蚕土豆|第一章 陨落的天才");
  EXPECT_EQ(raw.Text("SELECT chapter_file FROM positions WHERE book_id = '书1004'"),
            "第九章.shtml");
  // Exactly one of the four positions, the default one, has its index stored as NULL.
  EXPECT_EQ(raw.Text("SELECT count(*) FROM positions WHERE chapter_index IS NULL"), "1");
}

TEST(LibraryPositions, AKeptPositionReplacesTheBooksLastAndOutlivesTheObject) {
  TempFolder dir;
  const std::string file = dir / "library.sqlite";
  Position later = SamplePosition("1001", 500);
  later.chapterFile = "813.shtml";
  later.chapterTitle = text::Utf8ToGbk("第二章 斗气大陆");
  later.chapterIndex = 12;
  later.scroll = 0.875;
  {
    auto library = OpenOk(file);
    ASSERT_TRUE(library);
    // Both writes go to the same book; the later one replaces the first, and both happen before
    // the object is destroyed.
    ASSERT_TRUE(library->KeepPosition(SamplePosition("1001", 100)));
    ASSERT_TRUE(library->KeepPosition(later));
  }
  auto library = OpenOk(file);
  ASSERT_TRUE(library);
  const auto got = library->PositionOf("1001");
  ASSERT_TRUE(got);
  ExpectSame(*got, later);
  // One book gives one history row, however often it is kept.
  EXPECT_EQ(library->History().size(), 1u);
}

TEST(LibraryPositions, TheScrollIsKeptBetweenTopAndBottom) {
  TempFolder dir;
  auto library = OpenOk(dir / "library.sqlite");
  ASSERT_TRUE(library);
  // Scroll values are clamped into [0, 1]: NaN is kept as 0 and infinity as 1.
  const struct {
    double given, kept;
  } cases[] = {
      {0, 0},
      {0.5, 0.5},
      {1, 1},
      {1.5, 1},
      {-0.25, 0},
      {std::numeric_limits<double>::quiet_NaN(), 0},
      {std::numeric_limits<double>::infinity(), 1},
  };
  for (const auto& c : cases) {
    Position p = SamplePosition("1", 1);
    p.scroll = c.given;
    ASSERT_TRUE(library->KeepPosition(p)) << c.given;
    EXPECT_EQ(library->PositionOf("1")->scroll, c.kept) << c.given;
  }
}

TEST(LibraryHistory, NewestFirstTiesByLastWrittenAndForgetTakesTheBookOut) {
  TempFolder dir;
  auto library = OpenOk(dir / "library.sqlite");
  ASSERT_TRUE(library);
  EXPECT_TRUE(library->History().empty());
  // History orders by read time, newest first. c and d share time 200; d was written after c, so d
  // comes first.
  for (const auto& [id, at] : std::vector<std::pair<std::string, int>>{
           {"a", 100}, {"b", 300}, {"c", 200}, {"d", 200}, {"e", 50}}) {
    ASSERT_TRUE(library->KeepPosition(SamplePosition(id, at)));
  }
  EXPECT_EQ(BookIds(library->History()), (std::vector<std::string>{"b", "d", "c", "a", "e"}));

  // Read again at the same time as another: written last, shown first.
  ASSERT_TRUE(library->KeepPosition(SamplePosition("c", 200)));
  EXPECT_EQ(BookIds(library->History()), (std::vector<std::string>{"b", "c", "d", "a", "e"}));
  // Kept again at 400, e moves from last to first.
  ASSERT_TRUE(library->KeepPosition(SamplePosition("e", 400)));
  EXPECT_EQ(BookIds(library->History()), (std::vector<std::string>{"e", "b", "c", "d", "a"}));
  ExpectSame(library->History().front(), SamplePosition("e", 400));

  ASSERT_TRUE(library->KeepChapters("b", {{"1", "1.shtml"}}, "http://list/"));
  ASSERT_TRUE(library->KeepChapters("c", {{"1", "1.shtml"}}));
  // Forgetting b removes its position, its chapter list and its list address, and leaves c's
  // chapters alone.
  ASSERT_TRUE(library->Forget("b"));
  EXPECT_FALSE(library->PositionOf("b"));
  EXPECT_TRUE(library->ChaptersOf("b").empty()) << "its chapter list goes with it";
  EXPECT_EQ(library->ListAddressOf("b"), "");
  EXPECT_EQ(library->ChaptersOf("c").size(), 1u) << "another book's stays";
  EXPECT_EQ(BookIds(library->History()), (std::vector<std::string>{"e", "c", "d", "a"}));
  // Forgetting a book that was never kept still reports success.
  EXPECT_TRUE(library->Forget("never read"));
}

TEST(LibraryChapters, AListIsReplacedWholeAndKeptPerBook) {
  TempFolder dir;
  auto library = OpenOk(dir / "library.sqlite");
  ASSERT_TRUE(library);
  const auto gbk = [](const char* utf8) { return text::Utf8ToGbk(utf8); };
  const std::vector<Chapter> first = {{gbk("第一章 少年"), "1.shtml"},
                                      {gbk("第二章 「异火」·上"), "2.shtml"},
                                      {gbk(""), "3.shtml"},
                                      {"it's \"quoted\"", gbk("第四章.shtml")}};
  std::vector<Chapter> long_;
  for (int i = 0; i < 2000; ++i) {
    long_.push_back({gbk("第") + std::to_string(i) + gbk("章"), std::to_string(i) + ".shtml"});
  }
  const auto same = [](const std::vector<Chapter>& a, const std::vector<Chapter>& b) {
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i) {
      if (a[i].title != b[i].title || a[i].address != b[i].address) return false;
    }
    return true;
  };

  EXPECT_TRUE(library->ChaptersOf("1").empty());
  // The list address holds GBK bytes and must come back unchanged.
  const std::string list = "http://127.0.0.1:18631/Html/Book/1/1/" + gbk("目录") + "/";
  ASSERT_TRUE(library->KeepChapters("1", first, list));
  ASSERT_TRUE(library->KeepChapters("2", long_));
  EXPECT_TRUE(same(library->ChaptersOf("1"), first));
  EXPECT_EQ(library->ListAddressOf("1"), list);
  EXPECT_TRUE(same(library->ChaptersOf("2"), long_));
  // A list kept without an address gives the empty string.
  EXPECT_EQ(library->ListAddressOf("2"), "");

  // The 2nd and 3rd chapters of the first list. Keeping them must drop the old 1st and 4th, not
  // merge with them.
  const std::vector<Chapter> shorter(first.begin() + 1, first.begin() + 3);
  ASSERT_TRUE(library->KeepChapters("1", shorter, list + "2/"));
  EXPECT_TRUE(same(library->ChaptersOf("1"), shorter));
  EXPECT_EQ(library->ListAddressOf("1"), list + "2/");
  // An empty list clears the chapters and resets the address to empty.
  ASSERT_TRUE(library->KeepChapters("1", {}));
  EXPECT_TRUE(library->ChaptersOf("1").empty());
  EXPECT_EQ(library->ListAddressOf("1"), "");
  EXPECT_TRUE(same(library->ChaptersOf("2"), long_));
}

TEST(LibraryDownloads, ABooksDownloadIsKeptWholeAndReplaced) {
  TempFolder dir;
  auto library = OpenOk(dir / "library.sqlite");
  ASSERT_TRUE(library);
  const auto gbk = [](const char* utf8) { return text::Utf8ToGbk(utf8); };
  Download d{"1001", gbk("旧符诀"), gbk("鬓已老人"), "http://127.0.0.1:1/Html/Book/1/1001/", {},
             77};
  // States cycle 0, 1, 2 across the 2000 chapters.
  for (int i = 0; i < 2000; ++i)
    d.chapters.push_back(
        {gbk("第") + std::to_string(i) + gbk("章"), std::to_string(i) + ".shtml", i % 3});
  EXPECT_FALSE(library->DownloadOf("1001"));
  ASSERT_TRUE(library->KeepDownload(d));
  std::optional<Download> back = library->DownloadOf("1001");
  ASSERT_TRUE(back);
  EXPECT_EQ(back->title, d.title);
  EXPECT_EQ(back->author, d.author);
  EXPECT_EQ(back->listAddress, d.listAddress);
  EXPECT_EQ(back->updatedAt, 77);
  ASSERT_EQ(back->chapters.size(), d.chapters.size());
  // Stepping by 397 samples indices 0, 397, 794, 1191, 1588 and 1985.
  for (std::size_t i = 0; i < d.chapters.size(); i += 397) {
    EXPECT_EQ(back->chapters[i].title, d.chapters[i].title);
    EXPECT_EQ(back->chapters[i].file, d.chapters[i].file);
    EXPECT_EQ(back->chapters[i].state, d.chapters[i].state);
  }
  // Kept again with fewer chapters: replaced whole; a state out of range counts as to fetch.
  d.chapters.resize(3);
  d.chapters[2].state = 9;
  ASSERT_TRUE(library->KeepDownload(d));
  back = library->DownloadOf("1001");
  ASSERT_EQ(back->chapters.size(), 3u);
  // The out-of-range state 9 comes back as 0.
  EXPECT_EQ(back->chapters[2].state, 0);
  ASSERT_TRUE(library->ForgetDownload("1001"));
  EXPECT_FALSE(library->DownloadOf("1001"));
}

// Defaults are 100 percent and day. Text sizes are clamped into [30, 300]: 10 is kept as 30 and
// 1000 as 300, and `night` is kept as given.
TEST(LibraryLook, DefaultsUntilKeptThenTheLastKeptWithinBounds) {
  TempFolder dir;
  const std::string file = dir / "library.sqlite";
  auto library = OpenOk(file);
  ASSERT_TRUE(library);
  EXPECT_EQ(library->ReadingLook().textPercent, 100);
  EXPECT_FALSE(library->ReadingLook().night);
  const struct {
    Look given, kept;
  } cases[] = {
      {{150, true}, {150, true}},   {{80, false}, {80, false}}, {{30, true}, {30, true}},
      {{300, false}, {300, false}}, {{10, true}, {30, true}},   {{1000, false}, {300, false}},
  };
  for (const auto& c : cases) {
    ASSERT_TRUE(library->KeepReadingLook(c.given)) << c.given.textPercent;
    const Look got = library->ReadingLook();
    EXPECT_EQ(got.textPercent, c.kept.textPercent) << c.given.textPercent;
    EXPECT_EQ(got.night, c.kept.night) << c.given.textPercent;
  }
  // The library is closed first, so the raw connection reads the file on its own.
  library.reset();
  RawDb raw(file);
  // Six writes leave one row: each write replaces the look rather than adding to it.
  EXPECT_EQ(raw.Int("SELECT count(*) FROM look"), 1);
}

TEST(LibraryFile, TheDefaultFileFollowsXdgDataHomeThenHome) {
  struct Saved {
    const char* name;
    std::optional<std::string> value;
  };
  // The environment is saved here and restored after the cases, so later tests see the original
  // values.
  Saved saved[] = {{"XDG_DATA_HOME", {}}, {"HOME", {}}};
  for (Saved& s : saved) {
    if (const char* v = std::getenv(s.name)) s.value = v;
  }
  const struct {
    const char* xdg;   // nullptr: unset
    const char* home;  // nullptr: unset
    // An absolute XDG_DATA_HOME is used directly. An unset, empty or relative one falls back to
    // HOME/.local/share, and with neither variable set the path is empty.
    const char* file;
  } cases[] = {
      {"/data", "/home/u", "/data/zorvik/library.sqlite"},
      {nullptr, "/home/u", "/home/u/.local/share/zorvik/library.sqlite"},
      {"", "/home/u", "/home/u/.local/share/zorvik/library.sqlite"},
      {"relative/data", "/home/u", "/home/u/.local/share/zorvik/library.sqlite"},
      {nullptr, nullptr, ""},
  };
  const auto set = [](const char* name, const char* value) {
    if (value) {
      ::setenv(name, value, 1);
    } else {
      ::unsetenv(name);
    }
  };
  for (const auto& c : cases) {
    set("XDG_DATA_HOME", c.xdg);
    set("HOME", c.home);
    EXPECT_EQ(LocalLibrary::DefaultFile().string(), c.file)
        << (c.xdg ? c.xdg : "(unset)") << " " << (c.home ? c.home : "(unset)");
  }
  for (const Saved& s : saved) set(s.name, s.value ? s.value->c_str() : nullptr);

  LocalLibrary::Status status = LocalLibrary::Status::kOpen;
  // The empty path DefaultFile gives with no HOME fails to open as kCannotOpen.
  EXPECT_FALSE(LocalLibrary::Open("", &status));
  EXPECT_EQ(status, LocalLibrary::Status::kCannotOpen);
}

TEST(LibraryMessages, EachFailureSaysWhatAndThatTheReaderRunsOn) {
  using Status = LocalLibrary::Status;
  EXPECT_EQ(StatusMessage(Status::kOpen), "");
  const std::string runsOn = text::Utf8ToGbk("本次不保存阅读位置。");
  std::set<std::string> seen;
  for (Status s : {Status::kNotALibrary, Status::kNewer, Status::kReadOnly, Status::kLocked,
                   Status::kCannotOpen}) {
    const std::string message = StatusMessage(s);
    SCOPED_TRACE(text::GbkToUtf8(message));
    ASSERT_GE(message.size(), runsOn.size());
    EXPECT_EQ(message.substr(message.size() - runsOn.size()), runsOn);
    // Converting to UTF-8 and back must give the same bytes, which holds only if the message is
    // valid GBK throughout.
    EXPECT_EQ(text::Utf8ToGbk(text::GbkToUtf8(message)), message) << "GBK throughout";
    EXPECT_EQ(message.find('\n'), std::string::npos);
    // A set insert that finds the text already present means two statuses share a message.
    EXPECT_TRUE(seen.insert(message).second) << "one message per status";
  }
  EXPECT_EQ(StatusMessage(Status::kNewer),
            text::Utf8ToGbk("阅读记录文件来自更新版本的程序，本次不保存阅读位置。"));
}

}  // namespace
}  // namespace zorvik::library
