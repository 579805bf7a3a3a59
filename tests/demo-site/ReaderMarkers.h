#pragma once
// What the reader takes from the site's pages: the book lists, the book page, chapter lists and
// chapters through the catalogue's and the reader's own parsers; the rest, which the reader
// does not read yet, written out the way its loaders will do it with the foundation's text and
// pattern routines. The demo site's tests check that these
// find exactly the expected values in served pages.

#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <ostream>
#include <string>
#include <vector>

#include "SiteText.h"
#include "catalog/ListParsers.h"
#include "net/Fetch.h"
#include "reader/BookInfo.h"
#include "reader/ChapterList.h"
#include "reader/ChapterText.h"
#include "text/Gbk.h"
#include "text/Patterns.h"
#include "text/Text.h"

namespace zorvik::demo::test {

using test_text::G;

inline const std::string kShelfRow = "<ul class=\"pd8 pd5 h20 bt\">(.*?)</ul>\r\n";

// A row of a book list as the main list shows it.
struct ListRow {
  std::string id, title, latest, author, time;
  bool operator==(const ListRow&) const = default;
};

inline std::ostream& operator<<(std::ostream& os, const ListRow& r) {
  return os << "{" << r.id << ", " << text::GbkToUtf8(r.title) << ", " << text::GbkToUtf8(r.latest)
            << ", " << text::GbkToUtf8(r.author) << ", " << text::GbkToUtf8(r.time) << "}";
}

// "当前 N / M 页": the page numbers the site printed, as the catalogue reads them.
struct PageNumbers {
  std::string current, last;
};

inline PageNumbers PageNumbersOf(const std::string& page) {
  const catalog::ListPage p = catalog::ParseCatalogPage(page);
  return {p.current, p.last};
}

// The book list rows the reader's own catalogue parsers take from a page.
inline std::vector<ListRow> Rows(const catalog::ListPage& page) {
  std::vector<ListRow> rows;
  for (const catalog::ListRow& r : page.rows) {
    rows.push_back({r.bookId, r.title, r.latestChapter, r.author, r.updateTime});
  }
  return rows;
}
inline std::vector<ListRow> CatalogueRows(const std::string& page) {
  return Rows(catalog::ParseCatalogPage(page));
}
inline std::vector<ListRow> RankingRows(const std::string& page) {
  return Rows(catalog::ParseRankingPage(page));
}
inline std::vector<ListRow> SearchRows(const std::string& page) {
  return Rows(catalog::ParseSearchPage(page));
}

// A row of the bookshelf, with its bookmark chapter.
struct ShelfRow {
  ListRow book;
  std::string bookmark;
  std::string text;  // the whole row
};

inline std::vector<std::string> ShelfRowTexts(const std::string& page) {
  const std::string block = text::TextBetween(page, G("阅读书签</li>"), "<div id=\"CrListPage");
  return text::AllMatches(kShelfRow, block);
}

inline std::vector<ShelfRow> ShelfRows(const std::string& page) {
  std::vector<ShelfRow> rows;
  for (const std::string& row : ShelfRowTexts(page)) {
    ShelfRow r;
    r.text = row;
    r.book.title = text::TextBetween(row, "Index.aspx\">", "</a>&nbsp;<a href=");
    r.book.latest = text::TextBetween(row, "_blank\">", "</a></li>");
    r.book.author = text::TextAfterLastBetween(row, "SearchKey=", "\">");
    const std::string line = text::LineAt(row, text::FindLineContaining(row, G("日</li>")));
    r.book.time = text::TextBetween(line, "width:8%;\">", "</li>");
    r.book.id = text::TextBetween(row, "style=\"width:47%;\"><a href=\"/Book/", "/Index.aspx");
    if (text::Find(row, G("书签章节:")) >= 2)
      r.bookmark = text::TextBetween(row, G("书签章节:"), "\" altbg=");
    rows.push_back(r);
  }
  return rows;
}

// The count line under the shelf: "『 共可藏书 N 本 』".
inline std::string ShelfCountLine(const std::string& page) {
  return text::TextBetween(page, G("『 共可藏书"), G("，目前是"), false, 2) + G(" 』");
}

// The answer of a book action: the text after the icon in the page heading.
inline std::string Answer(const std::string& page) {
  return text::TextBetween(page, "absmiddle\" />&nbsp;", "</h1>");
}

// "Found" in the member area: at position 2 or more.
inline bool Holds(const std::string& page, const std::string& text) {
  return text::Find(page, text) >= 2;
}

// The login form body the reader posts.
inline std::string LoginBody(const std::string& user, const std::string& password) {
  return "username=" + text::UrlEncode(user) + "&password=" + password +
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
    net::SetTimeLimits(std::chrono::seconds(5), std::chrono::seconds(5));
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
