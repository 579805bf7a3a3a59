/*
 * Keeps a list view's cells under one mutex and tracks what the widget still lacks: shownRows_
 * counts the rows already turned into items, changedCells_ the edited cells among them, and
 * clearWidget_ a pending clear. Clear, Append and Set record a change, then report through Changed
 * whether the caller has to ask for an update. ApplyTo, on the window thread, replays all of it in
 * one pass and re-arms that request. Rows are never removed one by one, only all together by
 * Clear.
 */
#include "ui/qt/ListRows.h"

#include <QTreeWidget>

#include "ui/qt/GbkText.h"

namespace zorvik::ui::qt {

// True only on the first change after an ApplyTo, so a burst of changes queues a single update.
// Three Sets in a row give true, false, false.
bool ListRows::Changed() {
  if (updateAsked_) return false;
  updateAsked_ = true;
  return true;
}

// The widget is emptied at the next ApplyTo, not here, so this can run on any thread.
bool ListRows::Clear() {
  std::lock_guard lock(m_);
  rows_.clear();
  shownRows_ = 0;
  clearWidget_ = true;
  changedCells_.clear();
  return Changed();
}

std::pair<int, bool> ListRows::Append() {
  std::lock_guard lock(m_);
  // A new row has columns_ empty cells. It lies beyond shownRows_, so ApplyTo builds it whole and
  // no cell is recorded.
  rows_.emplace_back(static_cast<std::size_t>(columns_));
  return {static_cast<int>(rows_.size()) - 1, Changed()};
}

bool ListRows::Set(int row, int column, std::string text) {
  std::lock_guard lock(m_);
  // An out-of-range cell changes nothing and returns false, so no update is asked for.
  if (row < 0 || row >= static_cast<int>(rows_.size()) || column < 0 || column >= columns_)
    return false;
  rows_[row][column] = std::move(text);
  // Cells of rows not yet shown need no record: ApplyTo reads them all when it creates the row.
  if (row < shownRows_) changedCells_.insert({row, column});
  return Changed();
}

std::string ListRows::Get(int row, int column) const {
  std::lock_guard lock(m_);
  if (row < 0 || row >= static_cast<int>(rows_.size()) || column < 0 || column >= columns_)
    return {};
  return rows_[row][column];
}

int ListRows::Count() const {
  std::lock_guard lock(m_);
  return static_cast<int>(rows_.size());
}

void ListRows::ApplyTo(QTreeWidget& list, const std::vector<int>& alignments, int rowHeight) {
  std::lock_guard lock(m_);
  // Re-armed before the work, so the next change made after this lock is released asks for a fresh
  // update.
  updateAsked_ = false;
  if (clearWidget_) {
    list.clear();
    clearWidget_ = false;
  }
  for (const auto& [row, column] : changedCells_) {
    if (QTreeWidgetItem* item = list.topLevelItem(row))
      item->setText(column, FromGbk(rows_[row][column]));
  }
  changedCells_.clear();
  // With 3 rows shown and 5 held, the loop below builds items for rows 3 and 4, then shownRows_
  // becomes 5.
  if (shownRows_ == static_cast<int>(rows_.size())) return;
  QList<QTreeWidgetItem*> items;
  items.reserve(static_cast<qsizetype>(rows_.size()) - shownRows_);
  for (int r = shownRows_; r < static_cast<int>(rows_.size()); ++r) {
    auto* item = new QTreeWidgetItem;
    item->setSizeHint(0, QSize(0, rowHeight));  // rows as tall as the stripes
    for (int c = 0; c < columns_; ++c) {
      if (c < static_cast<int>(alignments.size()))
        item->setTextAlignment(c, Qt::Alignment(alignments[c]));
      // Empty cells are skipped: a new item shows nothing in them anyway.
      if (!rows_[r][c].empty()) item->setText(c, FromGbk(rows_[r][c]));
    }
    items.push_back(item);
  }
  list.addTopLevelItems(items);
  shownRows_ = static_cast<int>(rows_.size());
}

}  // namespace zorvik::ui::qt
