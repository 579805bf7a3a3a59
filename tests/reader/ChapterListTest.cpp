/*
 * Checks how a chapter list page is read into rows of title and address, and how a page whose
 * layout no longer fits is told apart from a merely empty or cut-off one. Pages come from two
 * helpers. Row writes one entry the way the site marks it up. ListPage wraps a block of rows
 * between the two markers that bound the list, with one decoy row before them and one after, which
 * must never be read. Titles are G-converted, which is why PrintTo decodes them for readable
 * failures.
 */
#include "reader/ChapterList.h"

#include <gtest/gtest.h>

#include "SiteText.h"
#include "text/Gbk.h"

namespace zorvik::reader {

// gtest uses this to print a row in failure messages; the title is decoded from GBK so it shows as
// text rather than bytes.
void PrintTo(const ChapterRow& r, std::ostream* os) {
  *os << "{" << text::GbkToUtf8(r.title) << " | " << r.address << "}";
}

namespace {

using test_text::G;

// The site's data-collection comment, passed to the parser as the text to remove before any row is
// read.
const std::string kComment = G("<!--采集数据请加qq:800088088//-->");

// The address goes in href, and the title goes both in the title attribute and as link text; the
// row ends in CRLF.
std::string Row(const std::string& address, const std::string& title) {
  return "<dd><a href=\"" + address + "\" title=\"" + title + "\">" + title + "</a></dd>\r\n";
}

// A chapter list page: a row before the list's block (the site's "latest" box), the block with
// the data-collection comment between a row's link and its end, and a row after the block.
std::string ListPage(const std::string& block) {
  // The expected rows never include 9.shtml or 8.shtml: only what lies between the paragraph
  // before the block and the dt after it is read.
  return G("<html><dl>") + Row("9.shtml", G("最新章节")) + G("<p>请向你的朋友推荐！</p>") + block +
         G("<dt>请您记住Velto小说网的最新网址</dt>") + Row("8.shtml", G("页脚")) + "</dl></html>";
}

TEST(ChapterList, BothColumnsOfEveryRowOnceTheCommentIsGone) {
  // The second row's link text is only "x", and the comment sits between its </a> and </dd>, so
  // its title has to come from the title attribute.
  const std::string block = Row("10010001.shtml", G("第一章 千里江陵")) +
                            "<dd><a href=\"10010002.shtml\" title=\"" + G("第二章 情虽不厌") +
                            "\">x</a>" + kComment + "</dd>\r\n" +
                            Row("10010003.shtml", G("第三章 烛影"));
  const std::vector<ChapterRow> expected = {{G("第一章 千里江陵"), "10010001.shtml"},
                                            {G("第二章 情虽不厌"), "10010002.shtml"},
                                            {G("第三章 烛影"), "10010003.shtml"}};
  EXPECT_EQ(ParseChapterList(ListPage(block), kComment), expected);
  // Left in, the comment keeps the second row from closing where it should: rows go wrong.
  EXPECT_LT(ParseChapterList(ListPage(block), "").size(), expected.size());
}

TEST(ChapterList, NoRowsWithoutEntriesOrMarkers) {
  // A block holding a dd without any link gives no rows, and it is not an error.
  EXPECT_TRUE(ParseChapterList(ListPage("<dd>" + G("暂无章节") + "</dd>"), kComment).empty());
  EXPECT_TRUE(ParseChapterList(Row("1.shtml", "a"), kComment).empty()) << "no list block";
  EXPECT_TRUE(ParseChapterList("", kComment).empty());
}

TEST(ChapterList, AChangedListIsToldFromABookWithoutChapters) {
  const std::string rows = Row("10010001.shtml", G("第一章"));
  // A page counts as changed only when it has content that does not fit: links in another markup
  // between the markers, or rows without the markers. A cut-off page and an empty page are not
  // taken as a change.
  const struct {
    const char* what;
    std::string page;
    bool changed;
  } cases[] = {
      {"rows", ListPage(rows), false},
      {"a book without chapters yet", ListPage("<dd>" + G("暂无章节") + "</dd>"), false},
      {"links of another markup between the markers",
       ListPage("<dd class=\"ch\"><a href=\"10010001.shtml\">x</a></dd>"), true},
      {"a whole page without the markers", "<html>" + rows + "</html>", true},
      {"a page cut off before its end", ListPage(rows).substr(0, 40), false},
      {"an empty page", "", false},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(ChapterListLooksChanged(c.page, kComment), c.changed) << c.what;
  }
}

TEST(ChapterList, TwoThousandRowsInOrder) {
  std::string block;
  for (int n = 1; n <= 2000; ++n)
    block += Row(std::to_string(n) + ".shtml", "c" + std::to_string(n)) + (n % 7 ? "" : kComment);
  const std::vector<ChapterRow> rows = ParseChapterList(ListPage(block), kComment);
  ASSERT_EQ(rows.size(), 2000u);
  EXPECT_EQ(rows.front(), (ChapterRow{"c1", "1.shtml"}));
  EXPECT_EQ(rows.back(), (ChapterRow{"c2000", "2000.shtml"}));
}

}  // namespace
}  // namespace zorvik::reader
