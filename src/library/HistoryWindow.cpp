#include "library/HistoryWindow.h"

#include <array>
#include <ctime>
#include <memory>
#include <utility>

#include "text/Gbk.h"
#include "ui/ControlNames.h"
#include "ui/Job.h"

namespace zorvik::library {
namespace {

using ui::EventKind;

const std::string kMainWindow = ui::names::main::kWindow;
const std::string kHistoryWindow = ui::names::history::kWindow;

const std::string& HistoryLabel() { return text::Gbk(ui::names::main::kHistoryLabel); }
const std::string& HistoryList() { return text::Gbk(ui::names::history::kHistoryList); }
const std::string& CountLabel() { return text::Gbk(ui::names::history::kCountLabel); }
const std::string& HistoryMenu() { return text::Gbk(ui::names::history::kMenu); }

// The list's columns; the book's id is kept in the hidden last one.
enum Column { kTitle, kAuthor, kChapter, kReadTime, kBookId, kColumns };
using ListRow = std::array<std::string, kColumns>;

// The item of the list's menu.
constexpr int kForgetItem = 0;

// Each opening of the window, and its closing, changes the opening number: what a job of an
// earlier opening brings back is applied to nothing.
struct Openings {
  std::uint64_t opening = 0;
};

std::string CountLine(int books) {
  return text::Gbk("共 ") + std::to_string(books) + text::Gbk(" 本");
}

std::string SelectedCell(ui::WindowLayer& ui, int column) {
  return ui.Cell(kHistoryWindow, HistoryList(), ui.Selection(kHistoryWindow, HistoryList()),
                 column);
}

// The history in the list's cells, read off the window thread (the time zone may be read from
// the disk too).
std::vector<ListRow> ReadHistory(const std::function<std::vector<HistoryRow>()>& history) {
  std::vector<ListRow> rows;
  if (!history) return rows;
  for (HistoryRow& r : history()) {
    rows.push_back({std::move(r.title), std::move(r.author), std::move(r.chapterTitle),
                    FormatReadTime(r.readAt), std::move(r.bookId)});
  }
  return rows;
}

// Replaces the list's rows and counts them.
void ShowRows(ui::WindowLayer& ui, const std::vector<ListRow>& rows) {
  ui.ClearRows(kHistoryWindow, HistoryList());
  for (const ListRow& cells : rows) {
    const int row = ui.AppendRow(kHistoryWindow, HistoryList());
    for (int column = 0; column < kColumns; ++column)
      ui.SetCell(kHistoryWindow, HistoryList(), row, column, cells[column]);
  }
  ui.SetText(kHistoryWindow, CountLabel(), CountLine(static_cast<int>(rows.size())));
}

// The rows the list shows, but the book's. The layer has no removal of one row: the list is
// written again without it.
void RemoveBookRow(ui::WindowLayer& ui, const std::string& bookId) {
  std::vector<ListRow> kept;
  const int count = ui.RowCount(kHistoryWindow, HistoryList());
  for (int row = 0; row < count; ++row) {
    ListRow cells;
    for (int column = 0; column < kColumns; ++column)
      cells[column] = ui.Cell(kHistoryWindow, HistoryList(), row, column);
    if (cells[kBookId] != bookId) kept.push_back(std::move(cells));
  }
  ShowRows(ui, kept);
}

void LoadHistory(const core::Context& ctx, const HistoryHooks& hooks,
                 const std::shared_ptr<Openings>& openings) {
  ui::RunJob(
      ctx.ui, [history = hooks.history] { return ReadHistory(history); },
      [ui = &ctx.ui, openings, opening = openings->opening](const std::vector<ListRow>& rows) {
        if (opening == openings->opening) ShowRows(*ui, rows);
      });
}

// The book of the row becomes the current book and opens; the history closes, as what it shows
// is about to change.
void OpenSelectedBook(const core::Context& ctx, const HistoryHooks& hooks) {
  ui::WindowLayer& ui = ctx.ui;
  core::Book book{SelectedCell(ui, kTitle), "", SelectedCell(ui, kAuthor),
                  SelectedCell(ui, kBookId)};
  if (book.id.empty()) return;
  ctx.state.currentBook = book;
  if (hooks.openBook) hooks.openBook(book);
  ui.DestroyWindow(kHistoryWindow);
}

void ForgetSelectedBook(const core::Context& ctx, const HistoryHooks& hooks,
                        const std::shared_ptr<Openings>& openings) {
  std::string bookId = SelectedCell(ctx.ui, kBookId);
  if (bookId.empty()) return;
  ui::RunJob(
      ctx.ui, [forget = hooks.forget, bookId] { return forget ? forget(bookId) : false; },
      [ui = &ctx.ui, openings, opening = openings->opening, bookId](bool forgotten) {
        if (opening != openings->opening) return;
        if (forgotten)
          RemoveBookRow(*ui, bookId);
        else
          ui->ShowMessage(text::Gbk("删除失败!"));
      });
}

}  // namespace

std::string FormatReadTime(std::int64_t secondsSince1970) {
  const std::time_t t = static_cast<std::time_t>(secondsSince1970);
  std::tm local{};
  if (!::localtime_r(&t, &local)) return {};
  char text[32];
  const std::size_t n = std::strftime(text, sizeof text, "%Y-%m-%d %H:%M", &local);
  return std::string(text, n);
}

void Install(const core::Context& ctx, HistoryHooks hooks) {
  ui::WindowLayer& ui = ctx.ui;
  auto openings = std::make_shared<Openings>();
  ui.On(kMainWindow, HistoryLabel(), EventKind::LeftButtonReleased,
        [&ui](const ui::Event&) { ui.LoadWindow(kHistoryWindow); });
  ui.On(kHistoryWindow, "", EventKind::Created, [ctx, hooks, openings](const ui::Event&) {
    ++openings->opening;
    if (hooks.stripeHistoryList) hooks.stripeHistoryList();
    LoadHistory(ctx, hooks, openings);
  });
  ui.On(kHistoryWindow, "", EventKind::WillBeDestroyed,
        [openings](const ui::Event&) { ++openings->opening; });
  ui.On(kHistoryWindow, HistoryList(), EventKind::DoubleClicked,
        [ctx, hooks](const ui::Event&) { OpenSelectedBook(ctx, hooks); });
  // The row under the pointer becomes the selected one before the menu is asked for.
  ui.On(kHistoryWindow, HistoryList(), EventKind::RightButtonPressed, [&ui](const ui::Event& e) {
    ui.SelectRowAt(kHistoryWindow, HistoryList(), {e.x, e.y});
  });
  ui.On(kHistoryWindow, HistoryList(), EventKind::RightButtonReleased, [&ui](const ui::Event&) {
    if (!SelectedCell(ui, kBookId).empty()) ui.PopupMenu(kHistoryWindow, HistoryMenu());
  });
  ui.On(kHistoryWindow, HistoryMenu(), EventKind::MenuItem,
        [ctx, hooks, openings](const ui::Event& e) {
          if (e.index == kForgetItem) ForgetSelectedBook(ctx, hooks, openings);
        });
}

}  // namespace zorvik::library
