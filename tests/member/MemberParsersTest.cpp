// The member area's pages taken apart, on small pages written the way the site prints them.
#include "member/MemberParsers.h"

#include <gtest/gtest.h>

#include <ostream>

#include "SiteText.h"
#include "text/Gbk.h"
#include "text/Patterns.h"

namespace zorvik::member {

// Lets gtest print a ShelfRow in failure messages. The GBK fields are turned into UTF-8 so they
// can be read, and the number and id are printed as they stand.
void PrintTo(const ShelfRow& r, std::ostream* os) {
  *os << "{" << r.number << ", " << text::GbkToUtf8(r.title) << ", "
      << text::GbkToUtf8(r.latestChapter) << ", " << text::GbkToUtf8(r.author) << ", "
      << text::GbkToUtf8(r.updateTime) << ", " << text::GbkToUtf8(r.bookmark) << ", " << r.bookId
      << "}";
}

namespace {

using test_text::G;

// An empty page gives kNoPage. The login request found after the first byte gives kAsksToLogIn.
// The same text at byte 0, or any other page including a server error page, reads as logged in.
TEST(MemberPageStateTest, TheSitesRequestToLogInCountsFromThe2ndByte) {
  struct Case {
    const char* name;
    std::string page;
    MemberPageState state;
  } cases[] = {
      {"NothingArrived", "", MemberPageState::kNoPage},
      {"AsksToLogIn", G("<h1>请先登陆!</h1>"), MemberPageState::kAsksToLogIn},
      {"AtTheVeryFirstByteItCountsAsAbsent", G("请先登陆!"), MemberPageState::kLoggedIn},
      {"MemberPage", G("<ul class=\"ultop5 tl\"><li>会员呢称：甲</li>"),
       MemberPageState::kLoggedIn},
      {"OtherPageWithoutTheRequest", "<html>500</html>", MemberPageState::kLoggedIn},
  };
  for (const Case& c : cases) EXPECT_EQ(ReadMemberPageState(c.page), c.state) << c.name;
}

// Only markers inside the "ultop5 tl" block count. The nickname before the block and the points
// after it are ignored. The member name and daily tickets inside the block are not kept either.
TEST(MemberInfoTest, FourFieldsFromTheMemberBlock) {
  const std::string page = G(
      "<li>会员呢称：页首</li>\r\n<ul class=\"ultop5 tl\">\r\n<li>会员名称：demo</li>\r\n"
      "<li>会员呢称：Zorvik演示</li>\r\n<li>会员类型：普通会员</li>\r\n<li>会员积分：1280</li>\r\n"
      "<li>可藏书数：50</li>\r\n<li>日推荐票：5</li>\r\n</ul>\r\n<li>会员积分：页尾</li>");
  // The MemberInfo fields in order are nickname, points, shelf capacity and member type.
  EXPECT_EQ(ParseMemberInfo(page), (MemberInfo{G("Zorvik演示"), "1280", "50", G("普通会员")}));

  // "昵" is not the site's spelling; a missing marker leaves its field empty.
  const std::string other = G(
      "<ul class=\"ultop5 tl\"><li>会员昵称：甲</li><li>会员积分：7</li><li>日推荐票：1</li></ul>");
  // Each field is found on its own, so one unknown marker does not stop the others.
  EXPECT_EQ(ParseMemberInfo(other), (MemberInfo{"", "7", "", ""}));
  // With no page, every field stays at its default.
  EXPECT_EQ(ParseMemberInfo(""), MemberInfo{});
}

// Two rows of the shelf as the site prints them: the first with a bookmark, the second
// without, and a row in the heading that is no book.
std::string ShelfRowText(const std::string& id, const char* title, const char* latest,
                         const char* author, const char* bookmarkCell) {
  // Every row printed here says "1" in its number cell. The parser numbers rows by their position
  // instead, so the second row comes out as "2".
  return "<ul class=\"pd8 pd5 h20 bt\">\r\n<li class=\"fl tc\" style=\"width:5%;\">1</li>\r\n"
         "<li class=\"fl tl\" style=\"width:47%;\"><a href=\"/Book/" +
         id + "/Index.aspx\">" + G(title) + "</a>&nbsp;<a href=\"/Html/Book/1/" + id +
         "/9.shtml\" target=\"_blank\">" + G(latest) +
         "</a></li>\r\n<li class=\"fl tc\" style=\"width:10%;\"><a "
         "href=\"/Book/Search.aspx?SearchClass=2&SearchKey=" +
         G(author) + "\">" + G(author) + "</a></li>\r\n<li class=\"fl tc\" style=\"width:8%;\"> " +
         G("12月12日") + "</li>\r\n" + G(bookmarkCell) + "\r\n</ul>\r\n";
}

// The bookmark text is taken from the title attribute, after the "书签章节:" marker up to the closing
// quote.
const char kWithBookmark[] =
    "<li class=\"fl tl\" style=\"width:22%;\"><a href=\"/Html/Book/1/1001/10010012.shtml\" "
    "title=\"书签章节:第十二章 夜雨\" altbg=\"#F4F9FD\">第十二章 夜雨</a></li>";
// This cell has no bookmark marker, so the row's bookmark stays empty.
const char kWithout[] =
    "<li class=\"fl tl\" style=\"width:22%;\"><font color=\"#999999\">暂无书签</font></li>";

std::string ShelfPageText(const std::string& rows) {
  // The heading list's class lacks "pd5", so it is never taken for a book row. The tip line holds
  // both the capacity and the current count.
  return G("<div class=\"shelftip\">『 共可藏书 50 本，目前是 2 本 』</div>\r\n"
           "<ul class=\"pd8 h20 bt listhead\"><li>序号</li><li>阅读书签</li></ul>\r\n") +
         rows + "<div id=\"CrListPage\" class=\"pagelink\"></div>\r\n";
}

TEST(ShelfPageTest, RowsCellsAndCountLine) {
  const std::string page =
      ShelfPageText(ShelfRowText("1001", "斗破苍穹", "第九章 大结局", "天蚕土豆", kWithBookmark) +
                    ShelfRowText("1024", "完美世界", "第九章 终", "辰东", kWithout));
  const ShelfPage shelf = ParseShelfPage(page);
  // The count line keeps the capacity and the closing bracket but drops the ", 目前是 2 本" part.
  EXPECT_EQ(shelf.countLine, G("『 共可藏书 50 本 』"));
  // ASSERT stops the test here, so the rows below are never indexed when the count is wrong.
  ASSERT_EQ(shelf.rows.size(), 2u);
  EXPECT_EQ(shelf.rows[0], (ShelfRow{"1", G("斗破苍穹"), G("第九章 大结局"), G("天蚕土豆"),
                                     G("12月12日"), G("第十二章 夜雨"), "1001"}));
  EXPECT_EQ(shelf.rows[1],
            (ShelfRow{"2", G("完美世界"), G("第九章 终"), G("辰东"), G("12月12日"), "", "1024"}));
}

TEST(ShelfPageTest, WhatTheMarkersLeaveOut) {
  struct Case {
    const char* name;
    std::string page;
    size_t rows;
    std::string countLine;
  } cases[] = {
      {"NoPage", "", 0, G(" 』")},
      {"AnotherLayout", "<html><ul class=\"pd8 pd5 h20 bt\">x</ul>\r\n</html>", 0, G(" 』")},
      {"EmptyShelf", ShelfPageText(""), 0, G("『 共可藏书 50 本 』")},
      // A row needs its line end after "</ul>".
      {"RowWithoutLineEnd",
       ShelfPageText("<ul class=\"pd8 pd5 h20 bt\"><li>1</li></ul><ul class=\"pd8 pd5 h20 "
                     "bt\"><li>2</li></ul>\r\n"),
       1, G("『 共可藏书 50 本 』")},
  };
  for (const Case& c : cases) {
    const ShelfPage shelf = ParseShelfPage(c.page);
    EXPECT_EQ(shelf.rows.size(), c.rows) << c.name;
    EXPECT_EQ(shelf.countLine, c.countLine) << c.name;
  }
}

// The number comes from the index argument and the id from the "/Book/77/" link. Every field whose
// marker is missing stays empty, with no error.
TEST(ShelfPageTest, ARowMissingItsMarkersKeepsItsNumberAndIdOnly) {
  const std::string row =
      "<ul class=\"pd8 pd5 h20 bt\">\r\n<li class=\"fl tl\" style=\"width:47%;\"><a "
      "href=\"/Book/77/Index.aspx\"><b>?</b></li>\r\n</ul>\r\n";
  EXPECT_EQ(ParseShelfRow(row, 3), (ShelfRow{"3", "", "", "", "", "", "77"}));
}

// The update time comes from the first line that holds "日</li>", not from the whole row; a
// bookmark marker at the row's very first byte counts as absent.
TEST(ShelfPageTest, UpdateTimeLineAndBookmarkPosition) {
  // The first line holding "日</li>" is "<li>1日</li>". It lacks the cell's style marker, so the
  // time is empty even though later lines have the marker.
  const std::string row =
      G("<li style=\"width:8%;\">不是这里</li>\r\n<li>1日</li>\r\n<li style=\"width:8%;\">"
        "12月11日</li>\r\n<li style=\"width:8%;\">12月12日</li>");
  EXPECT_EQ(ParseShelfRow(row, 1).updateTime, "");
  const std::string timeLater =
      G("<li>作者</li>\r\n<li class=\"fl tc\" style=\"width:8%;\">12月11日</li>\r\n<li "
        "style=\"width:8%;\">12月12日</li>");
  // Here the first "日</li>" line is the 12月11日 cell, so the later 12月12日 line is never reached.
  EXPECT_EQ(ParseShelfRow(timeLater, 1).updateTime, G("12月11日"));
  // With the marker at offset 0 the bookmark reads as absent. One leading space is enough for it
  // to be found.
  EXPECT_EQ(ParseShelfRow(G("书签章节:甲\" altbg=\"#F4F9FD\""), 1).bookmark, "");
  EXPECT_EQ(ParseShelfRow(G(" 书签章节:甲\" altbg=\"#F4F9FD\""), 1).bookmark, G("甲"));
}

// Odd indexes get a bookmark, so row 999 has one. Its number "1000" shows that numbering counts
// rows from 1.
TEST(ShelfPageTest, AThousandRows) {
  std::string rows;
  for (int i = 0; i < 1000; ++i) {
    rows +=
        ShelfRowText(std::to_string(2000 + i), "书", "章", "者", i % 2 ? kWithBookmark : kWithout);
  }
  const ShelfPage shelf = ParseShelfPage(ShelfPageText(rows));
  ASSERT_EQ(shelf.rows.size(), 1000u);
  EXPECT_EQ(shelf.rows[999].number, "1000");
  EXPECT_EQ(shelf.rows[999].bookId, "2999");
  EXPECT_EQ(shelf.rows[999].bookmark, G("第十二章 夜雨"));
}

// Rows are read in order. Each row whose title contains the searched title is tried, and the first
// one with a bookmark wins. For "剑来", row 1 has no bookmark and row 2 ("剑来外传") answers. For "剑来传",
// only row 1 matches, so the answer is the not-set message. An empty row list gives an empty
// string rather than that message.
TEST(BookmarkOfTest, TheFirstRowWithTheTitleAndABookmarkDecides) {
  const std::vector<std::string> rows = {
      ShelfRowText("1", "剑来传", "章", "者", kWithout),
      // A title that is part of this book's title finds this book's bookmark.
      ShelfRowText("2", "剑来外传", "章", "者", kWithBookmark),
      ShelfRowText("3", "剑来", "章", "者", kWithBookmark),
  };
  struct Case {
    const char* title;
    std::vector<std::string> rows;
    std::string result;
  } cases[] = {
      {"剑来", rows, G("第十二章 夜雨")},
      {"剑来传", rows, G("还未设置书签!")},
      {"不在书架", rows, G("还未设置书签!")},
      {"剑来", {}, ""},
  };
  for (const Case& c : cases) EXPECT_EQ(BookmarkOf(c.rows, G(c.title)), c.result) << c.title;
}

// The answer is the text after the h1's img tag and its &nbsp;, up to "</h1>". A heading with no
// icon gives nothing.
TEST(SiteAnswerTest, TheTextAfterTheHeadingsIcon) {
  struct Case {
    std::string reply;
    std::string answer;
  } cases[] = {
      {G("<h1><img src=\"/i/ok.gif\" align=\"absmiddle\" />&nbsp;《甲》已成功放入您的书架!</h1>"),
       G("《甲》已成功放入您的书架!")},
      {"<h1>no icon</h1>", ""},
      {"", ""},
  };
  for (const Case& c : cases) EXPECT_EQ(SiteAnswer(c.reply), c.answer);
}

// The id is the file name before ".shtml" at the end of the address. An address with no such file
// name gives an empty id.
TEST(ChapterIdTest, TheCachedPagesNameInTheReadersAddress) {
  struct Case {
    const char* address;
    const char* id;
  } cases[] = {
      {"file:///home/ann/.local/share/zorvik/10010012.shtml", "10010012"},
      // A folder of the same name higher up is not the cache folder.
      {"file:///home/zorvik/.local/share/zorvik/77.shtml", "77"},
      {"about:blank", ""},
      {"file:///home/ann/.local/share/zorvik/", ""},
      {"", ""},
  };
  for (const Case& c : cases) EXPECT_EQ(ChapterIdFromAddress(c.address), c.id) << c.address;
}

// The fields always come in the same order. Name and password are GBK bytes percent-encoded with
// uppercase hex. A space becomes %20, and "%", "&", "+", "=" and braces are encoded too, so "%20"
// typed in a password is sent as "%2520". The UserLogin value is a fixed encoded constant.
TEST(LoginFormTest, NameAndPasswordGoPercentEncodedInTheirPlaces) {
  struct Case {
    std::string user, password, body;
  } cases[] = {
      {"demo", "demo1234",
       "username=demo&password=demo1234&CookieTime=0&UserLogin=%BB%E1%D4%B1%B5%C7%C2%BD"},
      {G("书虫"), "a b",
       "username=%CA%E9%B3%E6&password=a%20b&CookieTime=0&UserLogin=%BB%E1%D4%B1%B5%C7%C2%BD"},
      {"{pass}", "r&d%20+=1",
       "username=%7Bpass%7D&password=r%26d%2520%2B%3D1&CookieTime=0&UserLogin=%BB%E1%D4%B1%B5%"
       "C7%C2%BD"},
      {"", "", "username=&password=&CookieTime=0&UserLogin=%BB%E1%D4%B1%B5%C7%C2%BD"},
  };
  for (const Case& c : cases) EXPECT_EQ(LoginFormBody(c.user, c.password), c.body);
}

// A GBK lead byte and its trail byte count as one character, and ASCII bytes count one each.
TEST(CountCharactersTest, TwoByteCharactersCountOnce) {
  EXPECT_EQ(CountCharacters(""), 0);
  EXPECT_EQ(CountCharacters("demo"), 4);
  EXPECT_EQ(CountCharacters(G("书虫a")), 3);
  // A lead byte with no trail byte after it still counts as one.
  EXPECT_EQ(CountCharacters("\x81"), 1);  // a lead byte cut off at the end
}

}  // namespace
}  // namespace zorvik::member
