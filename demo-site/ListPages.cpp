/*
 * Builds the catalogue's list, ranking, search and author pages as GBK markup. The constructor
 * orders every book by update time once and derives the nine lists and nine rankings from that
 * order. It then renders every list page and ranking page into strings that ListPage and Ranking
 * hand out by reference. Search and AuthorPage filter the same update-ordered books per request
 * and render through ResultsPage. Every page ends with the shared side column, which is built from
 * the clicks ranking, so the rankings must exist before any page is rendered.
 */
#include "ListPages.h"

#include <algorithm>

#include "Chrome.h"
#include "Http.h"
#include "text/Gbk.h"

namespace zorvik::demo {
namespace {

using text::Gbk;

struct RankingInfo {
  int id;
  const char* name;    // UTF-8
  const char* column;  // heading of the figure column, UTF-8
};

// Id 12 is the only ranking not sorted by a figure; the constructor orders it by book id instead.
constexpr RankingInfo kRankings[] = {
    {1, "点击总榜", "总点击"}, {2, "月排行榜", "月点击"}, {3, "周排行榜", "周点击"},
    {4, "总推荐榜", "总推荐"}, {5, "月推荐榜", "月推荐"}, {6, "周推荐榜", "周推荐"},
    {7, "总收藏榜", "总收藏"}, {8, "总字数榜", "总字数"}, {12, "最新入库", "总字数"},
};

// The figure a ranking sorts and shows by; ids 8, 12 and any other id fall to the word count.
long long Metric(const Book& b, int id) {
  switch (id) {
    case 1:
      return b.clicks;
    case 2:
      return b.monthClicks;
    case 3:
      return b.weekClicks;
    case 4:
      return b.recommends;
    case 5:
      return b.monthRecommends;
    case 6:
      return b.weekRecommends;
    case 7:
      return b.collections;
    default:
      return b.words;
  }
}

// An id missing from the table falls back to the clicks ranking's entry.
const RankingInfo& InfoOf(int id) {
  for (const auto& r : kRankings)
    if (r.id == id) return r;
  return kRankings[0];
}

// Links the author's name to an author-only search (SearchClass=2).
std::string AuthorSearchLink(const Book& b) {
  return "<a href=\"/Book/Search.aspx?SearchClass=2&SearchKey=" + b.author + "\">" + b.author +
         "</a>";
}

// Renders first, previous, next and last links plus the page count. Previous and next are clamped
// to the range, so on page 1 of 3 they point at pages 1 and 2, and on page 3 of 3 at pages 2 and
// 3. The address must end in "page=", since the number is appended directly.
std::string Pager(const std::string& address, int page, int last) {
  auto link = [&](int p, const char* label) {
    return "<a href=\"" + address + std::to_string(p) + "\">" + Gbk(label) + "</a> ";
  };
  std::string s = "<div class=\"pagelink\" id=\"pagelink\">";
  s += link(1, "首页");
  s += link(page > 1 ? page - 1 : 1, "上一页");
  s += link(page < last ? page + 1 : last, "下一页");
  s += link(last, "尾页");
  s += Gbk("&nbsp;当前 <font color=red><b>") + std::to_string(page) +
       Gbk("</b></font> / <font color=blue><b>") + std::to_string(last) +
       Gbk("</b></font> 页&nbsp;</div>\r\n");
  return s;
}

}  // namespace

// An empty needle matches any non-empty text. The scan advances two bytes at each byte of 0x80 or
// above, so a match can only start on a character boundary, never across the second byte of one
// character and the first byte of the next.
bool ContainsGbk(const std::string& text, const std::string& needle) {
  if (needle.empty()) return !text.empty();
  for (size_t i = 0; i + needle.size() <= text.size();) {
    if (text.compare(i, needle.size(), needle) == 0) return true;
    i += static_cast<unsigned char>(text[i]) >= 0x80 ? 2 : 1;
  }
  return false;
}

// Encodes each byte on its own, so a two-byte GBK character becomes two %XX groups.
std::string PercentEncode(const std::string& text) {
  static const char* const kHex = "0123456789ABCDEF";
  std::string out;
  for (unsigned char c : text) {
    if ((c >= '0' && c <= '9') || (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z')) {
      out += static_cast<char>(c);
    } else {
      out += '%';
      out += kHex[c >> 4];
      out += kHex[c & 15];
    }
  }
  return out;
}

ListPages::ListPages(const Catalogue& catalogue) : catalogue_(catalogue) {
  std::vector<const Book*> byUpdate;
  for (const Book& b : catalogue.Books()) byUpdate.push_back(&b);
  // Most recently updated books come first (smallest minutesAgo). The stable sort keeps catalogue
  // order among equal times, which fixes the order every list and ranking inherits.
  std::stable_sort(byUpdate.begin(), byUpdate.end(),
                   [](const Book* a, const Book* b) { return a->minutesAgo < b->minutesAgo; });

  lists_[0].name = Gbk("最近更新");
  lists_[0].address = "/Book/ShowBookList.aspx?page=";
  lists_[0].books = byUpdate;
  // Category lists take ids 1 to 7, matching the tclassid in their addresses, and keep the update
  // order.
  for (int c = 1; c <= 7; ++c) {
    lists_[c].name = Catalogue::CategoryName(c);
    lists_[c].address = "/Book/ShowBookList.aspx?tclassid=" + std::to_string(c) + "&page=";
    for (const Book* b : byUpdate)
      if (b->category == c) lists_[c].books.push_back(b);
  }
  lists_[8].name = Gbk("全本完结");
  lists_[8].address = "/Book/ShowBookOver.aspx?page=";
  for (const Book* b : byUpdate)
    if (b->completed) lists_[8].books.push_back(b);

  for (const auto& info : kRankings) {
    RankingList r{info.id, {}, {}};
    r.books = byUpdate;
    // The newest books are ordered by descending book id rather than by a figure.
    if (info.id == 12) {
      std::sort(r.books.begin(), r.books.end(),
                [](const Book* a, const Book* b) { return a->id > b->id; });
    } else {
      // The sort is stable, so books with equal figures stay in update order.
      std::stable_sort(r.books.begin(), r.books.end(), [&](const Book* a, const Book* b) {
        return Metric(*a, info.id) > Metric(*b, info.id);
      });
    }
    // Only the top kRankingSize (50) books are kept and rendered.
    if (r.books.size() > kRankingSize) r.books.resize(kRankingSize);
    rankings_.push_back(std::move(r));
  }
  // SideColumn reads rankings_[0], so it must run after the rankings are built. It must also run
  // before the pages below, which each embed side_.
  side_ = SideColumn();
  for (auto& list : lists_) BuildList(list);
  for (auto& r : rankings_) r.page = RenderRanking(r);
}

void ListPages::BuildList(List& list) {
  // The page count is rounded up, with at least one page so an empty list still has a page: 95
  // books give 4 pages, 0 books give 1.
  int last = static_cast<int>((list.books.size() + kPageSize - 1) / kPageSize);
  if (last < 1) last = 1;
  for (int p = 1; p <= last; ++p) list.pages.push_back(RenderListPage(list, p));
}

// list must be 0 to 8; it is not checked. Clamping relies on BuildList having made at least one
// page, so pages[page - 1] always exists: page 0 gives page 1, and page 999 gives the last page.
const std::string& ListPages::ListPage(int list, long long page) const {
  const auto& pages = lists_[list].pages;
  if (page < 1) page = 1;
  if (page > static_cast<long long>(pages.size())) page = static_cast<long long>(pages.size());
  return pages[page - 1];
}

const std::string& ListPages::Ranking(int id) const {
  for (const auto& r : rankings_)
    if (r.id == id) return r.page;
  return rankings_[0].page;
}

// Same fallback as Ranking: an unknown id yields the clicks ranking's books.
const std::vector<const Book*>& ListPages::RankingBooks(int id) const {
  for (const auto& r : rankings_)
    if (r.id == id) return r.books;
  return rankings_[0].books;
}

std::string ListPages::SideColumn() const {
  std::string s =
      Gbk("<div class=\"content2 fr\">\r\n<div class=\"sidebox\"><h3>本站公告</h3>"
          "<p>Velto小说网全新改版，书架与书签功能已全面开放，欢迎注册会员！</p></div>\r\n"
          "<div class=\"sidebox\"><h3>热门小说</h3><ul>\r\n");
  // Takes the first ten books of the clicks ranking, or fewer if the ranking holds fewer.
  const auto& top = rankings_[0].books;
  for (size_t i = 0; i < top.size() && i < 10; ++i) {
    s += "<li><a href=\"/Book/" + std::to_string(top[i]->id) + "/Index.aspx\" title=\"" +
         top[i]->title + "\">" + top[i]->title + "</a></li>\r\n";
  }
  s += "</ul></div>\r\n</div>\r\n";
  return s;
}

std::string ListPages::CatalogueRow(const Book& b) const {
  const std::string id = std::to_string(b.id);
  std::string s;
  s.reserve(700);
  s += "<ul class=\"listul\"><li class=\"fl tl pd8 lm\" style=\"width:48%;\"><a href=\"/Book/";
  s += id;
  s += "/Index.aspx\">";
  s += b.title;
  // Books flagged baitTitle carry an extra GBK suffix after the title, inside the link text.
  if (b.baitTitle) s += Gbk("txt下载");
  s += "</a>  &nbsp;&nbsp;  <a href=\"";
  // The latest chapter is the one numbered chapterCount.
  s += Catalogue::ChapterPath(b, b.chapterCount);
  s += "\">";
  s += catalogue_.ChapterTitle(b, b.chapterCount);
  s += "</a></li><li class=\"fl tr\" style=\"width:18%;\">";
  s += b.author;
  s += "</li><li class=\"fl tc\" style=\"width:10%;\">[<a href=\"/Book/ShowBookList.aspx?tclassid=";
  s += std::to_string(b.category);
  s += "&page=1\" class=\"c06\">";
  s += Catalogue::CategoryName(b.category);
  s += "</a>]</li><li class=\"fl tc\" style=\"width:7%;\">";
  s += Catalogue::UpdateTimeShort(b);
  s += "</li><li class=\"fr tr pd6\" style=\"width:4%;\">";
  s +=
      b.completed ? Gbk("<font color=#008000>完成</font>") : Gbk("<font color=#FF0000>连载</font>");
  s += "</li></ul>\r\n";
  return s;
}

std::string ListPages::RenderListPage(const List& list, int page) const {
  // Recomputed the same way as in BuildList, so the pager agrees with the number of rendered
  // pages.
  const int last = std::max(1, static_cast<int>((list.books.size() + kPageSize - 1) / kPageSize));
  std::string s = PageHead(list.name + Gbk(" 第") + std::to_string(page) + Gbk("页"));
  s.reserve(kPageSize * 700 + 8192);
  s += "<div class=\"content fl\">\r\n<div class=\"listtitle\"><h2>";
  s += list.name;
  s += Gbk("</h2><span>共 ") + std::to_string(list.books.size()) + Gbk(" 本小说</span></div>\r\n");
  s += Gbk(
      "<ul class=\"listhead\"><li class=\"fl tl pd8\" style=\"width:48%;\">书名 / 最新章节</li>"
      "<li class=\"fl tr\" style=\"width:18%;\">作者</li><li class=\"fl tc\" style=\"width:10%;\">"
      "分类</li><li class=\"fl tc\" style=\"width:7%;\">更新</li>"
      "<li class=\"fr tr pd6\" style=\"width:4%;\">状态</li></ul>\r\n");
  // Page p shows books (p-1)*30 up to p*30-1: page 2 shows indices 30 to 59, and the last page
  // shows whatever remains.
  size_t from = static_cast<size_t>(page - 1) * kPageSize;
  for (size_t i = from; i < list.books.size() && i < from + kPageSize; ++i)
    s += CatalogueRow(*list.books[i]);
  s += Pager(list.address, page, last);
  s += "</div>\r\n";
  s += side_;
  s += PageFoot();
  return s;
}

std::string ListPages::RankingRow(const Book& b, int rank, long long metric) const {
  const std::string id = std::to_string(b.id);
  std::string s;
  s.reserve(900);
  s += "<ul class=\"ulmul\" style=\"width:100%;border-bottom: 1px #9bc9df dashed;\" "
       "onMouseOver=\"this.style.backgroundColor='#dbedf5';\" "
       "onmouseout=\"this.style.backgroundColor=''\">\r\n";
  s += "<li class=\"fl tc pd8\" style=\"width:6%;\">" + std::to_string(rank) + "</li>\r\n";
  s += "<li class=\"fl tl pd8\" style=\"width:42%;\"><a href=\"/Book/" + id +
       "/Index.aspx\"><font color=\"#006699\">" + b.title + "</font></a></li>\r\n";
  s += "<li class=\"fl tl pd8\" style=\"width:24%;\"><a href=\"" +
       Catalogue::ChapterPath(b, b.chapterCount) + "\">" +
       catalogue_.ChapterTitle(b, b.chapterCount) + "</a></li>\r\n";
  s += "<li class=\"fl tc pd8\" style=\"width:12%;\">" + AuthorSearchLink(b) + "</li>\r\n";
  s += "<li class=\"fl tc pd8\" style=\"width:8%;\">" + Catalogue::UpdateTimeDay(b) + "</li>\r\n";
  s += "<li class=\"fr tr pd8\" style=\"width:8%;\">" + std::to_string(metric) + "</li>\r\n";
  s += "</ul>\r\n";
  return s;
}

std::string ListPages::RenderRanking(const RankingList& r) const {
  const RankingInfo& info = InfoOf(r.id);
  std::string s = PageHead(Gbk(info.name));
  s += "<div class=\"content fl\">\r\n<div class=\"ranktitle\"><h2>";
  s += Gbk(info.name);
  s += Gbk("</h2><span>每日凌晨更新</span></div>\r\n");
  s += Gbk(
      "<ul class=\"rankhead\"><li class=\"fl tc\" style=\"width:6%;\">排名</li>"
      "<li class=\"fl tl\" style=\"width:42%;\">书名</li><li class=\"fl tl\" style=\"width:24%;\">"
      "最新章节</li><li class=\"fl tc\" style=\"width:12%;\">作者</li>"
      "<li class=\"fl tc\" style=\"width:8%;\">更新</li><li class=\"fr tr\" style=\"width:8%;\">");
  s += Gbk(info.column);
  s += "</li></ul>\r\n";
  int rank = 1;
  // The newest-books ranking is shown with the figure of id 8, so it displays word counts,
  // matching its column heading.
  for (const Book* b : r.books) s += RankingRow(*b, rank++, Metric(*b, r.id == 12 ? 8 : r.id));
  s += "</div>\r\n";
  s += side_;
  s += PageFoot();
  return s;
}

std::string ListPages::SearchRow(const Book& b) const {
  const std::string id = std::to_string(b.id);
  std::string s;
  s += "<ul class=\"pd10 pd8\" style=\"border-bottom: 1px #DDD dashed;\">\r\n";
  s += "<li class=\"tl\" style=\"line-height:28px;\"><a href=\"/Book/" + id +
       "/Index.aspx\" target=\"_blank\"><b><font color=\"#006699\">" + b.title +
       "</font></b></a>&nbsp;&nbsp;<font color=\"#999999\">[" +
       Catalogue::CategoryName(b.category) + "]</font></li>\r\n";
  // Author ids in books are zero-based while /Author/ addresses are one-based, hence the +1, which
  // AuthorPage subtracts again. Only the first 16 bytes of the full update time are shown.
  s += Gbk("<li class=\"tl\">作者：<a href=\"/Author/") + std::to_string(b.authorId + 1) +
       ".aspx\">" + b.author +
       "</a> | <a href=\"/Book/ShowBookList.aspx?tclassid=" + std::to_string(b.category) +
       "&page=1\">" + Catalogue::CategoryName(b.category) + Gbk("</a> | 最新章节：<a href=\"") +
       Catalogue::ChapterPath(b, b.chapterCount) + "\" target=\"_blank\">" +
       catalogue_.ChapterTitle(b, b.chapterCount) + "</a> | " +
       Catalogue::UpdateTimeFull(b).substr(0, 16) + Gbk(" 更新</li>\r\n");
  // The intro is cut at its first "<br />"; if there is none, find returns npos and the whole
  // intro is kept.
  s += Gbk("<li class=\"tl intro\">简介：") + b.intro.substr(0, b.intro.find("<br />")) +
       "</li>\r\n";
  s += "</ul>\r\n";
  return s;
}

// Results come in update order because the scan walks list 0. An empty key finds nothing. With
// searchClass 2, only author names are matched.
std::vector<const Book*> ListPages::SearchBooks(const std::string& key, int searchClass) const {
  std::vector<const Book*> found;
  if (key.empty()) return found;
  for (const Book* b : lists_[0].books) {
    if (ContainsGbk(b->author, key) || (searchClass != 2 && ContainsGbk(b->title, key)))
      found.push_back(b);
  }
  return found;
}

std::string ListPages::ResultsPage(const std::string& heading,
                                   const std::vector<const Book*>& found,
                                   const std::string& address, long long page) const {
  std::string s = PageHead(heading);
  s += "<div class=\"content fl\">\r\n<div class=\"listtitle\"><h2>" + heading + "</h2>";
  if (found.empty()) {
    s +=
        Gbk("</div>\r\n<div "
            "class=\"nodata\">对不起，没有找到相关的小说，请换个关键字再试试。</div>\r\n");
  } else {
    // Clamping happens only when there are results, so last is at least 1 here: 45 results give 3
    // pages, and a request for page 5 shows page 3.
    const int last = static_cast<int>((found.size() + kSearchPageSize - 1) / kSearchPageSize);
    if (page < 1) page = 1;
    if (page > last) page = last;
    s += Gbk("<span>共找到 ") + std::to_string(found.size()) + Gbk(" 本小说</span></div>\r\n");
    size_t from = static_cast<size_t>(page - 1) * kSearchPageSize;
    for (size_t i = from; i < found.size() && i < from + kSearchPageSize; ++i)
      s += SearchRow(*found[i]);
    s += Pager(address, static_cast<int>(page), last);
  }
  s += "</div>\r\n";
  s += side_;
  s += PageFoot();
  return s;
}

std::string ListPages::Search(const std::string& key, int searchClass, long long page) const {
  // The key is escaped for the heading and percent-encoded for the pager address, so each pager
  // link carries the same key back.
  std::string heading = Gbk("搜索“") + EscapeHtml(key) + Gbk("”的结果");
  std::string address = "/Book/Search.aspx?SearchClass=" + std::to_string(searchClass) +
                        "&SearchKey=" + PercentEncode(key) + "&page=";
  return ResultsPage(heading, SearchBooks(key, searchClass), address, page);
}

std::string ListPages::AuthorPage(int authorId, long long page) const {
  const auto& authors = catalogue_.Authors();
  std::vector<const Book*> found;
  std::string name;
  // authorId is one-based. Outside 1 to the number of authors, the name stays empty and no books
  // match, which gives the no-results page.
  if (authorId >= 1 && authorId <= static_cast<int>(authors.size())) {
    name = authors[authorId - 1];
    for (const Book* b : lists_[0].books)
      if (b->authorId == authorId - 1) found.push_back(b);
  }
  return ResultsPage(Gbk("作者：") + name + Gbk(" 的作品"), found,
                     "/Author/" + std::to_string(authorId) + ".aspx?page=", page);
}

}  // namespace zorvik::demo
