/*
 * Pulls fields out of the site's GBK pages by cutting text between fixed HTML fragments, and
 * builds the login form's body. ShelfRowTexts narrows a shelf page to the part between 阅读书签</li>
 * and the CrListPage div and collects each row. ParseShelfPage numbers those rows and BookmarkOf
 * searches them by title.
 */
#include "member/MemberParsers.h"

#include "text/Gbk.h"
#include "text/Patterns.h"
#include "text/Text.h"

namespace zorvik::member {
namespace {

using text::Gbk;
using text::TextBetween;
using text::Trim;

// The member area's test of a text in a page: a find at the very first byte counts as absent.
bool Holds(std::string_view text, std::string_view needle) {
  return text::Find(text, needle, 1, true) >= 2;
}

const text::Pattern& ShelfRowPattern() {
  // A row matches only if its </ul> is followed by CR LF; the non-greedy group keeps each match to
  // one row.
  static const text::Pattern p("<ul class=\"pd8 pd5 h20 bt\">(.*?)</ul>\r\n");
  return p;
}

const std::string& BookmarkMarker() { return Gbk("书签章节:"); }

std::string BookmarkChapter(std::string_view rowText) {
  return TextBetween(rowText, BookmarkMarker(), "\" altbg=");
}

}  // namespace

MemberPageState ReadMemberPageState(std::string_view page) {
  if (page.empty()) return MemberPageState::kNoPage;
  // Any non-empty page without the request to log in counts as logged in, an error page included.
  return Holds(page, Gbk("请先登陆!")) ? MemberPageState::kAsksToLogIn : MemberPageState::kLoggedIn;
}

MemberInfo ParseMemberInfo(std::string_view page) {
  // Fields are looked for only inside this block, so the same markers elsewhere on the page are
  // not picked up.
  const std::string block = TextBetween(page, "ultop5 tl", Gbk("日推荐票"));
  auto field = [&](const char* marker) {
    return text::TextAfterLastBetween(block, Gbk(marker), "</li>");
  };
  // "呢称" is the site's own spelling of the nickname's marker.
  return {field("会员呢称："), field("会员积分："), field("可藏书数："), field("会员类型：")};
}

std::vector<std::string> ShelfRowTexts(std::string_view page) {
  const std::string block = TextBetween(page, Gbk("阅读书签</li>"), "<div id=\"CrListPage");
  return ShelfRowPattern().AllMatches(block);
}

ShelfRow ParseShelfRow(std::string_view row, int number) {
  ShelfRow r;
  r.number = std::to_string(number);
  r.title = Trim(TextBetween(row, "Index.aspx\">", "</a>&nbsp;<a href="));
  r.latestChapter = Trim(TextBetween(row, "_blank\">", "</a></li>"));
  r.author = Trim(text::TextAfterLastBetween(row, "SearchKey=", "\">"));
  const std::string line = text::LineAt(row, text::FindLineContaining(row, Gbk("日</li>")));
  r.updateTime = Trim(TextBetween(line, "width:8%;\">", "</li>"));
  r.bookId = Trim(TextBetween(row, "style=\"width:47%;\"><a href=\"/Book/", "/Index.aspx"));
  if (Holds(row, BookmarkMarker())) r.bookmark = Trim(BookmarkChapter(row));
  return r;
}

ShelfPage ParseShelfPage(std::string_view page) {
  ShelfPage out;
  out.countLine = TextBetween(page, Gbk("『 共可藏书"), Gbk("，目前是"), false, 2) + Gbk(" 』");
  int number = 0;
  for (const std::string& row : ShelfRowTexts(page))
    out.rows.push_back(ParseShelfRow(row, ++number));
  return out;
}

std::string BookmarkOf(const std::vector<std::string>& rowTexts, std::string_view title) {
  std::string result;
  for (const std::string& row : rowTexts) {
    // For rows [A, B] where only B holds the title and a bookmark, A sets the not-set text and B
    // returns its chapter. A row with the title but no bookmark does not end the search.
    if (Holds(row, title) && Holds(row, BookmarkMarker())) return BookmarkChapter(row);
    result = Gbk("还未设置书签!");
  }
  return result;
}

std::string SiteAnswer(std::string_view reply) {
  return TextBetween(reply, "absmiddle\" />&nbsp;", "</h1>");
}

std::string ChapterIdFromAddress(std::string_view address) {
  // Chapter pages lie directly in the cache folder; a folder named "zorvik" higher up the path
  // (a user called zorvik) must not be taken for it, so only the file's own name counts.
  const std::string id = TextBetween(address, "zorvik/", ".shtml");
  // If the text between the markers is app/zorvik/4567, the last slash leaves 4567; text with no
  // slash is kept whole.
  const std::size_t slash = id.rfind('/');
  return slash == std::string::npos ? id : id.substr(slash + 1);
}

std::string LoginFormBody(std::string_view userName, std::string_view password) {
  std::string body =
      "username={user}&password={pass}&CookieTime=0&UserLogin=%BB%E1%D4%B1%B5%C7%C2%BD";
  body = text::ReplaceAll(body, "{user}", text::UrlEncode(userName));
  return text::ReplaceAll(body, "{pass}", text::UrlEncode(password));
}

int CountCharacters(std::string_view gbk) {
  int count = 0;
  for (std::size_t i = 0; i < gbk.size(); ++i, ++count) {
    // A byte of 0x80 or above skips the byte after it. So 'a', one two-byte character, 'b' counts
    // 3, and a lone high byte at the end still counts once.
    if (static_cast<unsigned char>(gbk[i]) >= 0x80) ++i;
  }
  return count;
}

}  // namespace zorvik::member
