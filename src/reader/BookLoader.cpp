// The book window's worker: the book information, then the chapter list.

#include "net/Fetch.h"
#include "net/Gbk.h"
#include "reader/BookInfo.h"
#include "reader/BookWindow.h"
#include "reader/BookWindowNames.h"

namespace zorvik::reader {

using namespace names;
using net::Gbk;

void WriteChapterRows(ui::WindowLayer& ui, const std::vector<ChapterRow>& rows) {
  for (const ChapterRow& r : rows) {
    const int i = ui.AppendRow(kBookWindow, ChapterList());
    ui.SetCell(kBookWindow, ChapterList(), i, 0, r.title);
    ui.SetCell(kBookWindow, ChapterList(), i, 1, r.address);
  }
}

void BookWindow::LoadBookInfo(int session) {
  ui::WindowLayer& ui = ctx_.ui;
  const app::Book book = ctx_.state.currentBook.Get();
  const std::string& site = ctx_.settings.siteBase;
  const BookAddresses addresses = MakeBookAddresses(site, book.id);

  // The loading sign is already shown: the creation handler showed it before it started us.
  // Between two fetches the writes go to the window together, in one trip and one repaint.
  const std::string page = net::FetchPage(addresses.bookPage);
  if (Gone(session)) return;
  ui.Batch([&] {
    ui.SetText(kBookWindow, "", Gbk("阅读：《") + book.title + Gbk("》"));
    ui.SetText(kBookWindow, Title(), Gbk("《") + book.title + Gbk("》"));
    ui.SetText(kBookWindow, Author(), book.author + Gbk(" 著"));
  });

  const BookInfo info = ParseBookPage(page, book.title);
  // Without the cover's address the read goes to the site's base, whose page is no picture.
  const std::string cover = net::ReadUrlBytes(site + info.coverAddress);
  if (Gone(session)) return;
  ui.Batch([&] {
    ui.SetPicture(kBookWindow, Cover(), cover);
    ui.SetText(kBookWindow, Reads(), info.reads);
    ui.SetText(kBookWindow, Recommends(), info.recommends);
    ui.SetText(kBookWindow, Collections(), info.collections);
    ui.SetText(kBookWindow, Words(), info.words);
    ui.SetText(kBookWindow, Status(), info.status);
    ui.AppendText(kBookWindow, Introduction(), info.introduction);
    ui.SetText(kBookWindow, UpdateTime(), info.updateTime);
    ui.SetText(kBookWindow, LatestChapter(), info.latestChapter);
  });

  const std::string bookmark = hooks_.lookupBookmark ? hooks_.lookupBookmark(book.title) : "";
  if (Gone(session)) return;
  ctx_.state.chapterListUrl.Set(info.chapterListUrl);
  ctx_.state.recommendUrl.Set(addresses.recommend);
  ctx_.state.addToShelfUrl.Set(addresses.addToShelf);
  ctx_.state.txtDownloadUrl.Set(addresses.txtDownload);
  ui.Batch([&] {
    ui.SetText(kBookWindow, Bookmark(), bookmark);
    ui.SetVisible(kBookWindow, InfoLoading(), false);
  });
  LoadChapterList(session);
}

void BookWindow::LoadChapterList(int session, const std::string& keepAddress) {
  ui::WindowLayer& ui = ctx_.ui;
  ui.SetVisible(kBookWindow, ListLoading(), true);
  const std::string page = net::FetchPage(ctx_.state.chapterListUrl.Get());
  if (Gone(session)) return;
  const std::vector<ChapterRow> rows = ParseChapterList(page, ctx_.settings.collectComment);
  WriteChapterRows(ui, rows);
  if (!keepAddress.empty()) {
    for (std::size_t i = 0; i < rows.size(); ++i) {
      if (rows[i].address != keepAddress) continue;
      ui.SelectRow(kBookWindow, ChapterList(), static_cast<int>(i));
      break;
    }
  }
  ui.SetVisible(kBookWindow, ListLoading(), false);
  // The information and the chapters are in: the engine may start now for the first chapter,
  // rather than when the user has chosen it.
  ui.PrepareBrowser(kBookWindow, Browser());
}

void BookWindow::ReloadChapterList() {
  ui::WindowLayer& ui = ctx_.ui;
  const int selected = ui.Selection(kBookWindow, ChapterList());
  std::string keep = ui.Cell(kBookWindow, ChapterList(), selected, 1);
  ui.ClearRows(kBookWindow, ChapterList());
  ui.StartWorker([self = shared_from_this(), session = session_.load(), keep = std::move(keep)] {
    self->LoadChapterList(session, keep);
  });
}

}  // namespace zorvik::reader
