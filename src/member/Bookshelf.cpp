#include "member/Bookshelf.h"

#include <cstdint>
#include <memory>

#include "member/MemberNames.h"
#include "member/MemberParsers.h"
#include "net/Fetch.h"
#include "text/Text.h"
#include "ui/Job.h"

namespace zorvik::member {
namespace {

using namespace names;
using ui::EventKind;

std::string SelectedCell(ui::WindowLayer& ui, int column) {
  return ui.Cell(kShelfWindow, ShelfList(), ui.Selection(kShelfWindow, ShelfList()), column);
}

// Cells go in the list's order 0, 1, 2, 3, 4, then the hidden id (6), then the bookmark (5).
void WriteRow(ui::WindowLayer& ui, const ShelfRow& r) {
  const int i = ui.AppendRow(kShelfWindow, ShelfList());
  const std::pair<int, const std::string*> cells[] = {
      {0, &r.number},     {1, &r.title},  {2, &r.latestChapter}, {3, &r.author},
      {4, &r.updateTime}, {6, &r.bookId}, {5, &r.bookmark}};
  for (const auto& [column, text] : cells) ui.SetCell(kShelfWindow, ShelfList(), i, column, *text);
}

// The book of the row goes into CurrentBook; a book with an id opens and the shelf closes.
void OpenSelectedBook(const core::Context& ctx) {
  ui::WindowLayer& ui = ctx.ui;
  core::Book book{SelectedCell(ui, 1), SelectedCell(ui, 2), SelectedCell(ui, 3),
                  SelectedCell(ui, 6)};
  const bool open = !book.id.empty();
  ctx.state.currentBook = std::move(book);
  if (!open) return;
  ui.LoadWindow(kBookWindow);
  ui.DestroyWindow(kShelfWindow);
}

void ShowMenuForSelection(const core::Context& ctx) {
  if (!SelectedCell(ctx.ui, 0).empty()) ctx.ui.PopupMenu(kShelfWindow, ShelfMenu());
}

// The shelf window's loads. Each opening of the window, and its closing, changes the opening
// number; each load takes the next load number. A load's result is applied only while its
// window is open and no newer load has begun.
struct ShelfLoads {
  std::uint64_t opening = 0;
  std::uint64_t newest = 0;
};

// The shelf's result on the window thread.
void ApplyShelf(const core::Context& ctx, const ShelfPage& page) {
  ui::WindowLayer& ui = ctx.ui;
  ui.SetText(kShelfWindow, CountLabel(), page.countLine);
  if (page.rows.empty()) {
    // An empty shelf, a failed fetch or a lost login alike; the rows shown stay. The box
    // blocks no window.
    ui.ShowMessage(ShelfUnreadable());
    return;
  }
  ui.ClearRows(kShelfWindow, ShelfList());
  for (const ShelfRow& r : page.rows) WriteRow(ui, r);
}

// Reads the shelf off the window thread, after the request that changes it (if any).
void LoadShelf(const core::Context& ctx, const std::shared_ptr<ShelfLoads>& loads,
               std::string changeFirst = {}) {
  const std::uint64_t opening = loads->opening, load = ++loads->newest;
  ui::RunJob(
      ctx.ui,
      [shelf = ctx.settings.siteBase + kShelfPath, changeFirst = std::move(changeFirst)] {
        // The removal's reply is not read: the new shelf shows what the site did.
        if (!changeFirst.empty()) net::FetchPage(changeFirst);
        return ParseShelfPage(net::FetchPage(shelf));
      },
      [ctx, loads, opening, load](const ShelfPage& page) {
        if (opening != loads->opening || load != loads->newest) return;
        ApplyShelf(ctx, page);
      });
}

// Takes the selected book off the shelf on the site, then reads the shelf again.
void RemoveSelectedBook(const core::Context& ctx, const std::shared_ptr<ShelfLoads>& loads) {
  LoadShelf(
      ctx, loads,
      text::ReplaceAll(ctx.settings.siteBase + kRemovePath, "{bookid}", SelectedCell(ctx.ui, 6)));
}

}  // namespace

void InstallBookshelf(const core::Context& ctx, const MemberHooks& hooks) {
  ui::WindowLayer& ui = ctx.ui;
  auto loads = std::make_shared<ShelfLoads>();
  ui.On(kShelfWindow, "", EventKind::Created, [ctx, hooks, loads](const ui::Event&) {
    ++loads->opening;
    if (hooks.stripeShelfList) hooks.stripeShelfList();
    LoadShelf(ctx, loads);
  });
  ui.On(kShelfWindow, "", EventKind::WillBeDestroyed,
        [loads](const ui::Event&) { ++loads->opening; });
  ui.On(kShelfWindow, ShelfList(), EventKind::DoubleClicked,
        [ctx](const ui::Event&) { OpenSelectedBook(ctx); });
  // The row under the pointer becomes the selected one before the menu is asked for.
  ui.On(kShelfWindow, ShelfList(), EventKind::RightButtonPressed, [ctx](const ui::Event& e) {
    ctx.ui.SelectRowAt(kShelfWindow, ShelfList(), {e.x, e.y});
  });
  ui.On(kShelfWindow, ShelfList(), EventKind::RightButtonReleased,
        [ctx](const ui::Event&) { ShowMenuForSelection(ctx); });
  ui.On(kShelfWindow, ShelfMenu(), EventKind::MenuItem, [ctx, loads](const ui::Event& e) {
    if (e.index == 0) RemoveSelectedBook(ctx, loads);
  });
}

}  // namespace zorvik::member
