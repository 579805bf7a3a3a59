#pragma once
// The 18 catalogue labels of the main window and the list each of them names.

#include <string>
#include <vector>

namespace zorvik::catalog {

enum class Loader { Catalog, Ranking };

struct CatalogLabel {
  std::string control;  // the label's name, GBK
  std::string caption;  // its text, which also captions the list, GBK
  std::string path;     // the list's address under the site's base
  Loader loader;
};

// In the order of the two panels: categories and completed works, then lists and rankings.
const std::vector<CatalogLabel>& CatalogLabels();

// The label of the latest updates, which the program starts on.
const CatalogLabel& LatestUpdatesLabel();

}  // namespace zorvik::catalog
