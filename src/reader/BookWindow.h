#pragma once
// One book window's handlers and what the window owns: its book, the book's addresses, the
// numbers of its loads and of its chapter moves, and its side panel. The program has at most
// one book window open; this object serves each one in turn and takes its state afresh when a
// window opens. Every method runs on the window thread; the work that waits runs as jobs whose
// results are applied only while they are still the newest of their kind for this window.

#include <cstdint>
#include <future>
#include <memory>
#include <optional>
#include <string>
#include <utility>

#include "core/Context.h"
#include "reader/BookInfo.h"
#include "reader/BookWindowHandlers.h"
#include "reader/ReadingRules.h"
#include "ui/Job.h"

namespace zorvik::reader {

class BookWindow : public std::enable_shared_from_this<BookWindow> {
 public:
  BookWindow(const core::Context& ctx, BookWindowHooks hooks);
  void Register();
  // The book this window shows.
  const core::Book& Book() const { return book_; }

  // Creation and closing.
  void Created();
  void WillBeDestroyed();

  // The book information, then the chapter list. keepAddress: after a reload, the chapter to
  // select again when the list still has it.
  void LoadBookInfo();
  void LoadChapterList(const std::string& keepAddress = {});
  void ReloadChapterList();

  // Chapters. cause and row: how the chapter came to be shown and its row in the list (-1:
  // none); restoreScroll: where its page is scrolled once shown (0 to 10000).
  void ShowChapter(const std::string& address, const std::string& name, const std::string& title,
                   ChapterCause cause = ChapterCause::kList, int row = -1, int restoreScroll = 0);
  void PreviousChapter();
  void NextChapter();
  void ShowSelectedChapter();
  void BackToIntroduction();

  // The reader's memory: the place kept from last time, the place kept while reading, and
  // the look of the pages.
  void LoadMemory();
  void ContinueReading();
  // The page of the chapter navigated to has loaded.
  void PageShown();
  void ScrollChanged(int tenThousandths);
  void PositionTimerTicked();
  void ZoomRequested(int step);
  void ToggleNight();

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
  struct MemoryResult;

 public:
  struct ChapterPageResult;

 private:
  void ApplyBookInfo(std::uint64_t opening, const BookInfoResult& result);
  void ApplyExtras(std::uint64_t opening, const ExtrasResult& result);
  void ApplyChapterList(std::uint64_t load, const ChapterListResult& result);
  void ApplyChapterPage(std::uint64_t move, const ChapterPageResult& result);
  void ApplyMemory(std::uint64_t opening, const MemoryResult& result);

  // A chapter on its way to the page or shown in it.
  struct Chapter {
    std::string file;   // its address in the list (GBK)
    std::string title;  // GBK
    int row = -1;
    ChapterCause cause = ChapterCause::kList;
    int restoreScroll = 0;
  };
  // The kept place offered once both it and the chapter list's address are known.
  void OfferContinue();
  void KeepPosition(const ReadingPosition& position);
  void KeepLook();
  // Keeps the place in the page now, if the reader scrolled since it was last kept.
  void FlushScroll();
  // Fetches the chapter after the one shown into the cache folder, in the background.
  void PrefetchNext();

  // The selected chapter row's cell; empty when no row is selected.
  std::string SelectedCell(int column);
  // Shows the selected row's chapter: the list's address followed by the row's.
  void ShowSelectedRow(ChapterCause cause);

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

  // The reader's memory of this window's book.
  std::optional<ReadingPosition> kept_;  // the book's place as last kept
  ReadingLook look_;
  Chapter asked_;                   // the newest chapter asked for
  std::optional<Chapter> loading_;  // navigated to, its page not loaded yet
  std::optional<Chapter> shown_;    // the chapter the page shows
  int scroll_ = 0;                  // how far down the page, as last reported
  int echoScroll_ = 0;              // the place the program itself put the page at
  bool scrollUnkept_ = false;       // scrolled by the reader since the place was last kept
  bool positionTimer_ = false;
  bool lookChanged_ = false;  // the look was changed in this window
  // The chapter after the one shown, fetched in the background: its file, and whether it was
  // written to the cache folder (ready once the fetch has ended).
  std::optional<std::pair<std::string, std::shared_future<bool>>> prefetch_;
  ui::NewestKeeper<std::pair<core::Book, ReadingPosition>> positionKeeper_;
  ui::NewestKeeper<ReadingLook> lookKeeper_;
};

}  // namespace zorvik::reader
