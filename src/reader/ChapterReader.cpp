// The chapter page: fetched, cleaned, put into the service host's template and written to the
// cache folder off the window thread, then shown; and the moves between chapters.

#include "net/Fetch.h"
#include "reader/BookWindow.h"
#include "reader/BookWindowNames.h"
#include "reader/CacheFiles.h"
#include "reader/ChapterText.h"
#include "text/Gbk.h"
#include "ui/Job.h"

namespace zorvik::reader {

using namespace names;

struct BookWindow::ChapterPageResult {
  std::string title;
  std::string path;  // the page file, as the file system spells it
};

void BookWindow::ShowChapter(const std::string& address, const std::string& name,
                             const std::string& title) {
  ui::WindowLayer& ui = ctx_.ui;
  // The name comes from the site and becomes a file name: anything but a plain name inside
  // the cache folder is neither written nor shown, and the user is told so.
  if (!IsPlainFileName(name)) {
    ui.MessageBox(ChapterNameRefused(), ui::kMbWarning);
    return;
  }
  // Each move takes the next number; only the newest one's page is shown, whichever page
  // arrives last.
  const std::uint64_t move = ++chapterMove_;
  ui.SetVisible(kBookWindow, ReaderGroup(), true);
  ui::RunJob(
      ui,
      [address, title, templateAddress = ctx_.settings.serviceBase + "/ad/pagewisp/pagewisp.html",
       path = cacheFolder_ + "/" + text::GbkToUtf8(name), folder = cacheFolder_,
       fileName = text::GbkToUtf8(name)] {
        const std::string text = CleanChapterText(net::FetchPage(address));
        const std::string filled = FillTemplate(net::FetchPage(templateAddress), title, text);
        WriteCacheFile(folder, fileName, filled);  // a failed write shows as the engine's error
        return ChapterPageResult{title, path};
      },
      [self = shared_from_this(), move](const ChapterPageResult& r) {
        self->ApplyChapterPage(move, r);
      });
}

void BookWindow::ApplyChapterPage(std::uint64_t move, const ChapterPageResult& r) {
  if (move != chapterMove_) return;
  ui::WindowLayer& ui = ctx_.ui;
  ui.SetText(kBookWindow, ReaderGroup(), r.title);
  ui.Navigate(kBookWindow, Browser(), r.path);
  ui.Focus(kBookWindow, Browser());
}

std::string BookWindow::SelectedCell(int column) {
  ui::WindowLayer& ui = ctx_.ui;
  return ui.Cell(kBookWindow, ChapterList(), ui.Selection(kBookWindow, ChapterList()), column);
}

void BookWindow::ShowSelectedRow() {
  const std::string a = SelectedCell(1);
  ShowChapter(chapterListUrl_ + a, a, SelectedCell(0));
}

void BookWindow::ShowSelectedChapter() {
  if (!SelectedCell(1).empty()) ShowSelectedRow();
}

void BookWindow::PreviousChapter() {
  ui::WindowLayer& ui = ctx_.ui;
  const int s = ui.Selection(kBookWindow, ChapterList());
  if (s <= 0) {
    ui.SelectRow(kBookWindow, ChapterList(), 0);
    return;
  }
  ui.SelectRow(kBookWindow, ChapterList(), s - 1);
  ShowSelectedRow();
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
  ShowSelectedRow();
}

}  // namespace zorvik::reader
