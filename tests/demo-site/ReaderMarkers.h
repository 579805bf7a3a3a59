#pragma once
// What the reader takes from the site's pages, written out the way its loaders do it with the
// foundation's text and pattern routines: the row patterns, and small functions that cut a
// row or a page into the fields the reader shows. The demo site's tests check that these find
// exactly the expected values in served pages.

#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <ostream>
#include <string>
#include <vector>

#include "net/Fetch.h"
#include "net/Gbk.h"
#include "net/Patterns.h"
#include "net/Text.h"

namespace zorvik::demo::test {

// A UTF-8 literal as GBK.
inline std::string G(const char* utf8) { return net::Utf8ToGbk(utf8); }

inline const std::string kCatalogueRow =
    G("<li class=\"fl tl pd8 lm\" style=\"width:48%;\"><a href=\"(.*?)\">(.*?)</a>  &nbsp;&nbsp;  "
      "<a href=\"(.*?)\">(.*?)</a></li><li class=\"fl tr\" style=\"width:18%;\">(.*?)</li><li "
      "class=\"fl tc\" style=\"width:10%;\">(.*?)<a href=\"(.*?)\" class=\"(.*?)\">(.*?)</a>(.*?)</"
      "li><li class=\"fl tc\" style=\"width:7%;\">(.*?)</li><li class=\"fr tr pd6\" "
      "style=\"width:4%;\"><font color=(.*?)>(.*?)</font></li>");
inline const std::string kRankingRow =
    G("<ul class=\"ulmul\" style=\"width:100%;border-bottom: 1px #9bc9df dashed;\" "
      "onMouseOver=\"this.style.backgroundColor='#dbedf5';\" "
      "onmouseout=\"this.style.backgroundColor=''\">(.*?)</ul>\r\n");
inline const std::string kSearchRow =
    G("<ul class=\"pd10 pd8\" style=\"border-bottom: 1px #DDD dashed;\">\r\n<li class=\"tl\" "
      "style=\"line-height:28px;\">(.*?)</ul>");
inline const std::string kChapterRow = "<dd><a href=(.*?)</a></dd>";
inline const std::string kShelfRow = "<ul class=\"pd8 pd5 h20 bt\">(.*?)</ul>\r\n";

// A row of a book list as the main list shows it.
struct ListRow {
  std::string id, title, latest, author, time;
  bool operator==(const ListRow&) const = default;
};

inline std::ostream& operator<<(std::ostream& os, const ListRow& r) {
  return os << "{" << r.id << ", " << net::GbkToUtf8(r.title) << ", " << net::GbkToUtf8(r.latest)
            << ", " << net::GbkToUtf8(r.author) << ", " << net::GbkToUtf8(r.time) << "}";
}

// "当前 N / M 页": the page numbers the site printed.
struct PageNumbers {
  std::string current, last;
};

inline PageNumbers PageNumbersOf(const std::string& page) {
  return {net::TextBetween(page, G("当前 <font color=red><b>"), G("</b></font> /")),
          net::TextBetween(page, G("/ <font color=blue><b>"), G("</b></font> 页"))};
}

inline std::vector<ListRow> CatalogueRows(const std::string& page) {
  std::vector<ListRow> rows;
  for (const std::string& row : net::AllMatches(kCatalogueRow, page)) {
    ListRow r;
    r.id = net::Trim(
        net::TextAfterLastBetween(row, "style=\"width:48%;\"><a href=\"/Book/", "/Index.aspx\">"));
    r.title = net::Trim(net::ReplaceAll(
        net::TextAfterLastBetween(row, "Index.aspx\">", "</a>  &nbsp;&nbsp;"), G("txt下载"), ""));
    r.latest = net::Trim(net::TextAfterLastBetween(row, ".shtml\">", "</a></li><li class="));
    r.author =
        net::Trim(net::TextAfterLastBetween(row, "style=\"width:18%;\">", "</li><li class="));
    r.time = net::Trim(net::TextAfterLastBetween(row, "style=\"width:7%;\">", "</li><li class="));
    rows.push_back(r);
  }
  return rows;
}

inline std::vector<ListRow> RankingRows(const std::string& page) {
  const std::string section =
      net::TextBetween(page, G("完成作品</font></a></li></ul></div>"), "content2");
  std::vector<ListRow> rows;
  for (const std::string& match : net::AllMatches(kRankingRow, section)) {
    const std::string row = net::TextBetween(match, "width:42%;", "</ul>", false, 2);
    ListRow r;
    r.id = net::Trim(net::TextAfterLastBetween(row, "width:42%;\"><a href=\"/Book/",
                                               "/Index.aspx\"><font color="));
    r.title = net::Trim(net::TextAfterLastBetween(row, "#006699\">", "</font></a>"));
    r.latest = net::Trim(net::TextAfterLastBetween(row, ".shtml\">", "</a></li>"));
    r.author = net::Trim(net::TextAfterLastBetween(row, "SearchKey=", "\">"));
    const std::string line = net::LineAt(row, net::FindLineContaining(row, G("日</li>")));
    r.time = net::Trim(net::TextBetween(line, "width:8%;\">", "</li>"));
    rows.push_back(r);
  }
  return rows;
}

inline std::vector<ListRow> SearchRows(const std::string& page) {
  std::vector<ListRow> rows;
  for (const std::string& row : net::AllMatches(kSearchRow, page)) {
    ListRow r;
    r.id = net::Trim(
        net::TextBetween(row, "style=\"line-height:28px;\"><a href=\"/Book/", "/Index.aspx"));
    r.title = net::Trim(net::TextBetween(row, "#006699\">", "</font></b></a>"));
    r.latest = net::Trim(net::TextAfterLastBetween(row, "_blank\">", "</a> | "));
    r.author = net::Trim(net::TextBetween(row, ".aspx\">", "</a> | <a href="));
    r.time = net::Trim(net::TextBetween(row, r.latest + "</a> | ", G(" 更新</li>")));
    rows.push_back(r);
  }
  return rows;
}

// A row of the bookshelf, with its bookmark chapter.
struct ShelfRow {
  ListRow book;
  std::string bookmark;
  std::string text;  // the whole row
};

inline std::vector<std::string> ShelfRowTexts(const std::string& page) {
  const std::string block = net::TextBetween(page, G("阅读书签</li>"), "<div id=\"CrListPage");
  return net::AllMatches(kShelfRow, block);
}

inline std::vector<ShelfRow> ShelfRows(const std::string& page) {
  std::vector<ShelfRow> rows;
  for (const std::string& row : ShelfRowTexts(page)) {
    ShelfRow r;
    r.text = row;
    r.book.title = net::TextBetween(row, "Index.aspx\">", "</a>&nbsp;<a href=");
    r.book.latest = net::TextBetween(row, "_blank\">", "</a></li>");
    r.book.author = net::TextAfterLastBetween(row, "SearchKey=", "\">");
    const std::string line = net::LineAt(row, net::FindLineContaining(row, G("日</li>")));
    r.book.time = net::TextBetween(line, "width:8%;\">", "</li>");
    r.book.id = net::TextBetween(row, "style=\"width:47%;\"><a href=\"/Book/", "/Index.aspx");
    if (net::Find(row, G("书签章节:")) >= 2)
      r.bookmark = net::TextBetween(row, G("书签章节:"), "\" altbg=");
    rows.push_back(r);
  }
  return rows;
}

// The count line under the shelf: "『 共可藏书 N 本 』".
inline std::string ShelfCountLine(const std::string& page) {
  return net::TextBetween(page, G("『 共可藏书"), G("，目前是"), false, 2) + G(" 』");
}

// The answer of a book action: the text after the icon in the page heading.
inline std::string Answer(const std::string& page) {
  return net::TextBetween(page, "absmiddle\" />&nbsp;", "</h1>");
}

// "Found" in the member area: at position 2 or more.
inline bool Holds(const std::string& page, const std::string& text) {
  return net::Find(page, text) >= 2;
}

// The cleaner's paragraph filter: pieces cut at the separator (found ignoring case), those
// holding word dropped, each kept piece followed by the separator.
inline std::string DropParagraphs(std::string text, const std::string& separator,
                                  const std::string& word) {
  text += separator;
  std::string result;
  while (net::Find(text, separator) >= 1) {
    const int at = net::Find(text, separator, 1, true);
    const std::string piece = text.substr(0, static_cast<size_t>(at - 1));
    if (net::Find(piece, word) < 1) result += piece + separator;
    text = text.substr(piece.size() + separator.size());
  }
  return result;
}

// The chapter text as the reader cuts and cleans it from a chapter page.
inline std::string CleanChapterText(const std::string& page) {
  std::string c = net::TextBetween(page, "</h1>", "CommendDiv");
  c = net::TextBetween(c, "</script></div>", "<div id=");
  c = net::ReplaceAll(c, "</div>", "");
  c = DropParagraphs(c, "<br><br>", "Velto");
  c = DropParagraphs(c, "<br><br>", "www");
  return net::ReplaceAll(c, "  <br><br><br><br>", "");
}

// The login form body the reader posts.
inline std::string LoginBody(const std::string& user, const std::string& password) {
  return "username=" + net::UrlEncode(user) + "&password=" + password +
         "&CookieTime=0&UserLogin=%BB%E1%D4%B1%B5%C7%C2%BD";
}

// Each test process keeps its cookies in a folder of its own, and gives up on a silent
// server soon.
inline void UseTemporaryCookieStore() {
  static const bool once = [] {
    auto dir = std::filesystem::temp_directory_path() /
               ("zorvik-demo-site-test-" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir);
    net::SetCookieFile((dir / "cookies.txt").string());
    net::SetTimeLimits(5, 5);
    std::atexit([] {
      std::error_code ignored;
      std::filesystem::remove_all(std::filesystem::temp_directory_path() /
                                      ("zorvik-demo-site-test-" + std::to_string(::getpid())),
                                  ignored);
    });
    return true;
  }();
  (void)once;
}

}  // namespace zorvik::demo::test
