#pragma once
// The member area's pages taken apart: the member page, the bookshelf page, the site's answer
// to a book action, the chapter id in the reader's address, and the login form. Pure
// functions of GBK text; "found" means found at position 2 or more, as the site's pages are
// read throughout the member area.

#include <string>
#include <string_view>
#include <vector>

namespace zorvik::member {

// What the member page says about the login.
enum class MemberPageState {
  kLoggedIn,     // a page without the site's request to log in
  kAsksToLogIn,  // the site asks to log in: no login, or a wrong password
  kNoPage,       // nothing arrived: the site unreachable, or an empty body
};

MemberPageState ReadMemberPageState(std::string_view page);

// The four fields of the member page, as the site prints them.
struct MemberInfo {
  std::string nickname;
  std::string points;
  std::string capacity;  // books the shelf may hold
  std::string type;
  bool operator==(const MemberInfo&) const = default;
};

MemberInfo ParseMemberInfo(std::string_view page);

// One book of the shelf, cell by cell as the shelf list shows it (each trimmed).
struct ShelfRow {
  std::string number;  // place in page order, from 1
  std::string title;
  std::string latestChapter;
  std::string author;
  std::string updateTime;
  std::string bookmark;  // the bookmarked chapter; empty without a bookmark
  std::string bookId;
  bool operator==(const ShelfRow&) const = default;
};

struct ShelfPage {
  std::string countLine;  // "『 共可藏书 N 本 』"; " 』" alone without the site's line
  std::vector<ShelfRow> rows;
};

// The whole text of every shelf row, in page order.
std::vector<std::string> ShelfRowTexts(std::string_view page);
ShelfRow ParseShelfRow(std::string_view rowText, int number);
ShelfPage ParseShelfPage(std::string_view page);

// The bookmark shown for a book, found by its title among the shelf rows: the first row that
// holds the title and a bookmark gives its chapter; rows without either give "还未设置书签!";
// no rows give the empty text.
std::string BookmarkOf(const std::vector<std::string>& rowTexts, std::string_view title);

// The site's answer to a book action: the text after the icon in the page heading.
std::string SiteAnswer(std::string_view reply);

// The chapter id in the reader's address: the name of the cached page in the folder "zorvik",
// before ".shtml"; empty when no chapter is shown.
std::string ChapterIdFromAddress(std::string_view address);

// The login form's body. Both values go percent-encoded, so that "&", "%", "+" or "=" in a
// name or password reach the site as typed.
std::string LoginFormBody(std::string_view userName, std::string_view password);

// Characters of GBK text: a byte of 0x80 or above starts a two-byte character.
int CountCharacters(std::string_view gbk);

}  // namespace zorvik::member
