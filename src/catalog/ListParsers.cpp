#include "catalog/ListParsers.h"

#include "net/Gbk.h"
#include "net/Patterns.h"
#include "net/Text.h"

namespace zorvik::catalog {
namespace {

using net::Gbk;
using net::TextAfterLastBetween;
using net::TextBetween;
using net::Trim;

const net::Pattern& RankingRowPattern() {
  static const net::Pattern p(
      "<ul class=\"ulmul\" style=\"width:100%;border-bottom: 1px #9bc9df dashed;\" "
      "onMouseOver=\"this.style.backgroundColor='#dbedf5';\" "
      "onmouseout=\"this.style.backgroundColor=''\">(.*?)</ul>\r\n");
  return p;
}

const net::Pattern& CatalogRowPattern() {
  static const net::Pattern p(
      "<li class=\"fl tl pd8 lm\" style=\"width:48%;\"><a href=\"(.*?)\">(.*?)</a>  &nbsp;&nbsp;  "
      "<a href=\"(.*?)\">(.*?)</a></li><li class=\"fl tr\" style=\"width:18%;\">(.*?)</li><li "
      "class=\"fl tc\" style=\"width:10%;\">(.*?)<a href=\"(.*?)\" class=\"(.*?)\">(.*?)</a>(.*?)"
      "</li><li class=\"fl tc\" style=\"width:7%;\">(.*?)</li><li class=\"fr tr pd6\" "
      "style=\"width:4%;\"><font color=(.*?)>(.*?)</font></li>");
  return p;
}

const net::Pattern& SearchRowPattern() {
  static const net::Pattern p(
      "<ul class=\"pd10 pd8\" style=\"border-bottom: 1px #DDD dashed;\">\r\n<li class=\"tl\" "
      "style=\"line-height:28px;\">(.*?)</ul>");
  return p;
}

// The "当前 … / … 页" numbers under a list.
void ReadPageNumbers(std::string_view page, ListPage& out) {
  out.current = TextBetween(page, Gbk("当前 <font color=red><b>"), "</b></font> /");
  out.last = TextBetween(page, "/ <font color=blue><b>", Gbk("</b></font> 页"));
}

}  // namespace

ListPage ParseRankingPage(std::string_view page) {
  ListPage out;
  std::string section = TextBetween(page, Gbk("完成作品</font></a></li></ul></div>"), "content2");
  for (const std::string& match : RankingRowPattern().AllMatches(section)) {
    std::string row = TextBetween(match, "width:42%;", "</ul>", false, 2);
    ListRow r;
    r.bookId = Trim(
        TextAfterLastBetween(row, "width:42%;\"><a href=\"/Book/", "/Index.aspx\"><font color="));
    r.title = Trim(TextAfterLastBetween(row, "#006699\">", "</font></a>"));
    r.latestChapter = Trim(TextAfterLastBetween(row, ".shtml\">", "</a></li>"));
    r.author = Trim(TextAfterLastBetween(row, "SearchKey=", "\">"));
    std::string line = net::LineAt(row, net::FindLineContaining(row, Gbk("日</li>")));
    r.updateTime = Trim(TextBetween(line, "width:8%;\">", "</li>"));
    out.rows.push_back(std::move(r));
  }
  out.current = "1";
  out.last = "1";
  return out;
}

ListPage ParseCatalogPage(std::string_view page) {
  ListPage out;
  for (const std::string& row : CatalogRowPattern().AllMatches(page)) {
    ListRow r;
    r.bookId =
        Trim(TextAfterLastBetween(row, "style=\"width:48%;\"><a href=\"/Book/", "/Index.aspx\">"));
    r.title = Trim(net::ReplaceAll(TextAfterLastBetween(row, "Index.aspx\">", "</a>  &nbsp;&nbsp;"),
                                   Gbk("txt下载"), ""));
    r.latestChapter = Trim(TextAfterLastBetween(row, ".shtml\">", "</a></li><li class="));
    r.author = Trim(TextAfterLastBetween(row, "style=\"width:18%;\">", "</li><li class="));
    r.updateTime = Trim(TextAfterLastBetween(row, "style=\"width:7%;\">", "</li><li class="));
    out.rows.push_back(std::move(r));
  }
  ReadPageNumbers(page, out);
  return out;
}

ListPage ParseSearchPage(std::string_view page) {
  ListPage out;
  for (const std::string& row : SearchRowPattern().AllMatches(page)) {
    ListRow r;
    r.bookId =
        Trim(TextBetween(row, "style=\"line-height:28px;\"><a href=\"/Book/", "/Index.aspx"));
    r.title = Trim(TextBetween(row, "#006699\">", "</font></b></a>"));
    r.latestChapter = Trim(TextAfterLastBetween(row, "_blank\">", "</a> | "));
    r.author = Trim(TextBetween(row, ".aspx\">", "</a> | <a href="));
    // The update time follows the row's own latest chapter text.
    r.updateTime = Trim(TextBetween(row, r.latestChapter + "</a> | ", Gbk(" 更新</li>")));
    out.rows.push_back(std::move(r));
  }
  ReadPageNumbers(page, out);
  return out;
}

}  // namespace zorvik::catalog
