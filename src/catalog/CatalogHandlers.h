#pragma once
// The main window's catalogue: its creation, the 18 catalogue labels with their list loaders,
// paging, search, and the double click that opens a book.

#include <cstdint>
#include <functional>
#include <string>

#include "catalog/CatalogLabels.h"
#include "catalog/ListParsers.h"
#include "core/Context.h"

namespace zorvik::catalog {

// Steps of the main window's creation that other parts of the program fill in: the skin, the
// book list's stripes and the update check (which starts its own work off the window thread
// and returns). Empty: skipped.
struct MainWindowHooks {
  std::function<void()> attachSkin;
  std::function<void()> stripeBookList;
  std::function<void()> checkForUpdate;
};

// Registers every handler of the main window's catalogue. The context must outlive the window.
void Install(const core::Context& ctx, MainWindowHooks hooks = {});

// Selects a catalogue label the way a click does: loading panel, page 1, list caption, colours,
// list address, and a worker running its loader.
void SelectLabel(const core::Context& ctx, const CatalogLabel& label);

// What a list load reads: a catalogue page (categories, completed works, latest updates,
// newest books), a ranking, or search results.
enum class ListKind { Catalog, Ranking, Search };

// One list load (a label click, a paging move, a search): the number it took when it began,
// the caption it put over the list and the address of the page it asks for, complete with
// the page number, fixed when it began.
struct ListLoad {
  std::uint64_t number = 0;
  std::string caption;
  std::string address;
  ListKind kind = ListKind::Catalog;
};

// The longest search key the site is asked for, in characters.
inline constexpr int kMaxSearchKeyCharacters = 100;

}  // namespace zorvik::catalog
