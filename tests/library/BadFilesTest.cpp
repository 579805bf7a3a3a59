// Files the library cannot use: each gives no library and its reason, and the file is left
// exactly as it was.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <functional>
#include <random>

#include "LibraryFixtures.h"
#include "library/LocalLibrary.h"
#include "text/Gbk.h"

namespace zorvik::library {
namespace {

namespace fs = std::filesystem;
using Status = LocalLibrary::Status;
using test::RawDb;
using test::TempFolder;

// The generator is seeded with a fixed number, so each call and each run gives the same bytes and
// a failing case fails the same way again. The cast to char keeps only the low 8 bits of each
// 32-bit draw.
std::string RandomBytes(size_t n) {
  std::mt19937 random(20240611);
  std::string bytes(n, '\0');
  for (char& c : bytes) c = static_cast<char>(random());
  return bytes;
}

// A real library cut at `keep(size)` bytes.
void MakeCutLibrary(const std::string& file, size_t (*keep)(size_t)) {
  // A full library is made first, so the cut falls inside real database pages rather than an empty
  // file.
  test::MakeLibrary(file);
  // `keep` is given the file's current size and returns how much to leave. A 40960-byte file cut
  // in half keeps 20480 bytes. An ASSERT here only returns from this helper, which is why the test
  // loop checks HasFatalFailure after `make`.
  ASSERT_EQ(::truncate(file.c_str(), static_cast<off_t>(keep(fs::file_size(file)))), 0);
}

// Runs SQL on a new file of another program's.
std::function<void(const std::string&)> Raw(std::string sql) {
  // No library is made first: RawDb opens with create, so the SQL runs on a brand-new file. The
  // temporary RawDb is closed at the end of the statement, so the file is released before the
  // library opens it.
  return [sql](const std::string& file) { RawDb(file).Exec(sql); };
}

// A real library, then changed by hand.
std::function<void(const std::string&)> Altered(std::string sql) {
  // The library writes its own mark and version, so a case built this way keeps them unless its
  // SQL changes them.
  return [sql](const std::string& file) {
    test::MakeLibrary(file);
    RawDb(file).Exec(sql);
  };
}

// One bad file: `what` names it in failure traces, `make` builds it at the given path, and
// `status` is the only result Open may give for it.
struct BadFile {
  const char* what;
  std::function<void(const std::string&)> make;
  Status status;
};

// Cases that merely look foreign, damaged or unmarked all expect kNotALibrary. A version above the
// library's expects kNewer, even without the mark. A path Open cannot open as a file expects
// kCannotOpen.
const BadFile kBadFiles[] = {
    {"a text file",
     [](const std::string& f) { test::WriteBytes(f, "阅读记录：第一章\n这不是数据库。\n"); },
     Status::kNotALibrary},
    {"random bytes", [](const std::string& f) { test::WriteBytes(f, RandomBytes(8192)); },
     Status::kNotALibrary},
    {"a SQLite header over random bytes",
     [](const std::string& f) {
       // The explicit length 16 keeps the trailing NUL of the header; built from the bare literal,
       // the string would stop at the NUL and hold 15 bytes. The 16 header bytes and 4080 random
       // bytes make 4096 bytes in all.
       test::WriteBytes(f, std::string("SQLite format 3\0", 16) + RandomBytes(4080));
     },
     Status::kNotALibrary},
    {"a library cut in half",
     [](const std::string& f) { MakeCutLibrary(f, [](size_t n) { return n / 2; }); },
     Status::kNotALibrary},
    {"a library cut inside its first page",
     [](const std::string& f) { MakeCutLibrary(f, [](size_t) -> size_t { return 1000; }); },
     Status::kNotALibrary},
    {"a library cut off its last page",
     [](const std::string& f) { MakeCutLibrary(f, [](size_t n) { return n - 4096; }); },
     Status::kNotALibrary},
    {"another program's tables at version 0",
     Raw("CREATE TABLE notes (id INTEGER PRIMARY KEY, body TEXT); INSERT INTO notes VALUES (1, "
         "'x');"),
     Status::kNotALibrary},
    {"another program's view alone at version 0", Raw("CREATE VIEW v AS SELECT 1;"),
     Status::kNotALibrary},
    {"another program's mark",
     Raw("PRAGMA application_id = 1234; PRAGMA user_version = 1; CREATE TABLE t (x);"),
     Status::kNotALibrary},
    {"version 1 whose tables are not ours",
     Raw("CREATE TABLE positions (id); PRAGMA user_version = 1;"), Status::kNotALibrary},
    {"version 2 without our mark", Raw("CREATE TABLE t (x); PRAGMA user_version = 2;"),
     Status::kNotALibrary},
    {"our mark and version, a table gone", Altered("DROP TABLE chapters;"), Status::kNotALibrary},
    {"our mark and version, a column gone", Altered("ALTER TABLE positions DROP COLUMN scroll;"),
     Status::kNotALibrary},
    {"a negative version", Raw("PRAGMA user_version = -1;"), Status::kNotALibrary},
    {"a library of a newer version", Altered("PRAGMA user_version = 4;"), Status::kNewer},
    {"an unmarked file of version 7", Raw("CREATE TABLE t (x); PRAGMA user_version = 7;"),
     Status::kNewer},
    {"a folder under the file's name", [](const std::string& f) { fs::create_directory(f); },
     Status::kCannotOpen},
};

// Every case checks two things: what Open reports, and that the folder and the file are exactly as
// `make` left them.
TEST(LibraryBadFiles, EachGivesItsStatusAndTheFileStaysAsItWas) {
  for (const BadFile& c : kBadFiles) {
    SCOPED_TRACE(c.what);
    // A fresh folder per case, so no case sees another's file or leftovers.
    TempFolder dir;
    const std::string file = dir / "library.sqlite";
    c.make(file);
    // If `make` hit a fatal assertion inside a helper, the whole test stops here rather than
    // opening a half-made file.
    ASSERT_FALSE(::testing::Test::HasFatalFailure());
    // For the folder case there is no regular file, so the bytes stay empty and the byte
    // comparison below is skipped.
    const std::string bytes = fs::is_regular_file(file) ? test::ReadBytes(file) : "";
    // The names in the folder are taken before opening, so any file the library leaves beside the
    // target (a journal, for example) shows up as a difference.
    const auto entries = test::Entries(dir.Path());
    const auto modified = fs::last_write_time(file);

    // The status starts at kOpen, so a case passes only if Open writes some other status.
    Status status = Status::kOpen;
    std::string detail;
    EXPECT_FALSE(LocalLibrary::Open(file, &status, &detail));
    EXPECT_EQ(status, c.status) << detail;
    // Each failure must also explain itself in `detail`, not just report a status.
    EXPECT_FALSE(detail.empty());

    EXPECT_EQ(test::Entries(dir.Path()), entries) << "nothing made, moved or removed";
    EXPECT_EQ(fs::last_write_time(file), modified);
    if (fs::is_regular_file(file)) {
      EXPECT_TRUE(test::ReadBytes(file) == bytes) << "the bytes are unchanged";
    }
  }
}

TEST(LibraryBadFiles, AFileOrFolderThatCannotBeWrittenIsReadOnly) {
  struct Case {
    const char* what;
    bool makeLibrary;
    mode_t fileMode;    // 0: leave
    mode_t folderMode;  // 0: leave
  };
  const Case cases[] = {
      {"a read-only library", true, 0400, 0},
      {"a read-only empty file", false, 0400, 0},
      {"a library in a read-only folder", true, 0, 0500},
      {"no file in a read-only folder", false, 0, 0500},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    TempFolder dir;
    // The library sits in a subfolder, so its mode can change without touching the TempFolder
    // itself.
    const std::string folder = dir / "zorvik";
    const std::string file = folder + "/library.sqlite";
    fs::create_directory(folder);
    if (c.makeLibrary) {
      test::MakeLibrary(file);
    } else if (c.fileMode) {
      test::WriteBytes(file, "");
    }
    // Read-only for the owner; the bytes and names are taken afterwards, so they describe the file
    // as the library will find it.
    if (c.fileMode) ::chmod(file.c_str(), c.fileMode);
    const std::string bytes = test::ReadBytes(file);
    const auto entries = test::Entries(folder);
    // The folder is made read-only last, because writing the file and changing its mode come
    // first.
    if (c.folderMode) ::chmod(folder.c_str(), c.folderMode);

    // The temp folder's whole tree is passed, so under root it is all handed to nobody before the
    // open.
    const auto status = test::OpenAsUnprivileged(file, dir.Path());
    if (!status)
      GTEST_SKIP() << "running as root, and cannot become the user nobody to whom "
                      "file modes apply";
    EXPECT_EQ(*status, Status::kReadOnly);
    ::chmod(folder.c_str(), 0700);
    EXPECT_EQ(test::Entries(folder), entries);
    EXPECT_TRUE(test::ReadBytes(file) == bytes);
  }
}

// A plain file sits where the `data` folder must be made, so Open cannot create the folders on its
// path. The check at the end shows the file was not replaced to make room.
TEST(LibraryBadFiles, AFolderThatCannotBeMadeCannotOpen) {
  TempFolder dir;
  test::WriteBytes(dir / "data", "a file where the folder should be");
  Status status = Status::kOpen;
  std::string detail;
  EXPECT_FALSE(LocalLibrary::Open(dir / "data/zorvik/library.sqlite", &status, &detail));
  EXPECT_EQ(status, Status::kCannotOpen) << detail;
  EXPECT_EQ(test::ReadBytes(dir / "data"), "a file where the folder should be");
}

TEST(LibraryBadFiles, AFileLockedByAnotherProgramIsLockedAndUntouched) {
  // Another program holds the file locked for itself, in the middle of a write.
  struct Case {
    const char* what;
    std::function<void(const std::string&)> make;
    const char* lock;
  };
  // Each case holds an uncommitted write inside an exclusive transaction. The first is a current
  // library in exclusive locking mode. The second is a version 1 file with older tables, which
  // opening would have to bring up to date.
  const Case cases[] = {
      {"a library, locked in exclusive mode", test::MakeLibrary,
       "PRAGMA locking_mode = EXCLUSIVE; BEGIN EXCLUSIVE; DELETE FROM positions;"},
      {"a version 1 file, in an exclusive transaction",
       Raw("CREATE TABLE positions (book_id TEXT PRIMARY KEY NOT NULL, title TEXT NOT NULL, "
           "author TEXT NOT NULL, chapter_file TEXT NOT NULL, chapter_title TEXT NOT NULL, "
           "read_at INTEGER NOT NULL); CREATE TABLE look (id INTEGER PRIMARY KEY, text_percent "
           "INTEGER NOT NULL, night INTEGER NOT NULL); PRAGMA user_version = 1;"),
       "BEGIN EXCLUSIVE; INSERT INTO look VALUES (1, 100, 0);"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    TempFolder dir;
    const std::string file = dir / "library.sqlite";
    c.make(file);
    const std::string bytes = test::ReadBytes(file);
    {
      RawDb other(file);
      other.Exec(c.lock);
      Status status = Status::kOpen;
      std::string detail;
      EXPECT_FALSE(LocalLibrary::Open(file, &status, &detail));
      EXPECT_EQ(status, Status::kLocked) << detail;
      // While the file is locked, not a byte may change, even for the version 1 file that would
      // otherwise be upgraded.
      EXPECT_TRUE(test::ReadBytes(file) == bytes);
      // The rollback throws away the other program's uncommitted DELETE or INSERT. In exclusive
      // locking mode SQLite holds the lock until the connection closes, so the lock ends at the
      // scope's end, not here.
      other.Exec("ROLLBACK");
    }
    // Once the other program lets go, the file opens, its data whole.
    auto library = test::OpenOk(file);
    ASSERT_TRUE(library);
    // After the lock ends, the library opens the file (upgrading the version 1 one), and SQLite
    // still finds it whole.
    EXPECT_EQ(RawDb(file).Text("PRAGMA integrity_check"), "ok");
  }
}

}  // namespace
}  // namespace zorvik::library
