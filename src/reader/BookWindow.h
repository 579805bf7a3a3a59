#pragma once
// One book window's handlers and what the window owns: its book, the book's addresses, the
// numbers of its loads and of its chapter moves, and its side panel. The program has at most
// one book window open; this object serves each one in turn and takes its state afresh when a
// window opens. Every method runs on the window thread; the work that waits runs as jobs whose
// results are applied only while they are still the newest of their kind for this window.

#include <cstdint>
#include <memory>
#include <string>

#include "core/Context.h"
#include "reader/BookInfo.h"
#include "reader/BookWindowHandlers.h"

namespace zorvik::reader {

class BookWindow : public std::enable_shared_from_this<BookWindow> {
 public:
  BookWindow(const core::Context& ctx, BookWindowHooks hooks);
  void Register();

  // Creation and closing.
  void Created();
  void WillBeDestroyed();

  // The book information, then the chapter list. keepAddress: after a reload, the chapter to
  // select again when the list still has it.
  void LoadBookInfo();
  void LoadChapterList(const std::string& keepAddress = {});
  void ReloadChapterList();

  // Chapters.
  void ShowChapter(const std::string& address, const std::string& name, const std::string& title);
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
  struct BookInfoResult;
  struct ExtrasResult;
  struct ChapterListResult;
  struct ChapterPageResult;

  void ApplyBookInfo(std::uint64_t opening, const BookInfoResult& result);
  void ApplyExtras(std::uint64_t opening, const ExtrasResult& result);
  void ApplyChapterList(std::uint64_t load, const ChapterListResult& result);
  void ApplyChapterPage(std::uint64_t move, const ChapterPageResult& result);

  // The selected chapter row's cell; empty when no row is selected.
  std::string SelectedCell(int column);
  // Shows the selected row's chapter: the list's address followed by the row's.
  void ShowSelectedRow();

  core::Context ctx_;
  BookWindowHooks hooks_;
  // Which opening of the window this is: it changes when a window opens and when it closes,
  // as the load and move numbers do when it closes, so the results of a window that has gone
  // are applied to nothing.
  std::uint64_t opening_ = 0;
  core::Book book_;                // the book this window shows, fixed when it opens
  BookAddresses addresses_;        // this book's addresses, from its id, fixed when it opens
  std::string chapterListUrl_;     // from the book page; empty until that page is in
  std::uint64_t listLoad_ = 0;     // the newest chapter list load
  std::uint64_t chapterMove_ = 0;  // the newest chapter asked for
  bool panelHidden_ = false;       // the side panel is pushed out
  bool keys_ = false;              // the arrow keys and Enter of this window's page
  bool menu_ = false;              // the right-click menu of this window's page
  std::string cacheFolder_;        // native path; set at creation
};

}  // namespace zorvik::reader
