#pragma once
// One book window's handlers and what they keep between events. The program has at most one
// book window open; this object serves each one in turn and forgets a window's state when it
// closes. Workers hold it too, and stop writing once their window is gone.

#include <atomic>
#include <memory>
#include <string>

#include "app/Context.h"
#include "reader/BookWindowHandlers.h"

namespace zorvik::reader {

class BookWindow : public std::enable_shared_from_this<BookWindow> {
 public:
  BookWindow(const app::Context& ctx, BookWindowHooks hooks);
  void Register();

  // Creation and closing (window thread).
  void Created();
  void WillBeDestroyed();

  // The window's worker: the book page, then the chapter list (the creation handler has shown
  // the information's loading sign already). keepAddress: after a reload,
  // the chapter to select again when the list still has it.
  void LoadBookInfo(int session);
  void LoadChapterList(int session, const std::string& keepAddress = {});
  void ReloadChapterList();

  // Chapters (window thread).
  void ShowChapter(const std::string& address, const std::string& name);
  void PreviousChapter();
  void NextChapter();
  void ShowSelectedChapter();
  void BackToIntroduction();

  // Layout.
  void Layout();
  void ToggleSidePanel();

  // Inside the page.
  void DocumentComplete();
  void StatusTextChanged();
  void KeyReleased(int key);
  void RightButtonPressed();
  void MenuItem(int index);

 private:
  // The selected chapter row's cell; empty when no row is selected.
  std::string SelectedCell(int column);
  // Shows the selected row's chapter: the list's address followed by the row's.
  void ShowSelectedRow();
  // True when the window that the work was started for has closed since.
  bool Gone(int session) const { return session != session_.load(); }

  app::Context ctx_;
  BookWindowHooks hooks_;
  std::atomic<int> session_{0};    // changes when a book window opens or closes
  std::atomic<bool> keys_{false};  // the arrow keys and Enter of this window's page
  std::atomic<bool> menu_{false};  // the right-click menu of this window's page
  std::string cacheFolder_;        // native path; set at creation (window thread)
};

}  // namespace zorvik::reader
