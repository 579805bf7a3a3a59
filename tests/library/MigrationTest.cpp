// A file written by an earlier version of the library is brought up to date when it opens,
// its data kept: the first version (positions without chapter row or scroll, no chapter
// lists, no mark) and the second (no downloads).
#include <gtest/gtest.h>

#include "LibraryFixtures.h"
#include "library/LocalLibrary.h"
#include "text/Gbk.h"

namespace zorvik::library {
namespace {

using test::OpenOk;
using test::RawDb;
using test::TempFolder;

// Version 1 as that program wrote it, with a rollback journal.
constexpr const char* kVersion1 = R"sql(
CREATE TABLE positions (
  book_id TEXT PRIMARY KEY NOT NULL,
  title TEXT NOT NULL,
  author TEXT NOT NULL,
  chapter_file TEXT NOT NULL,
  chapter_title TEXT NOT NULL,
  read_at INTEGER NOT NULL
);
CREATE TABLE look (
  id INTEGER PRIMARY KEY CHECK (id = 1),
  text_percent INTEGER NOT NULL CHECK (text_percent BETWEEN 30 AND 300),
  night INTEGER NOT NULL CHECK (night IN (0, 1))
);
INSERT INTO positions VALUES ('1001', '斗破苍穹', '天蚕土豆', '812.shtml', '第一章 陨落的天才', 200);
INSERT INTO positions VALUES ('1002', '凡人修仙传', '忘语', '9.shtml', '第九章 「七玄门」', 300);
INSERT INTO positions VALUES ('1003', '雪中悍刀行', '烽火戏诸侯', '1.shtml', '楔子', 200);
INSERT INTO look VALUES (1, 120, 1);
PRAGMA user_version = 1;
)sql";

TEST(LibraryMigration, AVersion1FileKeepsItsDataAndTakesTheNewColumns) {
  TempFolder dir;
  const std::string file = dir / "library.sqlite";
  {
    RawDb old(file);
    old.Exec(kVersion1);
  }
  auto library = OpenOk(file);
  ASSERT_TRUE(library);

  const auto first = library->PositionOf("1001");
  ASSERT_TRUE(first);
  // The library hands titles and authors back in GBK, so each UTF-8 expectation is converted
  // before comparing; the chapter file name is plain ASCII and is compared as is.
  EXPECT_EQ(first->title, text::Utf8ToGbk("斗破苍穹"));
  EXPECT_EQ(first->author, text::Utf8ToGbk("天蚕土豆"));
  EXPECT_EQ(first->chapterFile, "812.shtml");
  EXPECT_EQ(first->chapterTitle, text::Utf8ToGbk("第一章 陨落的天才"));
  EXPECT_EQ(first->chapterIndex, -1) << "version 1 did not know the row";
  // Version 1 had no scroll column, so scroll comes back as 0, while read_at keeps the stored 200.
  EXPECT_EQ(first->scroll, 0);
  EXPECT_EQ(first->readAt, 200);

  std::vector<std::string> ids;
  for (const Position& p : library->History()) ids.push_back(p.bookId);
  EXPECT_EQ(ids, (std::vector<std::string>{"1002", "1003", "1001"}))
      << "newest first; of the two at 200, the one written later";
  // The front row is 1002, whose chapter title mixes punctuation with Han characters, so that text
  // must survive the migration too.
  EXPECT_EQ(library->History().front().chapterTitle, text::Utf8ToGbk("第九章 「七玄门」"));
  EXPECT_EQ(library->ReadingLook().textPercent, 120);
  EXPECT_TRUE(library->ReadingLook().night);

  // What version 2 added works on the migrated file.
  EXPECT_TRUE(library->ChaptersOf("1001").empty());
  ASSERT_TRUE(library->KeepChapters("1001", {{text::Utf8ToGbk("第一章"), "812.shtml"}}));
  EXPECT_EQ(library->ChaptersOf("1001").size(), 1u);
  // Rewrites 1001 with a chapter row and a scroll, which version 1 could not hold, at the same
  // read_at of 200 that 1003 has.
  Position moved = *first;
  moved.chapterIndex = 3;
  moved.scroll = 0.5;
  moved.readAt = 200;
  ASSERT_TRUE(library->KeepPosition(moved));
  // The history becomes 1002, 1001, 1003: the tie at 200 now goes to 1001 because its row was
  // written last.
  EXPECT_EQ(library->History()[1].bookId, "1001") << "written after 1003 at the same time";
  library.reset();

  RawDb raw(file);
  EXPECT_EQ(raw.Int("PRAGMA user_version"), LocalLibrary::kSchemaVersion);
  EXPECT_EQ(raw.Int("PRAGMA application_id"), 0x5A52564B);
  // The version 1 file used a rollback journal; opening it through the library switched it to
  // write-ahead logging.
  EXPECT_EQ(raw.Text("PRAGMA journal_mode"), "wal");
  EXPECT_EQ(raw.Text("PRAGMA integrity_check"), "ok");
  // Tables from each later version are present, listed by name: the chapter tables of version 2
  // and the download tables added after it.
  EXPECT_EQ(raw.Texts("SELECT name FROM sqlite_master WHERE type = 'table' ORDER BY name"),
            (std::vector<std::string>{"chapter_lists", "chapters", "download_chapters", "downloads",
                                      "look", "positions"}));

  // Opened again, it is at the current version and nothing moves.
  library = OpenOk(file);
  ASSERT_TRUE(library);
  // Reopening a current file changes nothing: the chapter row written above is still there, and no
  // history row is added or lost.
  EXPECT_EQ(library->PositionOf("1001")->chapterIndex, 3);
  EXPECT_EQ(library->History().size(), 3u);
}

// Starts from version 1, runs the version 2 upgrade in raw SQL, then checks that the library keeps
// what version 2 wrote and that downloads work on top of it.
TEST(LibraryMigration, AVersion2FileKeepsItsDataAndTakesDownloads) {
  TempFolder dir;
  const std::string file = dir / "library.sqlite";
  {
    RawDb old(file);
    old.Exec(kVersion1);
  }
  {
    // Brought to version 2 as that program did, then written by it.
    RawDb v2(file);
    // Every copied position gets chapter row 4 and scroll 0.25, and written takes the old rowid,
    // so the checks below can tell version 2 data apart from defaults.
    v2.Exec(
        "BEGIN; CREATE TABLE positions_2 (book_id TEXT PRIMARY KEY NOT NULL, title TEXT NOT NULL,"
        " author TEXT NOT NULL, chapter_file TEXT NOT NULL, chapter_title TEXT NOT NULL,"
        " chapter_index INTEGER CHECK (chapter_index >= 0), scroll REAL NOT NULL DEFAULT 0"
        " CHECK (scroll BETWEEN 0 AND 1), read_at INTEGER NOT NULL, written INTEGER NOT NULL"
        " UNIQUE);"
        " INSERT INTO positions_2 SELECT book_id, title, author, chapter_file, chapter_title,"
        " 4, 0.25, read_at, rowid FROM positions; DROP TABLE positions;"
        " ALTER TABLE positions_2 RENAME TO positions;"
        " CREATE INDEX positions_by_time ON positions (read_at DESC, written DESC);"
        " CREATE TABLE chapters (book_id TEXT NOT NULL, number INTEGER NOT NULL CHECK (number >="
        " 0), title TEXT NOT NULL, address TEXT NOT NULL, PRIMARY KEY (book_id, number)) WITHOUT"
        " ROWID; CREATE TABLE chapter_lists (book_id TEXT PRIMARY KEY NOT NULL, address TEXT NOT"
        " NULL) WITHOUT ROWID; INSERT INTO chapters VALUES ('1001', 0, 'a', '1.shtml');"
        " PRAGMA application_id = 1515345483; PRAGMA user_version = 2; COMMIT;");
  }
  auto library = OpenOk(file);
  ASSERT_TRUE(library);
  EXPECT_EQ(library->PositionOf("1001")->chapterIndex, 4);
  EXPECT_DOUBLE_EQ(library->PositionOf("1001")->scroll, 0.25);
  EXPECT_EQ(library->ChaptersOf("1001").size(), 1u);
  EXPECT_FALSE(library->DownloadOf("1001"));
  Download d{"1001", "t", "a", "http://list/", {{"c1", "1.shtml", 1}, {"c2", "2.shtml", 0}}, 5};
  ASSERT_TRUE(library->KeepDownload(d));
  ASSERT_TRUE(library->DownloadOf("1001"));
  EXPECT_EQ(library->DownloadOf("1001")->chapters.size(), 2u);
  library.reset();
  RawDb raw(file);
  EXPECT_EQ(raw.Int("PRAGMA user_version"), LocalLibrary::kSchemaVersion);
  EXPECT_EQ(raw.Text("PRAGMA integrity_check"), "ok");
}

// Compares a migrated version 1 file with a freshly made one: the names of tables and indexes, and
// each column's type, NOT NULL flag and key position; CHECK clauses and defaults are left out of
// both queries.
TEST(LibraryMigration, ANewFileAndAMigratedOneHaveTheSameTables) {
  TempFolder dir;
  {
    RawDb old(dir / "old.sqlite");
    old.Exec(kVersion1);
  }
  // Each library is dropped at the end of its statement, so both files are closed before the raw
  // connections read them.
  ASSERT_TRUE(OpenOk(dir / "old.sqlite"));
  ASSERT_TRUE(OpenOk(dir / "new.sqlite"));
  const std::string schema =
      "SELECT type || ' ' || name || ' ' || tbl_name FROM sqlite_master ORDER BY name";
  // notnull is quoted because it is an SQLite keyword; rows follow column order within each table.
  const std::string columns =
      "SELECT m.name || '.' || c.name || ' ' || c.type || ' ' || c.\"notnull\" || ' ' || c.pk "
      "FROM sqlite_master m, pragma_table_info(m.name) c WHERE m.type = 'table' "
      "ORDER BY m.name, c.cid";
  RawDb migrated(dir / "old.sqlite"), made(dir / "new.sqlite");
  EXPECT_EQ(migrated.Texts(schema), made.Texts(schema));
  EXPECT_EQ(migrated.Texts(columns), made.Texts(columns));
}

}  // namespace
}  // namespace zorvik::library
