#pragma once
// The book window: its creation and closing, the book information and the chapter list (loaded
// on the window's worker), the chapter page, navigation, layout, the side-panel switch, and the
// keys and right-click menu inside the page.

#include <functional>
#include <string>
#include <vector>

#include "app/Context.h"
#include "reader/ChapterList.h"

namespace zorvik::reader {

// Steps of the book window that other parts of the program fill in. Empty: skipped (an empty
// lookupBookmark gives the bookmark label empty text).
struct BookWindowHooks {
  std::function<void()> stripeChapterList;  // creation step 2, the list's striped background
  std::function<void()> loadBookTicker;     // creation step 5, on the window thread
  // The member's bookmark for the book with this title (GBK); runs on the book's worker.
  std::function<std::string(const std::string& titleGbk)> lookupBookmark;
  std::function<void()> setBookmark;  // the menu item "设置书签", on the window thread
};

// Registers every handler of the book window but its three buttons and its ticker timers.
// The context must outlive the program's windows.
void Install(const app::Context& ctx, BookWindowHooks hooks = {});

// Appends the rows to the chapter list one by one: title, then address.
void WriteChapterRows(ui::WindowLayer& ui, const std::vector<ChapterRow>& rows);

}  // namespace zorvik::reader
