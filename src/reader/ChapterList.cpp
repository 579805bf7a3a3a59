#include "reader/ChapterList.h"

#include "text/Gbk.h"
#include "text/Patterns.h"
#include "text/Text.h"

namespace zorvik::reader {

std::vector<ChapterRow> ParseChapterList(std::string_view page, std::string_view collectComment) {
  std::string block = text::TextBetween(page, text::Gbk("请向你的朋友推荐！</p>"),
                                        text::Gbk("<dt>请您记住Velto小说网的最新网址"));
  if (!collectComment.empty()) block = text::ReplaceAll(block, collectComment, "");
  static const text::Pattern row("<dd><a href=(.*?)</a></dd>");
  std::vector<ChapterRow> rows;
  for (const std::string& m : row.AllMatches(block)) {
    rows.push_back(
        {text::TextBetween(m, "title=\"", "\">"), text::TextBetween(m, "href=\"", "\" title=")});
  }
  return rows;
}

}  // namespace zorvik::reader
