// The book window's memory: the place kept from last time and offered again, the place kept
// while the reader reads (each chapter shown, each pause in scrolling, at most once a second),
// and the look of the pages. The program's library keeps them; every read and write of it
// runs off the window thread.

#include "reader/BookWindow.h"
#include "reader/BookWindowNames.h"
#include "ui/Job.h"

namespace zorvik::reader {

using namespace names;

namespace {

// How long the place in a page may go unkept while the reader scrolls: a crash loses at most
// this much.
constexpr int kKeepPlaceMs = 1000;

}  // namespace

struct BookWindow::MemoryResult {
  std::optional<ReadingPosition> position;
  ReadingLook look;
};

void BookWindow::LoadMemory() {
  const ReadingMemory& memory = hooks_.memory;
  if (!memory.positionOf && !memory.look) return;
  ui::RunJob(
      ctx_.ui,
      [positionOf = memory.positionOf, look = memory.look, id = book_.id] {
        MemoryResult r;
        if (positionOf) r.position = positionOf(id);
        if (look) r.look = look();
        return r;
      },
      [self = shared_from_this(), opening = opening_](const MemoryResult& r) {
        self->ApplyMemory(opening, r);
      });
}

void BookWindow::ApplyMemory(std::uint64_t opening, const MemoryResult& r) {
  if (opening != opening_) return;
  // A place kept meanwhile in this window is newer than the one read.
  if (!kept_) kept_ = r.position;
  if (!lookChanged_) {
    look_ = r.look;
    ctx_.ui.SetBrowserLook(kBookWindow, Browser(), look_.textPercent, look_.night);
  }
  OfferContinue();
}

void BookWindow::OfferContinue() {
  if (!kept_ || kept_->chapterFile.empty() || chapterListUrl_.empty()) return;
  ui::WindowLayer& ui = ctx_.ui;
  ui.SetText(kBookWindow, ContinueLabel(), ContinuePrefix() + kept_->chapterTitle);
  ui.SetVisible(kBookWindow, ContinueLabel(), true);
}

void BookWindow::ContinueReading() {
  if (!kept_ || chapterListUrl_.empty()) return;
  ui::WindowLayer& ui = ctx_.ui;
  // The kept row, when the list still has the chapter there; else wherever the list has it.
  int row = -1;
  const int rows = ui.RowCount(kBookWindow, ChapterList());
  const int at = kept_->chapterIndex;
  if (at >= 0 && at < rows && ui.Cell(kBookWindow, ChapterList(), at, 1) == kept_->chapterFile) {
    row = at;
  } else {
    for (int i = 0; i < rows && row < 0; ++i)
      if (ui.Cell(kBookWindow, ChapterList(), i, 1) == kept_->chapterFile) row = i;
  }
  if (row >= 0) ui.SelectRow(kBookWindow, ChapterList(), row);
  ShowChapter(chapterListUrl_ + kept_->chapterFile, kept_->chapterFile, kept_->chapterTitle,
              ChapterCause::kContinue, row >= 0 ? row : at, kept_->scroll);
}

void BookWindow::PageShown() {
  if (!loading_) return;
  shown_ = std::move(loading_);
  loading_.reset();
  scroll_ = echoScroll_ = shown_->restoreScroll;
  scrollUnkept_ = false;
  if (shown_->restoreScroll > 0)
    ctx_.ui.ScrollBrowser(kBookWindow, Browser(), shown_->restoreScroll);
  if (ShowingMovesPosition(kept_, shown_->row, shown_->cause))
    KeepPosition({shown_->file, shown_->title, shown_->row, shown_->restoreScroll});
  PrefetchNext();
}

void BookWindow::ScrollChanged(int tenThousandths) {
  if (!shown_) return;
  // The page reports where the program put it too: that is no reading.
  if (!scrollUnkept_ && tenThousandths == echoScroll_) return;
  echoScroll_ = -1;
  scroll_ = tenThousandths;
  scrollUnkept_ = true;
  if (!positionTimer_) {
    positionTimer_ = true;
    ctx_.ui.SetTimerPeriod(kBookWindow, PositionTimer(), kKeepPlaceMs);
  }
}

void BookWindow::PositionTimerTicked() { FlushScroll(); }

void BookWindow::FlushScroll() {
  if (positionTimer_) {
    positionTimer_ = false;
    ctx_.ui.SetTimerPeriod(kBookWindow, PositionTimer(), 0);
  }
  if (!scrollUnkept_ || !shown_) return;
  scrollUnkept_ = false;
  // Reading there, wherever the chapter lies: the place moves with the reader.
  KeepPosition({shown_->file, shown_->title, shown_->row, scroll_});
}

void BookWindow::KeepPosition(const ReadingPosition& position) {
  kept_ = position;
  if (!hooks_.memory.keepPosition) return;
  positionKeeper_.Give(ctx_.ui, {book_, position});
}

void BookWindow::ZoomRequested(int step) {
  const int percent = NextTextPercent(look_.textPercent, step);
  if (percent == look_.textPercent) return;
  look_.textPercent = percent;
  KeepLook();
}

void BookWindow::ToggleNight() {
  look_.night = !look_.night;
  KeepLook();
}

void BookWindow::KeepLook() {
  lookChanged_ = true;
  ctx_.ui.SetBrowserLook(kBookWindow, Browser(), look_.textPercent, look_.night);
  if (hooks_.memory.keepLook) lookKeeper_.Give(ctx_.ui, look_);
}

}  // namespace zorvik::reader
