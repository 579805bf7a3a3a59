#pragma once
// The lists zorvik-cli reads by name: the reader's catalogue labels, each by its caption as the
// main window shows it (UTF-8 here) or by an ASCII alias for typing without Chinese input.

#include <string>
#include <string_view>
#include <vector>

#include "catalog/CatalogLabels.h"

namespace zorvik::cli {

struct ListName {
  const catalog::CatalogLabel* label;
  std::string name;  // the caption, UTF-8
  std::string alias;
};

// Every catalogue label, in the reader's order.
const std::vector<ListName>& ListNames();

// The list with this name or alias (alias in any letter case); nullptr for none.
const ListName* FindList(std::string_view nameOrAlias);

}  // namespace zorvik::cli
