#pragma once
// The reading history window: every book the reader has a place in, the most recently read
// first, opened from the main window's user centre; a double click opens a book, and the list's
// menu forgets one.

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "core/Context.h"

namespace zorvik::library {

// One book of the history. Texts are GBK.
struct HistoryRow {
  std::string bookId;
  std::string title;
  std::string author;
  std::string chapterTitle;  // the chapter the reader was last in
  std::int64_t readAt = 0;   // when, in seconds since 1970 (UTC)
  bool operator==(const HistoryRow&) const = default;
};

// What the window is handed by the rest of the program. An empty history or forget is a
// program without a library: the list stays empty and nothing is forgotten.
struct HistoryHooks {
  // Every book with a place, the most recently read first. Off the window thread; touches no
  // control.
  std::function<std::vector<HistoryRow>()> history;
  // Forgets the book's place; false when it could not. Off the window thread.
  std::function<bool(const std::string& bookId)> forget;
  // Opens the book window on the book, which is the current book by then. Window thread.
  std::function<void(const core::Book& book)> openBook;
  // The list's striped background, at the window's creation. Window thread.
  std::function<void()> stripeHistoryList;
};

// Registers the main window's 阅读记录_ label and every handler of HistoryWindow. The context
// must outlive the windows.
void Install(const core::Context& ctx, HistoryHooks hooks = {});

// The read time as the list shows it: local time, "YYYY-MM-DD HH:MM".
std::string FormatReadTime(std::int64_t secondsSince1970);

}  // namespace zorvik::library
