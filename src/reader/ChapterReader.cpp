// The chapter page: fetched, cleaned, put into the service host's template, written to the
// cache folder and shown; and the moves between chapters. Window thread.

#include "net/Fetch.h"
#include "net/Gbk.h"
#include "reader/BookWindow.h"
#include "reader/BookWindowNames.h"
#include "reader/CacheFiles.h"
#include "reader/ChapterText.h"

namespace zorvik::reader {

using namespace names;

void BookWindow::ShowChapter(const std::string& address, const std::string& name) {
  ui::WindowLayer& ui = ctx_.ui;
  // The name comes from the site and becomes a file name: anything but a plain name inside
  // the cache folder is neither written nor shown, and the user is told so.
  if (!IsPlainFileName(name)) {
    ui.MessageBox(ChapterNameRefused(), ui::kMbWarning);
    return;
  }
  const int session = session_;
  ui.SetVisible(kBookWindow, ReaderGroup(), true);
  // Both fetches let the window's events run meanwhile; the window may close during them.
  const std::string page = net::FetchPage(address);
  if (Gone(session)) return;
  const std::string text = CleanChapterText(page);
  const std::string pageTemplate =
      net::FetchPage(ctx_.settings.serviceBase + "/ad/pagewisp/pagewisp.html");
  if (Gone(session)) return;
  // The title is the selected row's when each step runs, not the one the move started with.
  const std::string filled = FillTemplate(pageTemplate, SelectedCell(0), text);
  const std::string fileName = net::GbkToUtf8(name);  // the file system's names are UTF-8
  WriteCacheFile(cacheFolder_, fileName, filled);     // a failed write shows as the engine's error
  ui.SetText(kBookWindow, ReaderGroup(), SelectedCell(0));
  // The path as the file system spells it: a folder name outside GBK stays as it is.
  ui.Navigate(kBookWindow, Browser(), cacheFolder_ + "/" + fileName);
  ui.Focus(kBookWindow, Browser());
}

std::string BookWindow::SelectedCell(int column) {
  ui::WindowLayer& ui = ctx_.ui;
  return ui.Cell(kBookWindow, ChapterList(), ui.Selection(kBookWindow, ChapterList()), column);
}

void BookWindow::ShowSelectedRow() {
  const std::string a = SelectedCell(1);
  ShowChapter(ctx_.state.chapterListUrl.Get() + a, a);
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
