// A file written by the first version of the library (positions without chapter row or
// scroll, no chapter lists, no mark) is brought up to date when it opens, its data kept.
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
  EXPECT_EQ(first->title, text::Utf8ToGbk("斗破苍穹"));
  EXPECT_EQ(first->author, text::Utf8ToGbk("天蚕土豆"));
  EXPECT_EQ(first->chapterFile, "812.shtml");
  EXPECT_EQ(first->chapterTitle, text::Utf8ToGbk("第一章 陨落的天才"));
  EXPECT_EQ(first->chapterIndex, -1) << "version 1 did not know the row";
  EXPECT_EQ(first->scroll, 0);
  EXPECT_EQ(first->readAt, 200);

  std::vector<std::string> ids;
  for (const Position& p : library->History()) ids.push_back(p.bookId);
  EXPECT_EQ(ids, (std::vector<std::string>{"1002", "1003", "1001"}))
      << "newest first; of the two at 200, the one written later";
  EXPECT_EQ(library->History().front().chapterTitle, text::Utf8ToGbk("第九章 「七玄门」"));
  EXPECT_EQ(library->ReadingLook().textPercent, 120);
  EXPECT_TRUE(library->ReadingLook().night);

  // What version 2 added works on the migrated file.
  EXPECT_TRUE(library->ChaptersOf("1001").empty());
  ASSERT_TRUE(library->KeepChapters("1001", {{text::Utf8ToGbk("第一章"), "812.shtml"}}));
  EXPECT_EQ(library->ChaptersOf("1001").size(), 1u);
  Position moved = *first;
  moved.chapterIndex = 3;
  moved.scroll = 0.5;
  moved.readAt = 200;
  ASSERT_TRUE(library->KeepPosition(moved));
  EXPECT_EQ(library->History()[1].bookId, "1001") << "written after 1003 at the same time";
  library.reset();

  RawDb raw(file);
  EXPECT_EQ(raw.Int("PRAGMA user_version"), 2);
  EXPECT_EQ(raw.Int("PRAGMA application_id"), 0x5A52564B);
  EXPECT_EQ(raw.Text("PRAGMA journal_mode"), "wal");
  EXPECT_EQ(raw.Text("PRAGMA integrity_check"), "ok");
  EXPECT_EQ(raw.Texts("SELECT name FROM sqlite_master WHERE type = 'table' ORDER BY name"),
            (std::vector<std::string>{"chapter_lists", "chapters", "look", "positions"}));

  // Opened again, it is at the current version and nothing moves.
  library = OpenOk(file);
  ASSERT_TRUE(library);
  EXPECT_EQ(library->PositionOf("1001")->chapterIndex, 3);
  EXPECT_EQ(library->History().size(), 3u);
}

TEST(LibraryMigration, ANewFileAndAMigratedOneHaveTheSameTables) {
  TempFolder dir;
  {
    RawDb old(dir / "old.sqlite");
    old.Exec(kVersion1);
  }
  ASSERT_TRUE(OpenOk(dir / "old.sqlite"));
  ASSERT_TRUE(OpenOk(dir / "new.sqlite"));
  const std::string schema =
      "SELECT type || ' ' || name || ' ' || tbl_name FROM sqlite_master ORDER BY name";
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
