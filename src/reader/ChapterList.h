#pragma once
// The chapter list page taken apart: one row per chapter, in page order. Pure, over GBK text.

#include <string>
#include <string_view>
#include <vector>

namespace zorvik::reader {

struct ChapterRow {
  std::string title;    // column 0
  std::string address;  // column 1: relative to the list's address, and the cache file's name
  bool operator==(const ChapterRow&) const = default;
};

// The rows between the list's markers, once every copy of the site's data-collection comment
// (the setting; empty removes nothing) is gone: left in, it would merge neighbouring rows.
std::vector<ChapterRow> ParseChapterList(std::string_view page, std::string_view collectComment);

// Whether a chapter list page says that the site has changed its pages: the page came whole (it
// closes its html) and gives no row, while its markers are missing or what stands between
// them links somewhere all the same. A book without chapters yet has the markers and no link.
bool ChapterListLooksChanged(std::string_view page, std::string_view collectComment);

}  // namespace zorvik::reader
