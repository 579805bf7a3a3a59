/*
 * Cuts the chapter list out of a list page between two fixed markers and reads each row's title
 * and address; ChapterListLooksChanged runs the same parse to tell a site whose markup changed
 * from a book with no chapters yet.
 */
#include "reader/ChapterList.h"

#include "text/Gbk.h"
#include "text/Patterns.h"
#include "text/Text.h"

namespace zorvik::reader {

namespace {

const std::string& ListStart() { return text::Gbk("请向你的朋友推荐！</p>"); }
const std::string& ListEnd() { return text::Gbk("<dt>请您记住Velto小说网的最新网址"); }

}  // namespace

std::vector<ChapterRow> ParseChapterList(std::string_view page, std::string_view collectComment) {
  std::string block = text::TextBetween(page, ListStart(), ListEnd());
  if (!collectComment.empty()) block = text::ReplaceAll(block, collectComment, "");
  // Static, so the pattern is built once and shared by every call.
  static const text::Pattern row("<dd><a href=(.*?)</a></dd>");
  std::vector<ChapterRow> rows;
  for (const std::string& m : row.AllMatches(block)) {
    rows.push_back(
        {text::TextBetween(m, "title=\"", "\">"), text::TextBetween(m, "href=\"", "\" title=")});
  }
  return rows;
}

bool ChapterListLooksChanged(std::string_view page, std::string_view collectComment) {
  // A page without its closing html came short, so it says nothing about the site's markup.
  if (text::Find(page, "</html>", 1, true) == -1) return false;
  if (!ParseChapterList(page, collectComment).empty()) return false;
  // Mode 2 keeps the left marker: empty only when the markers are not there.
  const std::string block = text::TextBetween(page, ListStart(), ListEnd(), false, 2);
  return block.empty() || text::Find(block, "href=", 1, true) != -1;
}

}  // namespace zorvik::reader
