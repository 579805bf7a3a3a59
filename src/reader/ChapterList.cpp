#include "reader/ChapterList.h"

#include "net/Gbk.h"
#include "net/Patterns.h"
#include "net/Text.h"

namespace zorvik::reader {

std::vector<ChapterRow> ParseChapterList(std::string_view page, std::string_view collectComment) {
  std::string block = net::TextBetween(page, net::Gbk("请向你的朋友推荐！</p>"),
                                       net::Gbk("<dt>请您记住Velto小说网的最新网址"));
  if (!collectComment.empty()) block = net::ReplaceAll(block, collectComment, "");
  static const net::Pattern row("<dd><a href=(.*?)</a></dd>");
  std::vector<ChapterRow> rows;
  for (const std::string& m : row.AllMatches(block)) {
    rows.push_back(
        {net::TextBetween(m, "title=\"", "\">"), net::TextBetween(m, "href=\"", "\" title=")});
  }
  return rows;
}

}  // namespace zorvik::reader
