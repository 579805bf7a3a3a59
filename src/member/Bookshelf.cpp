#include "member/Bookshelf.h"

#include <atomic>
#include <functional>

#include "member/MemberNames.h"
#include "member/MemberParsers.h"
#include "net/Fetch.h"
#include "net/Text.h"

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
void OpenSelectedBook(const app::Context& ctx) {
  ui::WindowLayer& ui = ctx.ui;
  app::Book book{SelectedCell(ui, 1), SelectedCell(ui, 2), SelectedCell(ui, 3),
                 SelectedCell(ui, 6)};
  const bool open = !book.id.empty();
  ctx.state.currentBook.Set(std::move(book));
  if (!open) return;
  ui.LoadWindow(kBookWindow);
  ui.DestroyWindow(kShelfWindow);
}

void ShowMenuForSelection(const app::Context& ctx) {
  if (!SelectedCell(ctx.ui, 0).empty()) ctx.ui.PopupMenu(kShelfWindow, ShelfMenu());
}

// Which opening of the shelf window is the current one: it changes when the window opens and
// when it closes, so a worker of a window that has gone writes nothing and says nothing.
std::atomic<int> shelfWindowOpening{0};

// Reads the shelf for the window opening it was started for.
void StartShelfLoad(const app::Context& ctx) {
  ctx.ui.StartWorker([ctx, opening = shelfWindowOpening.load()] {
    LoadBookshelf(ctx, [opening] { return opening == shelfWindowOpening.load(); });
  });
}

// Takes the selected book off the shelf on the site, then reads the shelf again. The reply
// is not read: the new shelf shows what the site did.
void RemoveSelectedBook(const app::Context& ctx) {
  const std::string url =
      net::ReplaceAll(ctx.settings.siteBase + kRemovePath, "{bookid}", SelectedCell(ctx.ui, 6));
  net::FetchPage(url);
  StartShelfLoad(ctx);
}

}  // namespace

void LoadBookshelf(const app::Context& ctx, const std::function<bool()>& windowStillOpen) {
  ui::WindowLayer& ui = ctx.ui;
  const ShelfPage page = ParseShelfPage(net::FetchPage(ctx.settings.siteBase + kShelfPath));
  if (windowStillOpen && !windowStillOpen()) return;
  ui.SetText(kShelfWindow, CountLabel(), page.countLine);
  if (page.rows.empty()) {
    // An empty shelf, a failed fetch or a lost login alike; the rows shown stay.
    ui.MessageBox(ShelfUnreadable());
    return;
  }
  ui.ClearRows(kShelfWindow, ShelfList());
  for (const ShelfRow& r : page.rows) WriteRow(ui, r);
}

void InstallBookshelf(const app::Context& ctx, const MemberHooks& hooks) {
  ui::WindowLayer& ui = ctx.ui;
  ui.On(kShelfWindow, "", EventKind::Created, [ctx, hooks](const ui::Event&) {
    ++shelfWindowOpening;
    if (hooks.stripeShelfList) hooks.stripeShelfList();
    StartShelfLoad(ctx);
  });
  ui.On(kShelfWindow, "", EventKind::WillBeDestroyed,
        [](const ui::Event&) { ++shelfWindowOpening; });
  ui.On(kShelfWindow, ShelfList(), EventKind::DoubleClicked,
        [ctx](const ui::Event&) { OpenSelectedBook(ctx); });
  // The row under the pointer becomes the selected one before the menu is asked for.
  ui.On(kShelfWindow, ShelfList(), EventKind::RightButtonPressed, [ctx](const ui::Event& e) {
    ctx.ui.SelectRowAt(kShelfWindow, ShelfList(), {e.x, e.y});
  });
  ui.On(kShelfWindow, ShelfList(), EventKind::RightButtonReleased,
        [ctx](const ui::Event&) { ShowMenuForSelection(ctx); });
  ui.On(kShelfWindow, ShelfMenu(), EventKind::MenuItem, [ctx](const ui::Event& e) {
    if (e.index == 0) RemoveSelectedBook(ctx);
  });
}

}  // namespace zorvik::member
