#pragma once
// The demo site's books: deterministic for a given number of books and text source. Every
// text is GBK. Chapter n (1-based) of book b has the id b * 10000 + n and the address
// "<id>.shtml" under the book's chapter folder.

#include <array>
#include <string>
#include <vector>

#include "TextSource.h"

namespace zorvik::demo {

enum class CoverKind { kJpeg, kGif, kBmp };

struct Book {
  int id = 0;
  int category = 1;  // 1..7, see Catalogue::CategoryName
  std::string title;
  std::string author;
  int authorId = 0;
  bool completed = false;
  // Catalogue rows of this book show the title with "txt下载" appended, as the site's
  // search-engine bait does; the book itself is named without it.
  bool baitTitle = false;
  int chapterCount = 0;
  long long clicks = 0, monthClicks = 0, weekClicks = 0, dayClicks = 0;
  long long recommends = 0, monthRecommends = 0, weekRecommends = 0, dayRecommends = 0;
  long long collections = 0;
  long long words = 0;
  long long minutesAgo = 0;  // last update, minutes before the site's clock
  std::string intro;         // with <br /> line breaks
  CoverKind cover = CoverKind::kJpeg;
  unsigned long long seed = 0;
};

class Catalogue {
 public:
  Catalogue(const TextSource& text, int bookCount);

  const std::vector<Book>& Books() const { return books_; }
  // nullptr when there is no such book.
  const Book* Find(int bookId) const;
  const std::vector<std::string>& Authors() const { return authors_; }

  static constexpr int kFirstBookId = 1001;
  static constexpr int kLongBookChapters = 2000;
  // The book with 2,000 chapters.
  int LongBookId() const { return kFirstBookId; }

  // "玄幻魔法" … "耽美同人" for 1..7, GBK.
  static const std::string& CategoryName(int category);

  // Chapter n (1-based) of a book.
  std::string ChapterTitle(const Book& book, int n) const;
  static long long ChapterId(const Book& book, int n) { return book.id * 10000LL + n; }
  // "/Html/Book/<group>/<id>/": the chapter folder; the list is served there.
  static std::string ChapterFolder(const Book& book);
  static std::string ChapterPath(const Book& book, int n);
  // "/Files/BookImage/<group>/<id>.jpg|.gif|.bmp".
  static std::string CoverPath(const Book& book);
  // The paragraphs of a chapter's text, without the site's watermarks.
  std::vector<std::string> ChapterParagraphs(const Book& book, int n) const;

  // Update time of a book in the site's formats: "2026-12-12 20:00:00", "12-12", "12月12日".
  static std::string UpdateTimeFull(const Book& book);
  static std::string UpdateTimeShort(const Book& book);
  static std::string UpdateTimeDay(const Book& book);

 private:
  std::string MakeTitle(Random& rng);
  std::string MakeAuthor(Random& rng);
  const std::string& Clause(Random& rng) const;

  const TextSource& text_;
  std::vector<Book> books_;
  std::vector<std::string> authors_;
};

}  // namespace zorvik::demo
