// The book window's loads: the book information, then the chapter list, each read off the
// window thread and applied on it.

#include <optional>

#include "net/Fetch.h"
#include "net/FetchResult.h"
#include "reader/BookInfo.h"
#include "reader/BookWindow.h"
#include "reader/BookWindowNames.h"
#include "text/Gbk.h"
#include "ui/Job.h"

namespace zorvik::reader {

using namespace names;
using text::Gbk;

void WriteChapterRows(ui::WindowLayer& ui, const std::vector<ChapterRow>& rows) {
  for (const ChapterRow& r : rows) {
    const int i = ui.AppendRow(kBookWindow, ChapterList());
    ui.SetCell(kBookWindow, ChapterList(), i, 0, r.title);
    ui.SetCell(kBookWindow, ChapterList(), i, 1, r.address);
  }
}

struct BookWindow::BookInfoResult {
  BookInfo info;
  std::string keptListAddress;  // when the site could not be reached: the kept list's
  bool changed = false;         // the page came, but the site has changed its pages
};

namespace {

// Shown in the information's place when the book page cannot be read.
const std::string& SiteChangedLine() { return Gbk("网站页面格式已变化，暂时无法读取"); }

}  // namespace

// What comes after the information: the cover and the member's bookmark.
struct BookWindow::ExtrasResult {
  std::string cover;
  std::string bookmark;
};

struct BookWindow::ChapterListResult {
  std::vector<ChapterRow> rows;
  std::string keepAddress;
};

void BookWindow::LoadBookInfo() {
  const std::uint64_t opening = opening_;
  ui::RunJob(
      ctx_.ui,
      [page = addresses_.bookPage, title = book_.title, id = book_.id,
       chaptersOf = hooks_.memory.chaptersOf] {
        const net::FetchedPage fetched = net::FetchSitePage(page);
        BookInfoResult r;
        r.info = ParseBookPage(fetched.text, title);
        r.changed = !fetched.failed && BookPageLooksChanged(fetched.text);
        // Without the site, a book read before keeps its chapter list.
        if (fetched.failed && chaptersOf)
          if (std::optional<KeptChapters> kept = chaptersOf(id))
            r.keptListAddress = kept->listAddress;
        return r;
      },
      [self = shared_from_this(), opening](const BookInfoResult& r) {
        self->ApplyBookInfo(opening, r);
      });
}

void BookWindow::ApplyBookInfo(std::uint64_t opening, const BookInfoResult& r) {
  if (opening != opening_) return;
  ui::WindowLayer& ui = ctx_.ui;
  const BookInfo& info = r.info;
  ui.SetText(kBookWindow, "", Gbk("阅读：《") + book_.title + Gbk("》"));
  ui.SetText(kBookWindow, Title(), Gbk("《") + book_.title + Gbk("》"));
  ui.SetText(kBookWindow, Author(), book_.author + Gbk(" 著"));
  ui.SetText(kBookWindow, Reads(), info.reads);
  ui.SetText(kBookWindow, Recommends(), info.recommends);
  ui.SetText(kBookWindow, Collections(), info.collections);
  ui.SetText(kBookWindow, Words(), info.words);
  // A page the reader cannot read gives no status; the introduction's place says why.
  ui.SetText(kBookWindow, Status(), r.changed ? std::string() : info.status);
  ui.AppendText(kBookWindow, Introduction(), r.changed ? SiteChangedLine() : info.introduction);
  ui.SetText(kBookWindow, UpdateTime(), info.updateTime);
  ui.SetText(kBookWindow, LatestChapter(), info.latestChapter);
  chapterListUrl_ = info.chapterListUrl.empty() ? r.keptListAddress : info.chapterListUrl;
  OfferContinue();
  // The chapters, the cover and the bookmark come in side by side.
  LoadChapterList();
  ui::RunJob(
      ctx_.ui,
      [site = ctx_.settings.siteBase, cover = info.coverAddress, title = book_.title,
       lookup = hooks_.lookupBookmark] {
        // Without the cover's address the read goes to the site's base, whose page is no
        // picture.
        return ExtrasResult{net::ReadUrlBytes(site + cover), lookup ? lookup(title) : ""};
      },
      [self = shared_from_this(), opening](const ExtrasResult& extras) {
        self->ApplyExtras(opening, extras);
      });
}

void BookWindow::ApplyExtras(std::uint64_t opening, const ExtrasResult& extras) {
  if (opening != opening_) return;
  ctx_.ui.SetPicture(kBookWindow, Cover(), extras.cover);
  ctx_.ui.SetText(kBookWindow, Bookmark(), extras.bookmark);
  ctx_.ui.SetVisible(kBookWindow, InfoLoading(), false);
}

void BookWindow::LoadChapterList(const std::string& keepAddress) {
  const std::uint64_t load = ++listLoad_;
  ctx_.ui.SetVisible(kBookWindow, ListLoading(), true);
  ui::RunJob(
      ctx_.ui,
      [url = chapterListUrl_, comment = ctx_.settings.collectComment, keepAddress, id = book_.id,
       memory = hooks_.memory] {
        const net::FetchedPage fetched = net::FetchSitePage(url);
        if (fetched.failed && memory.chaptersOf) {
          // The site cannot be reached: the list as it was read last time.
          std::optional<KeptChapters> kept = memory.chaptersOf(id);
          if (kept && kept->listAddress == url) return ChapterListResult{kept->rows, keepAddress};
        }
        ChapterListResult r{ParseChapterList(fetched.text, comment), keepAddress};
        if (!fetched.failed && !r.rows.empty() && memory.keepChapters)
          memory.keepChapters(id, {url, r.rows});
        return r;
      },
      [self = shared_from_this(), load](const ChapterListResult& r) {
        self->ApplyChapterList(load, r);
      });
}

void BookWindow::ApplyChapterList(std::uint64_t load, const ChapterListResult& r) {
  // A list load overtaken by a newer one (a reload) or of a window that has gone writes
  // nothing: the newest one alone fills the list.
  if (load != listLoad_) return;
  ui::WindowLayer& ui = ctx_.ui;
  ui.ClearRows(kBookWindow, ChapterList());
  WriteChapterRows(ui, r.rows);
  if (!r.keepAddress.empty()) {
    for (std::size_t i = 0; i < r.rows.size(); ++i) {
      if (r.rows[i].address != r.keepAddress) continue;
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
  // Before the book page is in, the list's address is unknown: the list is on its way anyway.
  if (chapterListUrl_.empty()) return;
  ui::WindowLayer& ui = ctx_.ui;
  const int selected = ui.Selection(kBookWindow, ChapterList());
  const std::string keep = ui.Cell(kBookWindow, ChapterList(), selected, 1);
  ui.ClearRows(kBookWindow, ChapterList());
  LoadChapterList(keep);
}

}  // namespace zorvik::reader
