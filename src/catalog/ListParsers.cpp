#include "catalog/ListParsers.h"

#include "text/Gbk.h"
#include "text/Patterns.h"
#include "text/Text.h"

namespace zorvik::catalog {
namespace {

using text::Gbk;
using text::TextAfterLastBetweenView;
using text::TextBetweenView;
using text::Trim;

const text::Pattern& RankingRowPattern() {
  static const text::Pattern p(
      "<ul class=\"ulmul\" style=\"width:100%;border-bottom: 1px #9bc9df dashed;\" "
      "onMouseOver=\"this.style.backgroundColor='#dbedf5';\" "
      "onmouseout=\"this.style.backgroundColor=''\">(.*?)</ul>\r\n");
  return p;
}

const text::Pattern& CatalogRowPattern() {
  static const text::Pattern p(
      "<li class=\"fl tl pd8 lm\" style=\"width:48%;\"><a href=\"(.*?)\">(.*?)</a>  &nbsp;&nbsp;  "
      "<a href=\"(.*?)\">(.*?)</a></li><li class=\"fl tr\" style=\"width:18%;\">(.*?)</li><li "
      "class=\"fl tc\" style=\"width:10%;\">(.*?)<a href=\"(.*?)\" class=\"(.*?)\">(.*?)</a>(.*?)"
      "</li><li class=\"fl tc\" style=\"width:7%;\">(.*?)</li><li class=\"fr tr pd6\" "
      "style=\"width:4%;\"><font color=(.*?)>(.*?)</font></li>");
  return p;
}

const text::Pattern& SearchRowPattern() {
  static const text::Pattern p(
      "<ul class=\"pd10 pd8\" style=\"border-bottom: 1px #DDD dashed;\">\r\n<li class=\"tl\" "
      "style=\"line-height:28px;\">(.*?)</ul>");
  return p;
}

// A field as the list shows it: trimmed, and copied out of the page only now.
std::string Field(std::string_view text) { return std::string(text::TrimView(text)); }

// The site's fixed texts in GBK, converted once.
struct Markers {
  const std::string& rankingSection = Gbk("完成作品</font></a></li></ul></div>");
  const std::string& dayEnd = Gbk("日</li>");
  const std::string& txtDownload = Gbk("txt下载");
  const std::string& updated = Gbk(" 更新</li>");
  const std::string& currentLeft = Gbk("当前 <font color=red><b>");
  const std::string& lastRight = Gbk("</b></font> 页");
  // The notice of a search that found nothing.
  const std::string& nothingFound = Gbk("没有找到相关的小说");
};

const Markers& Marks() {
  static const Markers markers;
  return markers;
}

// The "当前 … / … 页" numbers under a list, each the text between its markers where they first
// stand in the page. Both left markers hold " <font color=" (after "当前" and after "/"): the
// page is walked once for that, and each place is tried for either marker.
void ReadPageNumbers(std::string_view page, ListPage& out) {
  constexpr std::string_view kShared = " <font color=";
  const std::string_view currentLeft = Marks().currentLeft;
  constexpr std::string_view lastLeft = "/ <font color=blue><b>";
  const int currentOffset = static_cast<int>(currentLeft.find(kShared));
  const int lastOffset = static_cast<int>(lastLeft.find(kShared));
  // Whether marker stands at the 1-based position at, on a character's first byte.
  auto standsAt = [&](std::string_view marker, int at) {
    return at >= 1 && text::Find(page, marker, at, true) == at;
  };
  int current = -1, last = -1;
  for (int at = text::Find(page, kShared, 1, true); at != -1 && (current == -1 || last == -1);
       at = text::Find(page, kShared, at + 1, true)) {
    if (current == -1 && standsAt(currentLeft, at - currentOffset)) current = at - currentOffset;
    if (last == -1 && standsAt(lastLeft, at - lastOffset)) last = at - lastOffset;
  }
  // From where the left marker stands, TextBetween finds it there at once.
  std::string scratch;
  if (current != -1) {
    out.current = TextBetweenView(page.substr(static_cast<size_t>(current - 1)), currentLeft,
                                  "</b></font> /", scratch);
  }
  if (last != -1) {
    out.last = TextBetweenView(page.substr(static_cast<size_t>(last - 1)), lastLeft,
                               Marks().lastRight, scratch);
  }
}

// A page the site sent to its end: one cut off on the way, or empty, tells nothing of its
// markers.
bool IsWholePage(std::string_view page) { return text::Find(page, "</html>", 1, true) != -1; }

// One of the site's message pages: its answer follows the icon in the page heading.
bool IsMessagePage(std::string_view page) {
  std::string scratch;
  return !TextBetweenView(page, "absmiddle\" />&nbsp;", "</h1>", scratch).empty();
}

bool HasPageNumbers(const ListPage& parsed) {
  return !parsed.current.empty() || !parsed.last.empty();
}

// A whole page without any row, which is not one of the site's messages.
bool WithoutRows(std::string_view page, const ListPage& parsed) {
  return parsed.rows.empty() && IsWholePage(page) && !IsMessagePage(page);
}

}  // namespace

// Every field is taken from the row in place: one look through the row per field, and a copy
// of the field alone.

ListPage ParseRankingPage(std::string_view page) {
  ListPage out;
  std::string sectionScratch, scratch;
  const std::string_view section =
      TextBetweenView(page, Marks().rankingSection, "content2", sectionScratch);
  for (std::string_view match : RankingRowPattern().AllMatchViews(section)) {
    const std::string_view row = TextBetweenView(match, "width:42%;", "</ul>", scratch, false, 2);
    ListRow r;
    r.bookId = Field(TextAfterLastBetweenView(row, "width:42%;\"><a href=\"/Book/",
                                              "/Index.aspx\"><font color="));
    r.title = Field(TextAfterLastBetweenView(row, "#006699\">", "</font></a>"));
    r.latestChapter = Field(TextAfterLastBetweenView(row, ".shtml\">", "</a></li>"));
    r.author = Field(TextAfterLastBetweenView(row, "SearchKey=", "\">"));
    const std::string_view line = text::LineContaining(row, Marks().dayEnd);
    r.updateTime = Field(TextBetweenView(line, "width:8%;\">", "</li>", scratch));
    out.rows.push_back(std::move(r));
  }
  out.current = "1";
  out.last = "1";
  return out;
}

ListPage ParseCatalogPage(std::string_view page) {
  ListPage out;
  for (std::string_view row : CatalogRowPattern().AllMatchViews(page)) {
    ListRow r;
    r.bookId = Field(
        TextAfterLastBetweenView(row, "style=\"width:48%;\"><a href=\"/Book/", "/Index.aspx\">"));
    r.title =
        Trim(text::ReplaceAll(TextAfterLastBetweenView(row, "Index.aspx\">", "</a>  &nbsp;&nbsp;"),
                              Marks().txtDownload, ""));
    r.latestChapter = Field(TextAfterLastBetweenView(row, ".shtml\">", "</a></li><li class="));
    r.author = Field(TextAfterLastBetweenView(row, "style=\"width:18%;\">", "</li><li class="));
    r.updateTime = Field(TextAfterLastBetweenView(row, "style=\"width:7%;\">", "</li><li class="));
    out.rows.push_back(std::move(r));
  }
  ReadPageNumbers(page, out);
  return out;
}

ListPage ParseSearchPage(std::string_view page) {
  ListPage out;
  std::string scratch;
  for (std::string_view row : SearchRowPattern().AllMatchViews(page)) {
    ListRow r;
    r.bookId = Field(TextBetweenView(row, "style=\"line-height:28px;\"><a href=\"/Book/",
                                     "/Index.aspx", scratch));
    r.title = Field(TextBetweenView(row, "#006699\">", "</font></b></a>", scratch));
    r.latestChapter = Field(TextAfterLastBetweenView(row, "_blank\">", "</a> | "));
    r.author = Field(TextBetweenView(row, ".aspx\">", "</a> | <a href=", scratch));
    // The update time follows the row's own latest chapter text.
    r.updateTime =
        Field(TextBetweenView(row, r.latestChapter + "</a> | ", Marks().updated, scratch));
    out.rows.push_back(std::move(r));
  }
  ReadPageNumbers(page, out);
  return out;
}

bool CatalogPageLooksChanged(std::string_view page) {
  const ListPage parsed = ParseCatalogPage(page);
  return WithoutRows(page, parsed) && !HasPageNumbers(parsed);
}

bool RankingPageLooksChanged(std::string_view page) {
  // A ranking prints no page numbers.
  return WithoutRows(page, ParseRankingPage(page));
}

bool SearchPageLooksChanged(std::string_view page) {
  const ListPage parsed = ParseSearchPage(page);
  return WithoutRows(page, parsed) && !HasPageNumbers(parsed) &&
         text::Find(page, Marks().nothingFound) == -1;
}

}  // namespace zorvik::catalog
