#include "reader/BookInfo.h"

#include "text/Gbk.h"
#include "text/Text.h"

namespace zorvik::reader {
namespace {

using text::Gbk;

// The text between the markers, neither kept.
std::string Between(std::string_view text, std::string_view left, std::string_view right) {
  return text::TextBetween(text, left, right);
}

// The markers the information section runs between.
const std::string& SectionStart() { return Gbk("IE收藏本书</a>&nbsp;</li></ul></div>"); }
const std::string& SectionEnd() { return Gbk("<!--简介结束-->"); }

}  // namespace

BookInfo ParseBookPage(std::string_view page, std::string_view title) {
  // The information section runs from the favourites link to the end of the introduction,
  // whose end marker stays so that the introduction can still be cut out of it.
  const std::string s = text::TextBetween(page, SectionStart(), SectionEnd(), false, 3);
  BookInfo i;
  i.coverAddress = Between(s, "<div class=\"bookimg fl\"><img class=\"img\" src=\"",
                           std::string("\" alt=\"").append(title));
  i.reads = Between(s, Gbk("总点击数</li><li class=\"li12\">&nbsp;"),
                    Gbk("</li><li class=\"li11\">本周点击"));
  i.recommends = Between(s, Gbk("总推荐数</li><li class=\"li12\">&nbsp;"),
                         Gbk("</li><li class=\"li11 li13\">本日推荐"));
  i.collections = Between(s, Gbk("总收藏数</li><li class=\"li12\">&nbsp;"),
                          Gbk("</li><li class=\"li11\">本日点击"));
  i.words = Between(s, Gbk("完成字数</li><li class=\"li12\">&nbsp;"),
                    Gbk("</li><li class=\"li11\">总收藏数"));
  // A serialised book's section carries the "booktext fl" block; a match at the very first
  // byte counts as absent.
  i.status = text::Find(s, "booktext fl") > 1 ? Gbk("连载中") : Gbk("完结");
  i.introduction = Between(s, Gbk("<!--简介开始-->"), Gbk("<!--简介结束-->"));
  i.updateTime = Between(s, Gbk("更新时间:"), "</font></a></font></li></ul>");
  const std::string latest = Between(s, Gbk("[最新章节更新]&nbsp;&nbsp;"), Gbk("更新时间:"));
  i.latestChapter = Between(latest, "#ff0000\">", "&nbsp;&nbsp;");
  i.chapterListUrl = Between(Between(s, "lii\"><img src=", Gbk("点击阅读</font>")), "<a href=\"",
                             "\"><font color=");
  return i;
}

BookHeading ParseBookHeading(std::string_view page) {
  const std::string data = Between(page, "<div class=\"bookdata fl\">", "</span>");
  return {text::Trim(Between(data, "<h2>", "</h2>")),
          text::Trim(Between(Between(data, Gbk("作者："), "</a>") + "</a>", "\">", "</a>"))};
}

std::string SiteMessage(std::string_view page) {
  return text::Trim(Between(page, "absmiddle\" />&nbsp;", "</h1>"));
}

bool BookPageLooksChanged(std::string_view page) {
  // Mode 2 keeps the left marker: the text is empty only when the section is not there.
  return text::Find(page, "</html>", 1, true) != -1 &&
         text::TextBetween(page, SectionStart(), SectionEnd(), false, 2).empty() &&
         SiteMessage(page).empty();
}

BookAddresses MakeBookAddresses(std::string_view siteBase, std::string_view bookId) {
  const std::string base(siteBase), id(bookId);
  return {base + "/Book/" + id + "/Index.aspx", base + "/User/BR" + id + ".aspx",
          base + "/User/BS" + id + ".aspx", base + "/Book/" + id + "/txt.aspx"};
}

}  // namespace zorvik::reader
