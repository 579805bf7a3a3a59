#pragma once
// A book's pages: the book page with its information, the chapter list, the chapter pages,
// the TXT download page and file, and the cover picture. Rendered per request. GBK.

#include <string>

#include "Catalogue.h"
#include "Http.h"
#include "Members.h"

namespace zorvik::demo {

class BookPages {
 public:
  // collectComment: the data-collection comment put into the chapter lists (GBK; empty for
  // none).
  BookPages(const Catalogue& catalogue, const Members& members, std::string collectComment);

  // siteBase: "http://host:port" as the client reached us; the chapter-list link is absolute.
  Reply BookPage(int bookId, const std::string& siteBase) const;
  Reply ChapterList(int bookId) const;
  Reply Chapter(int bookId, long long chapterId) const;
  Reply TxtPage(int bookId) const;
  Reply TxtFile(int bookId) const;
  // extension: "jpg", "gif" or "bmp"; a book is served only in its own format.
  Reply Cover(int bookId, const std::string& extension) const;

  // The watermark paragraphs that chapter pages carry, GBK: one names the site, one holds a
  // web address, and one does both.
  static const std::string& SiteWatermark();
  static const std::string& AddressWatermark();
  static const std::string& BothWatermark();

 private:
  std::string Breadcrumb(const Book& b, const std::string& last) const;
  Reply NoSuchBook() const;

  const Catalogue& catalogue_;
  const Members& members_;
  std::string collectComment_;
};

}  // namespace zorvik::demo
