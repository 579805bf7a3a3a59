/*
 * Tests for reading a book's page and the addresses around it. ParseBookPage takes the counts,
 * status, introduction, update time, latest chapter, cover and chapter-list address from a page
 * that BookPage builds out of PageParts, and each result is compared with Expected. Other tests
 * cover the heading, the site's error message, the check for a changed layout, and the addresses
 * made from a book id. PrintTo converts each field with GbkToUtf8, so failure output is readable.
 */
#include "reader/BookInfo.h"

#include <gtest/gtest.h>

#include "SiteText.h"
#include "text/Gbk.h"

namespace zorvik::reader {

// gtest finds PrintTo by argument-dependent lookup in BookInfo's namespace, so this function has
// to stay in zorvik::reader and outside the anonymous namespace.
void PrintTo(const BookInfo& i, std::ostream* os) {
  for (const std::string* f :
       {&i.coverAddress, &i.reads, &i.recommends, &i.collections, &i.words, &i.status,
        &i.introduction, &i.updateTime, &i.latestChapter, &i.chapterListUrl})
    *os << text::GbkToUtf8(*f) << " | ";
}

namespace {

using test_text::G;

// A book page as the site prints it, cut down to the markers the book window reads.
struct PageParts {
  std::string title = G("旧符诀");
  // The cover is read only when the image's alt text equals the title passed to ParseBookPage;
  // both default to the same text.
  std::string altText = G("旧符诀");
  // When true, the "booktext fl" block is emitted, and the parser reports the serial status;
  // without it the status is completed.
  bool serialised = true;
  std::string introduction = G("十三学得琵琶成。<br />&nbsp;&nbsp;名属教坊第一部。");
};

// The pieces come in the site's order: navigation, cover image, the optional status block, the
// list of counts, the latest chapter with its update time, the reading link, and the introduction
// between its two comment markers.
std::string BookPage(const PageParts& p) {
  std::string s =
      G("<html><head><title>") + p.title + G("</title></head><body>") +
      G("<div class=\"nav\"><ul><li><a href=\"#\">IE收藏本书</a>&nbsp;</li></ul></div>") +
      "<div class=\"bookimg fl\"><img class=\"img\" src=\"/Files/BookImage/1/1001.jpg\" "
      "alt=\"" +
      p.altText + "\" /></div>";
  if (p.serialised) s += "<div class=\"booktext fl\">";
  s +=
      G("<ul><li class=\"li11\">总点击数</li><li class=\"li12\">&nbsp;5363538</li>"
        "<li class=\"li11\">本周点击</li><li class=\"li12\">&nbsp;8</li>"
        "<li class=\"li11\">总推荐数</li><li class=\"li12\">&nbsp;54177</li>"
        "<li class=\"li11 li13\">本日推荐</li><li class=\"li12\">&nbsp;3</li>"
        "<li class=\"li11\">完成字数</li><li class=\"li12\">&nbsp;7262000</li>"
        "<li class=\"li11\">总收藏数</li><li class=\"li12\">&nbsp;137526</li>"
        "<li class=\"li11\">本日点击</li></ul>");
  s +=
      G("<ul><li>[最新章节更新]&nbsp;&nbsp;<a href=\"/x\"><font color=\"#ff0000\">第二千章 近时郭"
        "&nbsp;&nbsp;</font></a><font>更新时间:2026-12-12 19:57:00</font></a></font></li></ul>");
  s +=
      G("<li class=\"lii\"><img src=\"/i.gif\" /><a href=\"http://127.0.0.1:1/Html/Book/1/1001/\">"
        "<font color=\"red\">点击阅读</font></a></li>");
  s += G("<!--简介开始-->") + p.introduction + G("<!--简介结束-->");
  s += "</body></html>";
  return s;
}

BookInfo Expected(const PageParts& p, std::string cover) {
  // Fields are in BookInfo's order. Of the page's counts only the total clicks, total
  // recommendations, total collections and words are taken; the weekly and daily figures in
  // between are skipped.
  return {std::move(cover),
          "5363538",
          "54177",
          "137526",
          "7262000",
          p.serialised ? G("连载中") : G("完结"),
          p.introduction,
          "2026-12-12 19:57:00",
          G("第二千章 近时郭"),
          "http://127.0.0.1:1/Html/Book/1/1001/"};
}

TEST(BookInfo, EveryFieldFromTheInformationSection) {
  struct Case {
    const char* what;
    PageParts parts;
    std::string cover;
  };
  PageParts completed;
  completed.serialised = false;
  PageParts otherAlt;
  otherAlt.altText = G("旧符決");  // the cover's marker carries the title: no cover
  PageParts tags;
  // Tags, an entity and a line break in the introduction must come back exactly as written.
  tags.introduction = G("<p>一</p>&amp;<script>x()</script>\r\n二");
  const Case cases[] = {
      {"serialised", {}, "/Files/BookImage/1/1001.jpg"},
      {"completed", completed, "/Files/BookImage/1/1001.jpg"},
      {"alt text other than the title", otherAlt, ""},
      {"markup in the introduction stays literally", tags, "/Files/BookImage/1/1001.jpg"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(ParseBookPage(BookPage(c.parts), c.parts.title), Expected(c.parts, c.cover));
  }
}

TEST(BookInfo, PagesWithoutTheSectionGiveEmptyFieldsAndCompleted) {
  // A page without the section yields every field empty, except the status, which falls back to
  // completed.
  const BookInfo empty{"", "", "", "", "", G("完结"), "", "", "", ""};
  const std::string whole = BookPage({});
  // Another layout: the section's end marker is missing, so nothing is cut out.
  const std::string otherLayout =
      whole.substr(0, whole.find(G("<!--简介结束-->"))) + "</body></html>";
  for (const std::string& page : {std::string(), std::string("<html>404</html>"), otherLayout}) {
    EXPECT_EQ(ParseBookPage(page, G("旧符诀")), empty) << text::GbkToUtf8(page);
  }
}

TEST(BookInfo, StatusMarkerRightAtTheSectionStartCountsAsAbsent) {
  // Here "booktext fl" follows the marker before it with nothing in between, and that position
  // counts as not found. The page below, with one space before it, is read as serialised.
  const std::string page = G("IE收藏本书</a>&nbsp;</li></ul></div>booktext fl<!--简介结束-->");
  EXPECT_EQ(ParseBookPage(page, "").status, G("完结"));
  const std::string later = G("IE收藏本书</a>&nbsp;</li></ul></div> booktext fl<!--简介结束-->");
  EXPECT_EQ(ParseBookPage(later, "").status, G("连载中"));
}

TEST(BookInfo, HeadingAndTheSitesMessage) {
  const std::string page =
      G("<html><div class=\"bookdata fl\">\r\n<h2> 旧符诀 </h2><span>作者：<a href=\"/Author/"
        "3.aspx\">林深</a></span>\r\n<ul></ul></div></html>");
  // The heading's title has its surrounding spaces trimmed. A page without the "bookdata" block
  // gives an empty heading.
  EXPECT_EQ(ParseBookHeading(page), (BookHeading{G("旧符诀"), G("林深")}));
  EXPECT_EQ(ParseBookHeading(BookPage({})), BookHeading{});
  const std::string message =
      G("<html><div class=\"msgbox\">\r\n<h1><img src=\"/images/msg_err.gif\" "
        "align=\"absmiddle\" />&nbsp;对不起，该书不存在或已被删除!</h1>\r\n</div></html>");
  // The message is the heading text after the image and "&nbsp;". A page with no such heading
  // gives "".
  EXPECT_EQ(SiteMessage(message), G("对不起，该书不存在或已被删除!"));
  EXPECT_EQ(SiteMessage(BookPage({})), "");
}

TEST(BookInfo, AChangedSiteIsToldFromAPageCutShortOrTheSitesMessage) {
  const std::string whole = BookPage({});
  const std::string withoutSection =
      whole.substr(0, whole.find(G("<!--简介结束-->"))) + "</body></html>";
  const struct {
    const char* what;
    std::string page;
    bool changed;
  } cases[] = {
      {"the information section", whole, false},
      {"a whole page without it", withoutSection, true},
      {"a whole page of another site", "<html>new look</html>", true},
      {"a page cut off before its end", whole.substr(0, whole.size() / 2), false},
      {"an empty page", "", false},
      {"the site's message that the book is gone",
       G("<html><h1><img align=\"absmiddle\" />&nbsp;对不起，该书不存在!</h1></html>"), false},
  };
  for (const auto& c : cases) {
    // A page counts as changed only when it looks whole but has neither the information section
    // nor the site's message. An empty page or one cut short does not.
    EXPECT_EQ(BookPageLooksChanged(c.page), c.changed) << c.what;
  }
}

TEST(BookInfo, AddressesOfABook) {
  // Each address is the base followed by a fixed path holding the id, with BR for recommending and
  // BS for the shelf.
  const BookAddresses a = MakeBookAddresses("http://site:8080", "1001");
  EXPECT_EQ(a.bookPage, "http://site:8080/Book/1001/Index.aspx");
  EXPECT_EQ(a.recommend, "http://site:8080/User/BR1001.aspx");
  EXPECT_EQ(a.addToShelf, "http://site:8080/User/BS1001.aspx");
  EXPECT_EQ(a.txtDownload, "http://site:8080/Book/1001/txt.aspx");
}

}  // namespace
}  // namespace zorvik::reader
