#pragma once
// The main window's catalogue: its creation, the 18 catalogue labels with their list loaders,
// paging, search, and the double click that opens a book.

#include <functional>

#include "app/Context.h"
#include "catalog/CatalogLabels.h"
#include "catalog/ListParsers.h"

namespace zorvik::catalog {

// Steps of the main window's creation that other parts of the program fill in: the skin, the
// book list's stripes and the update check (run on the start-up worker). Empty: skipped.
struct MainWindowHooks {
  std::function<void()> attachSkin;
  std::function<void()> stripeBookList;
  std::function<void()> checkForUpdate;
};

// Registers every handler of the main window's catalogue. The context must outlive the window.
void Install(const app::Context& ctx, MainWindowHooks hooks = {});

// Selects a catalogue label the way a click does: loading panel, page 1, list caption, colours,
// list address, and a worker running its loader.
void SelectLabel(const app::Context& ctx, const CatalogLabel& label);

// Worker procedures: they read the program-wide values once, fetch, parse and fill the list.
void LoadRankingPage(const app::Context& ctx);
void LoadCatalogPage(const app::Context& ctx);
void LoadSearchResults(const app::Context& ctx);

// Replaces the book list's rows with these, appended one by one.
void WriteRows(ui::WindowLayer& ui, const std::vector<ListRow>& rows);

}  // namespace zorvik::catalog
