#pragma once
// The rows of one list view, shared by the window thread and the workers. Workers append and
// fill rows here under a lock, without a trip to the window thread per call, and see their
// writes at once; the window thread brings the widget up to date in batches, one layout per
// batch instead of one per row.

#include <mutex>
#include <set>
#include <string>
#include <utility>
#include <vector>

class QTreeWidget;

namespace zorvik::ui::qt {

class ListRows {
 public:
  explicit ListRows(int columns) : columns_(columns) {}

  // Each change returns true when the widget needs bringing up to date and no update has
  // been asked for since the last one.
  bool Clear();
  std::pair<int, bool> Append();  // the new row's index
  bool Set(int row, int column, std::string text);
  std::string Get(int row, int column) const;  // empty for a missing row or column
  int Count() const;

  // Shows every change in the widget (window thread).
  void ApplyTo(QTreeWidget& list, const std::vector<int>& alignments, int rowHeight);

 private:
  bool Changed();  // under m_

  mutable std::mutex m_;
  const int columns_;
  std::vector<std::vector<std::string>> rows_;  // GBK cells
  int shownRows_ = 0;                           // rows the widget holds and that are still current
  bool clearWidget_ = false;
  std::set<std::pair<int, int>> changedCells_;  // among the shown rows
  bool updateAsked_ = false;
};

}  // namespace zorvik::ui::qt
