#pragma once
// The book page taken apart: the information section's fields as the book window shows them,
// and the addresses a book's actions use. Pure functions over GBK text.

#include <string>
#include <string_view>

namespace zorvik::reader {

struct BookInfo {
  std::string coverAddress;  // path on the site; empty when the alt text is not the title
  std::string reads;
  std::string recommends;
  std::string collections;
  std::string words;
  std::string status;        // "连载中" or "完结"
  std::string introduction;  // as the page has it, markup included
  std::string updateTime;
  std::string latestChapter;
  std::string chapterListUrl;  // the "点击阅读" link, unchanged
  bool operator==(const BookInfo&) const = default;
};

// The fields of a book page for the book with this title (the cover's alt text must be it).
// A page without the information section gives empty fields and the status "完结".
BookInfo ParseBookPage(std::string_view page, std::string_view title);

// The book's title and author as the information section heads them, for callers that come to
// a book by its id alone. Empty where the page lacks them.
struct BookHeading {
  std::string title;
  std::string author;
  bool operator==(const BookHeading&) const = default;
};
BookHeading ParseBookHeading(std::string_view page);

// The site's answer on one of its message pages (a book or chapter that does not exist): the
// text after the icon in the page heading. Empty on every other page.
std::string SiteMessage(std::string_view page);

// Whether a book page says that the site has changed its pages: the page came whole (it closes
// its html) yet lacks the information section, and it is none of the site's message pages.
bool BookPageLooksChanged(std::string_view page);

// The addresses of a book on the site.
struct BookAddresses {
  std::string bookPage;
  std::string recommend;
  std::string addToShelf;
  std::string txtDownload;
};
BookAddresses MakeBookAddresses(std::string_view siteBase, std::string_view bookId);

}  // namespace zorvik::reader
