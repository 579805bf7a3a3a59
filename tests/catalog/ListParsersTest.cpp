#include "catalog/ListParsers.h"

#include <gtest/gtest.h>

#include "text/Gbk.h"
#include "text/Text.h"

namespace zorvik::catalog {

void PrintTo(const ListRow& r, std::ostream* os) {
  *os << "{" << text::GbkToUtf8(r.title) << " | " << text::GbkToUtf8(r.latestChapter) << " | "
      << text::GbkToUtf8(r.author) << " | " << text::GbkToUtf8(r.updateTime) << " | " << r.bookId
      << "}";
}

namespace {

using text::Gbk;

std::string CatalogRow(const std::string& id, const std::string& title, const std::string& chapter,
                       const std::string& author, const std::string& time) {
  return "<li class=\"fl tl pd8 lm\" style=\"width:48%;\"><a href=\"/Book/" + id +
         "/Index.aspx\">" + title + "</a>  &nbsp;&nbsp;  <a href=\"/Book/" + id + "/77.shtml\">" +
         chapter + "</a></li><li class=\"fl tr\" style=\"width:18%;\">" + author +
         "</li><li class=\"fl tc\" style=\"width:10%;\">[<a href=\"/c\" class=\"lm\">x</a>]</li>"
         "<li class=\"fl tc\" style=\"width:7%;\">" +
         time +
         "</li><li class=\"fr tr pd6\" style=\"width:4%;\"><font color=red>y</font></li>\r\n";
}

TEST(ListParsers, CatalogPage) {
  const std::string page =
      "<html><ul>" + CatalogRow("1001", Gbk("星河txt下载"), Gbk(" 第一章 "), Gbk("张三"), "12-13") +
      CatalogRow("1002", Gbk("长夜TXT下载"), Gbk("第二章"), Gbk("　李四"), " 12-12 ") + "</ul>" +
      Gbk("当前 <font color=red><b>3</b></font> / <font color=blue><b>20</b></font> 页") +
      "</html>";
  ListPage p = ParseCatalogPage(page);
  ASSERT_EQ(p.rows.size(), 2u);
  // "txt下载" goes from the title; written in capitals it stays.
  EXPECT_EQ(p.rows[0], (ListRow{Gbk("星河"), Gbk("第一章"), Gbk("张三"), "12-13", "1001"}));
  EXPECT_EQ(p.rows[1], (ListRow{Gbk("长夜TXT下载"), Gbk("第二章"), Gbk("李四"), "12-12", "1002"}));
  EXPECT_EQ(p.current, "3");
  EXPECT_EQ(p.last, "20");
}

TEST(ListParsers, PagesWithoutRowsOrNumbers) {
  for (const std::string& page : {std::string(), std::string("<html>maintenance</html>"),
                                  CatalogRow("1", "t", "c", "a", "x").substr(0, 150)}) {
    ListPage p = ParseCatalogPage(page);
    EXPECT_TRUE(p.rows.empty());
    EXPECT_EQ(p.current, "");
    EXPECT_EQ(p.last, "");
  }
  EXPECT_TRUE(ParseRankingPage("").rows.empty());
  EXPECT_TRUE(ParseSearchPage("<html></html>").rows.empty());
}

// What each list's detection says of a page: whether it tells of a site that changed its pages.
TEST(ListParsers, ChangedPagesAreToldFromEmptyAndCutOnes) {
  const std::string numbers =
      Gbk("当前 <font color=red><b>1</b></font> / <font color=blue><b>1</b></font> 页");
  const std::string message = "<h1><img src=\"/images/msg_err.gif\" align=\"absmiddle\" />&nbsp;" +
                              Gbk("对不起，两次搜索的间隔时间不得少于5秒") + "</h1>";
  struct Case {
    const char* what;
    std::string page;
    bool catalog, ranking, search;
  };
  const Case cases[] = {
      {"a whole page without any marker", "<html><body>new look</body></html>", true, true, true},
      {"its end written in capitals", "<HTML><BODY>new look</BODY></HTML>", true, true, true},
      {"an empty page", "", false, false, false},
      {"a page cut off before its end", "<html><body>new look", false, false, false},
      {"one of the site's messages", "<html>" + message + "</html>", false, false, false},
      {"catalogue rows", "<html>" + CatalogRow("1", "t", "c", "a", "x") + "</html>", false, true,
       true},
      {"page numbers alone: an empty category", "<html>" + numbers + "</html>", false, true, false},
      {"the notice of a search that found nothing",
       "<html><div class=\"nodata\">" + Gbk("对不起，没有找到相关的小说，请换个关键字再试试。") +
           "</div></html>",
       true, true, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(CatalogPageLooksChanged(c.page), c.catalog);
    EXPECT_EQ(RankingPageLooksChanged(c.page), c.ranking);
    EXPECT_EQ(SearchPageLooksChanged(c.page), c.search);
  }
}

std::string RankingRow(const std::string& id, const std::string& authorLinks,
                       const std::string& timeLine) {
  return "<ul class=\"ulmul\" style=\"width:100%;border-bottom: 1px #9bc9df dashed;\" "
         "onMouseOver=\"this.style.backgroundColor='#dbedf5';\" "
         "onmouseout=\"this.style.backgroundColor=''\">\r\n"
         "<li style=\"width:6%;\">1</li><li style=\"width:42%;\"><a href=\"/Book/" +
         id + "/Index.aspx\"><font color=\"#006699\">" + Gbk("书") + id +
         "</font></a> <a href=\"/Book/" + id + "/9.shtml\">" + Gbk("第九章") +
         "</a></li>\r\n<li style=\"width:14%;\">" + authorLinks + "</li>\r\n" + timeLine +
         "</ul>\r\n";
}

TEST(ListParsers, RankingPage) {
  const std::string section =
      RankingRow("11", "<a href=\"/S?SearchKey=" + Gbk("甲") + "\">" + Gbk("甲") + "</a>",
                 "<li style=\"width:8%;\">" + Gbk("12月13日</li>\r\n")) +
      // Two author links: the last one names the author. No update-time line.
      RankingRow(
          "12", "<a href=\"/S?SearchKey=x\">x</a> <a href=\"/S?SearchKey=" + Gbk("乙") + "\">", "");
  const std::string page = "<div>" + Gbk("完成作品</font></a></li></ul></div>") + section +
                           "<div id=\"content2\"></div>" +
                           RankingRow("99", "SearchKey=z\">", "");  // outside the section
  ListPage p = ParseRankingPage(page);
  ASSERT_EQ(p.rows.size(), 2u);
  EXPECT_EQ(p.rows[0], (ListRow{Gbk("书11"), Gbk("第九章"), Gbk("甲"), Gbk("12月13日"), "11"}));
  EXPECT_EQ(p.rows[1], (ListRow{Gbk("书12"), Gbk("第九章"), Gbk("乙"), "", "12"}));
  EXPECT_EQ(p.current, "1");
  EXPECT_EQ(p.last, "1");
}

std::string SearchRow(const std::string& id, const std::string& chapterLink,
                      const std::string& after) {
  return "<ul class=\"pd10 pd8\" style=\"border-bottom: 1px #DDD dashed;\">\r\n<li class=\"tl\" "
         "style=\"line-height:28px;\"><a href=\"/Book/" +
         id + "/Index.aspx\" target=\"_blank\"><b><font color=\"#006699\">" + Gbk("书名") + id +
         "</font></b></a></li>\r\n<li>" + Gbk("作者：") + "<a href=\"/Author/5.aspx\">" +
         Gbk("丙") + "</a> | <a href=\"/Book/" + id + "/1.shtml\" target=\"_blank\">" +
         chapterLink + "</a> | " + after + "</li></ul>";
}

TEST(ListParsers, SearchPage) {
  const std::string page =
      SearchRow("7", Gbk("第一章"), Gbk("2026-12-12 更新")) +
      // A latest chapter with blanks around it: the update time is not found.
      SearchRow("8", Gbk(" 第二章 "), Gbk("2026-12-11 更新")) +
      Gbk("当前 <font color=red><b>1</b></font> / <font color=blue><b>2</b></font> 页");
  ListPage p = ParseSearchPage(page);
  ASSERT_EQ(p.rows.size(), 2u);
  EXPECT_EQ(p.rows[0], (ListRow{Gbk("书名7"), Gbk("第一章"), Gbk("丙"), "2026-12-12", "7"}));
  EXPECT_EQ(p.rows[1], (ListRow{Gbk("书名8"), Gbk("第二章"), Gbk("丙"), "", "8"}));
  EXPECT_EQ(p.last, "2");
}

// The page numbers are the text between their markers where each first stands in the page,
// found ignoring case, on a character's first byte, whatever else the page holds.
TEST(ListParsers, PageNumbersAreWhereTheirMarkersFirstStand) {
  const std::string numbers =
      Gbk("当前 <font color=red><b>3</b></font> / <font color=blue><b>20</b></font> 页");
  const struct {
    const char* name;
    std::string page;
  } pages[] = {
      {"AsPrinted", "<p>" + numbers + "</p>"},
      {"OtherCase",
       Gbk("当前 <FONT COLOR=RED><B>4</b></font> / <Font Color=Blue><b>9</b></font> 页")},
      {"LastBeforeCurrent", Gbk("/ <font color=blue><b>7</b></font> 页 ") + numbers},
      {"TwiceEach", numbers + " " + Gbk("当前 <font color=red><b>5</b></font> /")},
      // A "/" that is the second byte of a double-byte character starts no marker.
      {"SlashAsTrailByte", "\xB0/ <font color=blue><b>8</b></font> " + Gbk("页")},
      {"SharedTextWithoutMarkers", " <font color=green> <font color=blue><b>1</b>"},
      {"Empty", ""},
  };
  for (const auto& p : pages) {
    const ListPage parsed = ParseCatalogPage(p.page);
    EXPECT_EQ(parsed.current,
              text::TextBetween(p.page, Gbk("当前 <font color=red><b>"), "</b></font> /"))
        << p.name;
    EXPECT_EQ(parsed.last,
              text::TextBetween(p.page, "/ <font color=blue><b>", Gbk("</b></font> 页")))
        << p.name;
  }
  // Found in another letter case, the left marker is not removed (only its exact form is).
  EXPECT_EQ(ParseCatalogPage(pages[1].page).last, "/ <Font Color=Blue><b>9");
  EXPECT_EQ(ParseCatalogPage(pages[2].page).last, "7");
  EXPECT_EQ(ParseCatalogPage(pages[4].page).last, "");
}

// Hostile pages of a few megabytes: rows that never close, rows full of field markers, rows of
// 30,000 line breaks. Each is taken apart as the markers say; unbounded, these take minutes:
// the test's time limit guards them, and zorvik_catalog_parse_bench times such pages.
TEST(ListParsers, HostilePagesParseAsTheMarkersSay) {
  const std::string good = CatalogRow("1001", Gbk("星河"), Gbk("第一章"), Gbk("张三"), "12-13");

  // Rows that open and never close, then one that does: only it is a row.
  std::string unclosed;
  while (unclosed.size() < (2u << 20)) unclosed += good.substr(0, good.size() * 2 / 3) + "\r\n";
  ListPage p = ParseCatalogPage(unclosed + good);
  ASSERT_EQ(p.rows.size(), 1u);
  EXPECT_EQ(p.rows[0], (ListRow{Gbk("星河"), Gbk("第一章"), Gbk("张三"), "12-13", "1001"}));

  // A title full of every field marker of the row: each field comes after its marker's last
  // place in the row.
  std::string markers;
  while (markers.size() < 60000) {
    markers += "Index.aspx\">.shtml\">style=\"width:18%;\">style=\"width:7%;\">";
  }
  std::string full;
  for (int i = 0; i < 40; ++i) {
    full += CatalogRow("77", markers + Gbk("真名"), Gbk("第二章"), Gbk("李四"), "12-12");
  }
  p = ParseCatalogPage(full);
  ASSERT_EQ(p.rows.size(), 40u);
  const std::string title = ".shtml\">style=\"width:18%;\">style=\"width:7%;\">" + Gbk("真名");
  EXPECT_EQ(p.rows[39], (ListRow{title, Gbk("第二章"), Gbk("李四"), "12-12", "77"}));

  // Ranking rows whose title holds 30,000 line breaks: the update time is on the line that
  // holds "日</li>", after them.
  std::string breaks;
  for (int i = 0; i < 30000; ++i) breaks += "\r\n";
  std::string section;
  for (int i = 0; i < 40; ++i) {
    section += RankingRow("5" + std::to_string(i),
                          "<a href=\"/S?SearchKey=" + Gbk("丁") + "\">" + breaks + "</a>",
                          "<li style=\"width:8%;\">" + Gbk("12月1日</li>\r\n"));
  }
  p = ParseRankingPage("<div>" + Gbk("完成作品</font></a></li></ul></div>") + section +
                       "<div id=\"content2\"></div>");
  ASSERT_EQ(p.rows.size(), 40u);
  EXPECT_EQ(p.rows[39], (ListRow{Gbk("书539"), Gbk("第九章"), Gbk("丁"), Gbk("12月1日"), "539"}));
}

}  // namespace
}  // namespace zorvik::catalog
