// The chapter page: fetched, cleaned, put into the service host's template and written to the
// cache folder off the window thread, then shown; and the moves between chapters.

#include <unistd.h>

#include <chrono>

#include "net/Fetch.h"
#include "net/FetchResult.h"
#include "reader/BookInfo.h"
#include "reader/BookWindow.h"
#include "reader/BookWindowNames.h"
#include "reader/CacheFiles.h"
#include "reader/ChapterText.h"
#include "reader/Download.h"
#include "text/Gbk.h"
#include "ui/Job.h"

namespace zorvik::reader {

using namespace names;

struct BookWindow::ChapterPageResult {
  std::string title;
  std::string path;      // the page file, as the file system spells it
  bool written = false;  // the page was fetched and written now
  bool offline = false;  // the site could not be reached: the page kept from before
  bool changed = false;  // the site sent the page whole, in a markup the reader does not know
};

namespace {

// Where a chapter's page comes from and goes to.
struct ChapterFetch {
  std::string address;          // the chapter's page on the site
  std::string templateAddress;  // the reader's page template on the service host
  std::string title;            // GBK
  std::string folder;           // the cache folder, native
  std::string fileName;         // native
};

// Fetches the chapter, cleans it, fills the template and writes the page to the cache folder.
// A chapter page the site gave whole also leaves its cleaned text where a download keeps it,
// so a download of the book does not fetch a chapter read already. When the site cannot be
// reached and the folder holds the page from before, that page is the result. Runs off the
// window thread.
BookWindow::ChapterPageResult FetchChapterPage(const ChapterFetch& f) {
  const std::string path = f.folder + "/" + f.fileName;
  const net::FetchedPage chapter = net::FetchSitePage(f.address);
  if (chapter.failed && ::access(path.c_str(), R_OK) == 0) return {f.title, path, false, true};
  const bool changed = !chapter.failed && ChapterPageLooksChanged(chapter.text);
  const std::string text = CleanChapterText(chapter.text);
  if (!chapter.failed && !changed && SiteMessage(chapter.text).empty()) {
    // The text first, as a download writes it: the chapter counts as in once its page is.
    const std::string texts = ChapterTextFolder(f.folder);
    if (MakePrivateFolder(texts)) WriteCacheFile(texts, f.fileName, text);
  }
  const std::string filled = FillTemplate(net::FetchPage(f.templateAddress), f.title, text);
  // A failed write shows as the engine's error.
  const bool written = WriteCacheFile(f.folder, f.fileName, filled);
  return {f.title, path, written && !chapter.failed && !changed, false, changed};
}

}  // namespace

void BookWindow::ShowChapter(const std::string& address, const std::string& name,
                             const std::string& title, ChapterCause cause, int row,
                             int restoreScroll) {
  ui::WindowLayer& ui = ctx_.ui;
  // The name comes from the site and becomes a file name: anything but a plain name inside
  // the cache folder is neither written nor shown, and the user is told so.
  if (!IsPlainFileName(name)) {
    ui.MessageBox(ChapterNameRefused(), ui::kMbWarning);
    return;
  }
  FlushScroll();  // the place in the page the reader leaves
  // Each move takes the next number; only the newest one's page is shown, whichever page
  // arrives last.
  const std::uint64_t move = ++chapterMove_;
  asked_ = Chapter{name, title, row, cause, restoreScroll};
  ui.SetVisible(kBookWindow, ReaderGroup(), true);
  ChapterFetch fetch{address, ctx_.settings.serviceBase + "/ad/pagewisp/pagewisp.html", title,
                     cacheFolder_, text::GbkToUtf8(name)};
  // The chapter fetched ahead, if it is this one: shown at once once it is in the cache
  // folder, else waited for (it is the same request, and under way already). Any other
  // chapter drops it.
  std::shared_future<bool> ahead;
  if (prefetch_ && prefetch_->first == name) ahead = prefetch_->second;
  prefetch_.reset();
  if (ahead.valid() && ahead.wait_for(std::chrono::seconds(0)) == std::future_status::ready &&
      ahead.get()) {
    ApplyChapterPage(move, {title, fetch.folder + "/" + fetch.fileName, true, false, false});
    return;
  }
  ui::RunJob(
      ui,
      [fetch = std::move(fetch), ahead] {
        if (ahead.valid() && ahead.get())
          return ChapterPageResult{fetch.title, fetch.folder + "/" + fetch.fileName, true, false,
                                   false};
        return FetchChapterPage(fetch);
      },
      [self = shared_from_this(), move](const ChapterPageResult& r) {
        self->ApplyChapterPage(move, r);
      });
}

void BookWindow::ApplyChapterPage(std::uint64_t move, const ChapterPageResult& r) {
  if (move != chapterMove_) return;
  ui::WindowLayer& ui = ctx_.ui;
  ui.SetText(kBookWindow, ReaderGroup(), r.title);
  ui.SetBrowserNotice(kBookWindow, Browser(),
                      r.changed   ? SiteChangedNotice()
                      : r.offline ? OfflineNotice()
                                  : std::string());
  loading_ = asked_;
  ui.Navigate(kBookWindow, Browser(), r.path);
  ui.Focus(kBookWindow, Browser());
}

void BookWindow::PrefetchNext() {
  ui::WindowLayer& ui = ctx_.ui;
  if (!shown_ || shown_->row < 0 || chapterListUrl_.empty()) return;
  const int next = shown_->row + 1;
  if (next >= ui.RowCount(kBookWindow, ChapterList())) return;
  const std::string name = ui.Cell(kBookWindow, ChapterList(), next, 1);
  if (!IsPlainFileName(name) || (prefetch_ && prefetch_->first == name)) return;
  auto done = std::make_shared<std::promise<bool>>();
  prefetch_.emplace(name, done->get_future().share());
  ui::RunInBackground(
      ui,
      [done, fetch = ChapterFetch{
                 chapterListUrl_ + name, ctx_.settings.serviceBase + "/ad/pagewisp/pagewisp.html",
                 ui.Cell(kBookWindow, ChapterList(), next, 0), cacheFolder_,
                 text::GbkToUtf8(name)}] { done->set_value(FetchChapterPage(fetch).written); });
}

std::string BookWindow::SelectedCell(int column) {
  ui::WindowLayer& ui = ctx_.ui;
  return ui.Cell(kBookWindow, ChapterList(), ui.Selection(kBookWindow, ChapterList()), column);
}

void BookWindow::ShowSelectedRow(ChapterCause cause) {
  const std::string a = SelectedCell(1);
  ShowChapter(chapterListUrl_ + a, a, SelectedCell(0), cause,
              ctx_.ui.Selection(kBookWindow, ChapterList()));
}

void BookWindow::ShowSelectedChapter() {
  if (!SelectedCell(1).empty()) ShowSelectedRow(ChapterCause::kList);
}

void BookWindow::PreviousChapter() {
  ui::WindowLayer& ui = ctx_.ui;
  const int s = ui.Selection(kBookWindow, ChapterList());
  if (s <= 0) {
    ui.SelectRow(kBookWindow, ChapterList(), 0);
    return;
  }
  ui.SelectRow(kBookWindow, ChapterList(), s - 1);
  ShowSelectedRow(ChapterCause::kMove);
}

void BookWindow::NextChapter() {
  ui::WindowLayer& ui = ctx_.ui;
  const int n = ui.RowCount(kBookWindow, ChapterList());
  const int s = ui.Selection(kBookWindow, ChapterList());
  if (s + 1 >= n) {
    ui.MessageBox(LastChapterMessage(), ui::kMbOk);
    return;
  }
  ui.SelectRow(kBookWindow, ChapterList(), s + 1);
  ShowSelectedRow(ChapterCause::kMove);
}

}  // namespace zorvik::reader
