/*
 * Builds the demo catalogue once, from a fixed seed and the text source. Every chapter title,
 * chapter text, path and update time is then derived on demand from the book's stored seed and the
 * chapter number, so nothing per chapter is kept. The constructor draws authors first and then
 * books, all from one generator, so the order of its draws fixes every book. Chapter methods seed
 * a fresh generator on each call and give the same result every time. Texts are cut from GBK
 * clauses at two bytes per character.
 */
#include "Catalogue.h"

#include <cstdio>
#include <set>

#include "text/Gbk.h"

namespace zorvik::demo {
namespace {

using text::Gbk;

// The site's clock stands still at 2026-12-12 20:00, so pages never change between runs.
constexpr long long kClockDays = 20799;  // days from 1970-01-01 to 2026-12-12
// The clock in minutes since the epoch: the day count times 1440, plus 20 hours of 60 minutes.
// UpdatedAt subtracts a book's minutesAgo from it, so a book with minutesAgo 3 reads 19:57 on the
// clock's day.
constexpr long long kClockMinute = kClockDays * 1440 + 20 * 60;

struct Civil {
  int year, month, day, hour, minute;
};

// Howard Hinnant's days-to-civil conversion.
Civil CivilFromMinutes(long long minutes) {
  // The split expects a non-negative count, since % on a negative count gives a negative minute of
  // the day.
  long long z = minutes / 1440;
  int minuteOfDay = static_cast<int>(minutes % 1440);
  // Shifts the day count to a calendar whose years start in March, so the leap day falls at the
  // end of a year. era is a 400-year cycle of 146097 days and doe is the day within it.
  z += 719468;
  const long long era = (z >= 0 ? z : z - 146096) / 146097;
  const unsigned doe = static_cast<unsigned>(z - era * 146097);
  const unsigned yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
  const long long y = static_cast<long long>(yoe) + era * 400;
  const unsigned doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
  const unsigned mp = (5 * doy + 2) / 153;
  const unsigned d = doy - (153 * mp + 2) / 5 + 1;
  // mp counts months from March, so 10 and 11 become January and February, which belong to the
  // next civil year; hence y + (m <= 2).
  const unsigned m = mp < 10 ? mp + 3 : mp - 9;
  return {static_cast<int>(y + (m <= 2)), static_cast<int>(m), static_cast<int>(d),
          minuteOfDay / 60, minuteOfDay % 60};
}

Civil UpdatedAt(const Book& book) { return CivilFromMinutes(kClockMinute - book.minutesAgo); }

// 1..9999 in Chinese numerals, as chapter headings write them.
std::string ChineseNumber(int n) {
  // Walks the digits from the highest place down. Each non-zero digit gets its digit and unit, and
  // a run of zeros between non-zero digits gets a single 零; trailing zeros write nothing. Example
  // 2013: 二千, the zero hundreds wait, then 零一十, then 三, giving 二千零一十三; 105 gives 一百零五.
  static const char* const kDigits[] = {"零", "一", "二", "三", "四", "五", "六", "七", "八", "九"};
  static const char* const kUnits[] = {"", "十", "百", "千"};
  if (n == 0) return kDigits[0];
  std::string out;
  int digits[4] = {n % 10, n / 10 % 10, n / 100 % 10, n / 1000 % 10};
  int top = n >= 1000 ? 3 : n >= 100 ? 2 : n >= 10 ? 1 : 0;
  bool pendingZero = false;
  for (int pos = top; pos >= 0; --pos) {
    int d = digits[pos];
    if (d == 0) {
      pendingZero = true;
      continue;
    }
    // A zero is written only when digits have already been written, and only once for a run, so
    // 1005 gives 一千零五.
    if (pendingZero && !out.empty()) out += kDigits[0];
    pendingZero = false;
    // "十一", not "一十一", at the head of a number below twenty.
    if (!(pos == 1 && d == 1 && pos == top)) out += kDigits[d];
    // The unit follows every non-zero digit. For 10 the head 一 is dropped, leaving 十, while 110
    // keeps it inside as 一百一十.
    out += kUnits[pos];
  }
  return out;
}

// Takes count two-byte characters from a GBK clause, starting at character from. A run that would
// pass the end is moved back to end at the last character, or to the start when the clause is
// shorter than count. Example: a 10-character clause with from 8 and count 4 gives characters 6 to
// 9.
std::string Chars(const std::string& clause, int from, int count) {
  int have = static_cast<int>(clause.size() / 2);
  if (from + count > have) from = have > count ? have - count : 0;
  return clause.substr(2 * from, 2 * count);
}

}  // namespace

// Categories outside 1..7 fall back to the first name instead of indexing past the table.
const std::string& Catalogue::CategoryName(int category) {
  static const char* const kNames[] = {"玄幻魔法", "武侠仙侠", "都市言情", "历史军事",
                                       "网游竞技", "灵异科幻", "耽美同人"};
  if (category < 1 || category > 7) category = 1;
  return Gbk(kNames[category - 1]);
}

// Picks a clause by the generator's next value modulo the clause count; each call advances rng, so
// the callers' order of draws matters.
const std::string& Catalogue::Clause(Random& rng) const {
  const auto& c = text_.Clauses();
  return c[rng.Next() % c.size()];
}

// A draw of 0..19 picks the shape. 7 in 20 give four characters, 4 in 20 two characters and a
// suffix, 3 in 20 three characters, and 2 in 20 two characters. 2 in 20 give a whole clause, 之 and
// two characters of a second clause, and 2 in 20 a whole clause and a suffix.
std::string Catalogue::MakeTitle(Random& rng) {
  static const char* const kSuffixes[] = {"传", "记", "录", "志", "诀", "歌", "行",
                                          "谣", "梦", "劫", "缘", "纪", "谱", "策"};
  const std::string& c = Clause(rng);
  int have = static_cast<int>(c.size() / 2);
  int style = rng.Between(0, 19);
  if (style < 7) return Chars(c, rng.Between(0, have - 4 > 0 ? have - 4 : 0), 4);
  if (style < 11) return Chars(c, rng.Between(0, have - 2), 2) + Gbk(kSuffixes[rng.Next() % 14]);
  if (style < 14) return Chars(c, rng.Between(0, have - 3 > 0 ? have - 3 : 0), 3);
  if (style < 16) return Chars(c, rng.Between(0, have - 2), 2);
  if (style < 18) return c + Gbk("之") + Chars(Clause(rng), 0, 2);
  return c + Gbk(kSuffixes[rng.Next() % 14]);
}

// One draw in three gives a pen name: two characters and a suffix, where the first suffix is
// empty. Otherwise the name is a surname followed by one or two characters of a clause.
std::string Catalogue::MakeAuthor(Random& rng) {
  static const char* const kSurnames[] = {"李", "王", "张", "刘", "陈", "杨", "赵", "黄",
                                          "周", "吴", "徐", "孙", "胡", "朱", "高", "林",
                                          "何", "郭", "马", "罗", "唐", "萧", "叶", "苏"};
  static const char* const kPenSuffixes[] = {"", "居士", "散人", "公子", "书生", "老人"};
  const std::string& c = Clause(rng);
  int have = static_cast<int>(c.size() / 2);
  if (rng.Between(0, 2) == 0) {
    return Chars(c, rng.Between(0, have - 2), 2) + Gbk(kPenSuffixes[rng.Next() % 6]);
  }
  return Gbk(kSurnames[rng.Next() % 24]) + Chars(c, rng.Between(0, have - 2), rng.Between(1, 2));
}

// The fixed seed makes the catalogue identical on every run for the same text source and book
// count.
Catalogue::Catalogue(const TextSource& text, int bookCount) : text_(text) {
  Random rng(0x5A0B1C2D3E4FULL);
  // At least 20 authors, otherwise one per five books: 300 books give 60. Names are drawn until
  // that many distinct ones exist, and duplicates are discarded.
  const int authorCount = bookCount / 5 > 20 ? bookCount / 5 : 20;
  std::set<std::string> names;
  while (static_cast<int>(authors_.size()) < authorCount) {
    std::string a = MakeAuthor(rng);
    if (names.insert(a).second) authors_.push_back(a);
  }
  std::set<std::string> titles;
  for (int i = 0; i < bookCount; ++i) {
    Book b;
    b.id = kFirstBookId + i;
    b.seed = rng.Next();
    std::string t;
    // Up to 100 fresh draws look for an unused title; if all collide, 续 is appended until the
    // title is new.
    for (int tries = 0; tries < 100 && (t.empty() || titles.count(t)); ++tries) t = MakeTitle(rng);
    while (titles.count(t)) t += Gbk("续");
    titles.insert(t);
    b.title = t;
    b.authorId = static_cast<int>(rng.Next() % authors_.size());
    b.author = authors_[b.authorId];
    b.category = rng.Between(1, 7);
    b.completed = rng.Between(0, 9) < 3;
    // Every 23rd book from index 5 (ids 1006, 1029, …) carries the bait title, and covers cycle
    // through JPEG, GIF and BMP by index.
    b.baitTitle = i % 23 == 5;
    b.cover = static_cast<CoverKind>(i % 3);
    // The first book (id 1001) is the long book: 2,000 chapters, still running, updated 3 minutes
    // before the clock. Its 5,000,000 extra clicks put its total above any other book's maximum of
    // 2,000,000.
    if (i == 0) {
      b.chapterCount = kLongBookChapters;
      b.completed = false;
      b.minutesAgo = 3;
    } else {
      // Finished books get 60..600 chapters and running ones 3..400; updates lie up to 500 days
      // back.
      b.chapterCount = b.completed ? rng.Between(60, 600) : rng.Between(3, 400);
      b.minutesAgo = rng.Between(5, 60 * 24 * 500);
    }
    b.words = static_cast<long long>(b.chapterCount) * rng.Between(2200, 4200);
    b.clicks = rng.Between(1000, 2000000) + (i == 0 ? 5000000 : 0);
    // Each shorter period divides the longer one by a random factor. Clicks of 400,000 over 20
    // give a month of 20,000, over 4 a week of 5,000, and over 5 a day of 1,000. Recommendations
    // follow the same cascade, starting from clicks.
    b.monthClicks = b.clicks / rng.Between(8, 40);
    b.weekClicks = b.monthClicks / rng.Between(3, 6);
    b.dayClicks = b.weekClicks / rng.Between(5, 9);
    b.recommends = b.clicks / rng.Between(20, 200);
    b.monthRecommends = b.recommends / rng.Between(6, 30);
    b.weekRecommends = b.monthRecommends / rng.Between(3, 6);
    b.dayRecommends = b.weekRecommends / rng.Between(5, 9);
    b.collections = b.clicks / rng.Between(10, 80);
    const auto& lines = text_.Lines();
    // The intro has 2..4 paragraphs of two consecutive text lines each, starting at a random line
    // and wrapping past the last. Each paragraph is indented by four spaces, and paragraphs are
    // joined by <br />.
    size_t start = rng.Next() % lines.size();
    int paragraphs = rng.Between(2, 4);
    for (int p = 0; p < paragraphs; ++p) {
      if (p) b.intro += "<br />\r\n";
      b.intro += "&nbsp;&nbsp;&nbsp;&nbsp;";
      for (int k = 0; k < 2; ++k) b.intro += lines[(start + 2 * p + k) % lines.size()];
    }
    books_.push_back(std::move(b));
  }
}

// Ids run contiguously from kFirstBookId, so the index is the id minus that; ids outside the range
// give nullptr.
const Book* Catalogue::Find(int bookId) const {
  int i = bookId - kFirstBookId;
  if (i < 0 || i >= static_cast<int>(books_.size())) return nullptr;
  return &books_[i];
}

std::string Catalogue::ChapterTitle(const Book& book, int n) const {
  // A generator seeded from the book's seed and n gives the same title on every call, so titles
  // are never stored. The title length is 2..4 characters, capped at the clause's length.
  Random rng(book.seed * 31 + static_cast<unsigned long long>(n));
  const std::string& c = Clause(rng);
  int have = static_cast<int>(c.size() / 2);
  int len = rng.Between(2, have < 4 ? have : 4);
  return Gbk("第") + text::Utf8ToGbk(ChineseNumber(n)) + Gbk("章 ") +
         Chars(c, rng.Between(0, have - len), len);
}

// Books are grouped by id / 1000: book 1001 lives in /Html/Book/1/1001/.
std::string Catalogue::ChapterFolder(const Book& book) {
  return "/Html/Book/" + std::to_string(book.id / 1000) + "/" + std::to_string(book.id) + "/";
}

// Chapter 5 of book 1001 is 10010005.shtml in that folder.
std::string Catalogue::ChapterPath(const Book& book, int n) {
  return ChapterFolder(book) + std::to_string(ChapterId(book, n)) + ".shtml";
}

std::string Catalogue::CoverPath(const Book& book) {
  // Indexed by CoverKind's order, which must stay JPEG, GIF, BMP to match.
  static const char* const kExt[] = {".jpg", ".gif", ".bmp"};
  return "/Files/BookImage/" + std::to_string(book.id / 1000) + "/" + std::to_string(book.id) +
         kExt[static_cast<int>(book.cover)];
}

std::vector<std::string> Catalogue::ChapterParagraphs(const Book& book, int n) const {
  // A seed formula different from ChapterTitle's keeps the text's draws apart from the title's for
  // the same chapter. Each of the 14..30 paragraphs joins 1..3 lines read on from one cursor that
  // wraps around the text.
  Random rng(book.seed * 131 + static_cast<unsigned long long>(n) * 7 + 1);
  const auto& lines = text_.Lines();
  int count = rng.Between(14, 30);
  std::vector<std::string> out;
  size_t at = rng.Next() % lines.size();
  for (int p = 0; p < count; ++p) {
    std::string para;
    int joined = rng.Between(1, 3);
    for (int k = 0; k < joined; ++k) para += lines[at++ % lines.size()];
    out.push_back(std::move(para));
  }
  return out;
}

std::string Catalogue::UpdateTimeFull(const Book& book) {
  Civil c = UpdatedAt(book);
  char buf[32];
  // The seconds are always 00, since the clock counts whole minutes.
  std::snprintf(buf, sizeof buf, "%04d-%02d-%02d %02d:%02d:00", c.year, c.month, c.day, c.hour,
                c.minute);
  return buf;
}

std::string Catalogue::UpdateTimeShort(const Book& book) {
  Civil c = UpdatedAt(book);
  char buf[16];
  std::snprintf(buf, sizeof buf, "%02d-%02d", c.month, c.day);
  return buf;
}

std::string Catalogue::UpdateTimeDay(const Book& book) {
  Civil c = UpdatedAt(book);
  // Month and day without leading zeros, such as 12月12日 or 3月5日.
  return std::to_string(c.month) + Gbk("月") + std::to_string(c.day) + Gbk("日");
}

}  // namespace zorvik::demo
