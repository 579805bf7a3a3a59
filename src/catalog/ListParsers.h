#pragma once
// The site's book list pages taken apart: catalogue and latest-update pages, ranking pages and
// search result pages. Pure functions from page text (GBK) to rows; every cell trimmed.

#include <string>
#include <string_view>
#include <vector>

namespace zorvik::catalog {

struct ListRow {
  std::string title;
  std::string latestChapter;
  std::string author;
  std::string updateTime;
  std::string bookId;
  bool operator==(const ListRow&) const = default;
};

struct ListPage {
  std::vector<ListRow> rows;
  std::string current;  // the page number the site printed
  std::string last;     // the last page number the site printed
};

// A ranking page: its rows; current and last are "1".
ListPage ParseRankingPage(std::string_view page);

// A category, completed-works or latest-updates page.
ListPage ParseCatalogPage(std::string_view page);

// A search result page. Its rows are empty when the site found nothing.
ListPage ParseSearchPage(std::string_view page);

// Whether a list page says that the site has changed its pages rather than that the list is
// empty: the page came whole (it closes its html) yet holds none of the list's markers, no row
// and no page number. A page of the site's own messages (a heading with the site's icon) is no
// such page, and neither is a search that found nothing, whose notice says so.
bool CatalogPageLooksChanged(std::string_view page);
bool RankingPageLooksChanged(std::string_view page);
bool SearchPageLooksChanged(std::string_view page);

}  // namespace zorvik::catalog
