#include "catalog/ListParsers.h"

#include <gtest/gtest.h>

#include "net/Gbk.h"

namespace zorvik::catalog {

void PrintTo(const ListRow& r, std::ostream* os) {
  *os << "{" << net::GbkToUtf8(r.title) << " | " << net::GbkToUtf8(r.latestChapter) << " | "
      << net::GbkToUtf8(r.author) << " | " << net::GbkToUtf8(r.updateTime) << " | " << r.bookId
      << "}";
}

namespace {

using net::Gbk;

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

}  // namespace
}  // namespace zorvik::catalog
