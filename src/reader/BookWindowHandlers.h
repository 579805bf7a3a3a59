#pragma once
// The book window: its creation and closing, the book information and the chapter list (read
// off the window thread), the chapter page, navigation, layout, the side-panel switch, the
// three buttons, and the keys and right-click menu inside the page.

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "core/Context.h"
#include "reader/ChapterList.h"
#include "reader/Download.h"

namespace zorvik::reader {

// Where the reader left a book: the chapter shown and how far down its page.
struct ReadingPosition {
  std::string chapterFile;   // the chapter's address in the list: its page's file name (GBK)
  std::string chapterTitle;  // GBK
  int chapterIndex = -1;     // its row in the chapter list
  int scroll = 0;            // how far down the page: 0 (top) to 10000 (bottom)
  bool operator==(const ReadingPosition&) const = default;
};

// How the chapter pages are shown.
struct ReadingLook {
  int textPercent = 100;
  bool night = false;
  bool operator==(const ReadingLook&) const = default;
};

// A book's chapter list as it was last read from the site.
struct KeptChapters {
  std::string listAddress;  // the address the rows' addresses follow
  std::vector<ChapterRow> rows;
};

// What the program remembers between runs. Each hook runs off the window thread, inside the
// window's jobs, and touches no control; an empty hook remembers nothing.
struct ReadingMemory {
  std::function<std::optional<ReadingPosition>(const std::string& bookId)> positionOf;
  std::function<void(const core::Book& book, const ReadingPosition& position)> keepPosition;
  std::function<std::optional<KeptChapters>(const std::string& bookId)> chaptersOf;
  std::function<void(const std::string& bookId, const KeptChapters& chapters)> keepChapters;
  std::function<ReadingLook()> look;
  std::function<void(const ReadingLook& look)> keepLook;
};

// Steps of the book window that other parts of the program fill in. Empty: skipped (an empty
// lookupBookmark gives the bookmark label empty text).
struct BookWindowHooks {
  std::function<void()> stripeChapterList;  // creation step 2, the list's striped background
  std::function<void()> loadBookTicker;     // creation step 5, on the window thread
  // The member's bookmark for the book with this title (GBK). Runs off the window thread and
  // touches no control.
  std::function<std::string(const std::string& titleGbk)> lookupBookmark;
  // The menu item "设置书签": the window's book and the address the browser box shows. Window
  // thread; the hook starts its own work.
  std::function<void(const std::string& bookId, const std::string& shownAddress)> setBookmark;
  // 按钮1 (放入书架) and 按钮2 (推荐投票), with this window's own address for the book. Window
  // thread; each hook starts its own work.
  std::function<void(const std::string& address)> addToShelf;
  std::function<void(const std::string& address)> vote;
  // The reader's memory: positions, chapter lists and the look.
  ReadingMemory memory;
  // Where whole-book downloads keep their state.
  DownloadKeeping downloads;
};

// Registers every handler of the book window but its ticker timers. The context must outlive
// the program's windows.
void Install(const core::Context& ctx, BookWindowHooks hooks = {});

// Appends the rows to the chapter list one by one: title, then address.
void WriteChapterRows(ui::WindowLayer& ui, const std::vector<ChapterRow>& rows);

}  // namespace zorvik::reader
