#pragma once
// Announcements and updates: the update check at start, the main window's announcement, and
// the tickers of the main window and the book window.

#include "core/Context.h"

namespace zorvik::service {

// Registers the handlers of the three ticker timers of MainWindow and BookWindow. The context
// must outlive the windows.
void Install(const core::Context& ctx);

// The start-up check: reads the update description off the window thread and returns at once.
// A failed read or parse tells the user and the program runs on; the program's own version
// goes on to the announcement and the main ticker; any other version disables the main
// window, tells what is new, and once that message is closed opens the download address and
// ends the program with exit code 0.
void CheckForUpdate(const core::Context& ctx);

// The main window's 公告 caption and link, then its ticker: read off the window thread,
// applied on it.
void LoadAnnouncement(const core::Context& ctx);
void LoadMainTicker(const core::Context& ctx);

// The book window's ticker, from the window's creation on the window thread; returns at once:
// both lists are read off the window thread and applied when they arrive, if the book window
// is still open. The lists and the index carry over from one book window to the next.
void LoadBookTicker(const core::Context& ctx);

}  // namespace zorvik::service
