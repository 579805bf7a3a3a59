#pragma once
// The program's local library as the features see it: opened off the window thread as the
// program starts, a file that cannot be used said once, and the reader's memory on top of it.

#include <functional>
#include <future>
#include <memory>

#include "library/HistoryWindow.h"
#include "library/LocalLibrary.h"
#include "reader/BookWindowHandlers.h"
#include "ui/WindowLayer.h"

namespace zorvik::app {

// Where whole-book downloads keep their state: on the library that `libraryNow` gives at each
// call (nullptr: nothing is loaded or kept). Needs no window layer; the command-line companion
// keeps its downloads with it, in the reader's own file.
reader::DownloadKeeping DownloadKeepingOn(std::function<library::LocalLibrary*()> libraryNow);

class Library {
 public:
  // Starts opening the library file in the program's data folder. When the file cannot be
  // used, the user is told why in a box that blocks nothing, and the program runs on without
  // remembering. Window thread.
  void Open(ui::WindowLayer& ui);
  // The library once it has opened, waiting for the opening; nullptr when the file could not
  // be used or the opening has not started. Off the window thread only.
  library::LocalLibrary* Get();
  // Closes the file; every worker has ended. Window thread.
  void Close();

  // The book window's memory on this library.
  reader::ReadingMemory ReadingMemory();
  // Where whole-book downloads keep their state.
  reader::DownloadKeeping Downloads();
  // The history window's reading and forgetting on this library; its window-thread hooks are
  // left to the caller.
  library::HistoryHooks History();

 private:
  std::shared_future<std::shared_ptr<library::LocalLibrary>> opened_;
};

}  // namespace zorvik::app
