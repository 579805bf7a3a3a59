/*
 * Runs the download window on the window thread. Opening it loads the kept record on a job and
 * shows its counts. Start builds a Download from the context's settings and runs it as a job; the
 * job's progress callback writes into Shared, and the window's timer reads it back every 250 ms.
 * opening_ goes up on each creation and destruction, and every job's reply carries the value it
 * started under, so replies meant for a window that has since closed or reopened are dropped.
 * Export loads the record again, fetches the book page for the introduction and cover, and writes
 * the chosen format on a job.
 */
#include "reader/DownloadWindow.h"

#include <algorithm>
#include <optional>

#include "net/Fetch.h"
#include "net/FetchResult.h"
#include "reader/BookInfo.h"
#include "reader/CacheFiles.h"
#include "reader/Export.h"
#include "reader/SpecialFolder.h"
#include "text/Gbk.h"
#include "ui/ControlNames.h"
#include "ui/Job.h"

namespace zorvik::reader {

namespace {

using text::Gbk;
namespace dl = ui::names::download;

// Control names reach the window layer through Gbk, as every text the window shows does.
const std::string& Name(const char* utf8) { return Gbk(utf8); }
const std::string kWindow = dl::kWindow;

// How often the window shows the progress while a download runs.
constexpr int kTickMs = 250;

// Unknown (negative) gives nothing, so only the counts show; under a minute shows seconds, at
// least 1; otherwise minutes rounded up: 61 s gives (61+59)/60 = 2, 120 gives 2, 121 gives 3.
std::string TimeLeft(int seconds) {
  if (seconds < 0) return {};
  if (seconds < 60) return Gbk("，约剩 ") + std::to_string(std::max(seconds, 1)) + Gbk(" 秒");
  return Gbk("，约剩 ") + std::to_string((seconds + 59) / 60) + Gbk(" 分钟");
}

// The missing part is added only when at least one chapter is missing.
std::string Counted(const DownloadProgress& p) {
  std::string s =
      Gbk("已下载 ") + std::to_string(p.inCache) + "/" + std::to_string(p.total) + Gbk(" 章");
  if (p.missing > 0) s += Gbk("，缺 ") + std::to_string(p.missing) + Gbk(" 章");
  return s;
}

// total comes from the chapter list, not from the states; secondsLeft stays -1 because a kept
// record says nothing about speed.
DownloadProgress FromRecord(const DownloadRecord& r) {
  DownloadProgress p;
  p.total = static_cast<int>(r.chapters.size());
  for (ChapterState s : r.states) {
    if (s == ChapterState::kInCache) ++p.inCache;
    if (s == ChapterState::kMissing) ++p.missing;
  }
  return p;
}

// The kinds of file an export offers, in the order of ExportFormat's choice below.
const std::vector<std::string>& ExportKinds() {
  // Index 0 is EPUB, 1 is UTF-8 text, 2 is GBK text; Export maps the dialog's filter index by this
  // same order.
  static const std::vector<std::string> kinds = {
      Gbk("EPUB 电子书 (*.epub)"), Gbk("TXT 文本，UTF-8 (*.txt)"), Gbk("TXT 文本，GBK (*.txt)")};
  return kinds;
}

}  // namespace

// Shared between the window thread and the download's threads, always under mu; download is set by
// Start and cleared by Finished, so Cancel can reach the Download that is running.
struct DownloadWindow::Shared {
  std::mutex mu;
  DownloadProgress progress;
  bool fresh = false;  // a progress the window has not shown yet
  std::shared_ptr<Download> download;
};

// The load job's answer: no record when nothing is kept or when there is no load function.
struct DownloadWindow::LoadResult {
  std::optional<DownloadRecord> record;
};

struct DownloadWindow::ExportDone {
  ExportResult result;
  std::string path;
};

DownloadWindow::DownloadWindow(const core::Context& ctx, DownloadKeeping keeping)
    : ctx_(ctx), keeping_(std::move(keeping)), shared_(std::make_shared<Shared>()) {}

// While a download runs, a window showing another book is not destroyed; nextBook_ is taken up
// only by the next Created.
void DownloadWindow::Open(const core::Book& book) {
  ui::WindowLayer& ui = ctx_.ui;
  if (ui.IsOpen(kWindow) && book.id != book_.id && !running_) ui.DestroyWindow(kWindow);
  nextBook_ = book;
  ui.LoadWindow(kWindow);
}

// Raising opening_ makes any earlier load, download or export reply stale; inCache_ goes back to 0
// so Export stays disabled until a record shows chapters in the cache.
void DownloadWindow::Created() {
  ui::WindowLayer& ui = ctx_.ui;
  ++opening_;
  book_ = nextBook_;
  running_ = false;
  inCache_ = 0;
  ui.SetText(kWindow, "", Gbk("全本下载：《") + book_.title + Gbk("》"));
  ui.SetText(kWindow, Name(dl::kBookLabel),
             Gbk("《") + book_.title + Gbk("》 ") + book_.author + Gbk(" 著"));
  ui.SetText(kWindow, Name(dl::kStatusLabel), Gbk("正在读取下载记录..."));
  ui.SetProgress(kWindow, Name(dl::kProgress), 0, 1);
  SetRunning(false);
  ui.SetDisabled(kWindow, Name(dl::kExportButton), true);
  // The kept record is read off the window thread; the load function is copied into the job, and
  // without one the reply is "not yet downloaded".
  ui::RunJob(
      ui,
      [load = keeping_.load, id = book_.id] { return LoadResult{load ? load(id) : std::nullopt}; },
      [self = shared_from_this(), opening = opening_](const LoadResult& r) {
        self->ShowRecord(opening, r);
      });
}

// A reply for an earlier opening is ignored, and so is one that arrives after Start, which would
// overwrite the running download's own progress.
void DownloadWindow::ShowRecord(std::uint64_t opening, const LoadResult& r) {
  if (opening != opening_ || running_) return;
  ui::WindowLayer& ui = ctx_.ui;
  if (!r.record) {
    ui.SetText(kWindow, Name(dl::kStatusLabel), Gbk("尚未下载。点“开始下载”把全书存到本机。"));
    return;
  }
  const DownloadProgress p = FromRecord(*r.record);
  ShowProgress(p);
  // Partly fetched reads "continue" (for example 3 of 10); none or all fetched reads "start".
  ui.SetText(kWindow, Name(dl::kStartButton),
             p.inCache > 0 && p.inCache < p.total ? Gbk("继续下载") : Gbk("开始下载"));
}

// Raising opening_ here makes the running download's Finished and any export reply stale.
void DownloadWindow::WillBeDestroyed() {
  ++opening_;
  // A download under way stops; what it fetched is kept, and the next one goes on from there.
  Cancel();
  running_ = false;
}

// Start and Update both start a download, so both are locked while one runs; Cancel is usable only
// then; Export needs no download under way and at least one chapter in the cache; a timer period
// of 0 stops Tick.
void DownloadWindow::SetRunning(bool running) {
  ui::WindowLayer& ui = ctx_.ui;
  running_ = running;
  ui.SetDisabled(kWindow, Name(dl::kStartButton), running);
  ui.SetDisabled(kWindow, Name(dl::kUpdateButton), running);
  ui.SetDisabled(kWindow, Name(dl::kCancelButton), !running);
  ui.SetDisabled(kWindow, Name(dl::kExportButton), running || inCache_ == 0);
  ui.SetTimerPeriod(kWindow, Name(dl::kProgressTimer), running ? kTickMs : 0);
}

// Missing chapters count as done on the bar, so it fills once every chapter has been tried;
// max(total, 1) keeps the range above zero for an empty list.
void DownloadWindow::ShowProgress(const DownloadProgress& p) {
  ui::WindowLayer& ui = ctx_.ui;
  inCache_ = p.inCache;
  ui.SetProgress(kWindow, Name(dl::kProgress), p.inCache + p.missing, std::max(p.total, 1));
  ui.SetText(kWindow, Name(dl::kStatusLabel),
             Counted(p) + (running_ ? TimeLeft(p.secondsLeft) : std::string()));
  ui.SetDisabled(kWindow, Name(dl::kExportButton), running_ || p.inCache == 0);
}

// A second click while running does nothing; parallel and tries keep their defaults (2 and 3), and
// the cache folder is made before the Download is built.
void DownloadWindow::Start() {
  if (running_) return;
  ui::WindowLayer& ui = ctx_.ui;
  DownloadSettings s;
  s.siteBase = ctx_.settings.siteBase;
  s.serviceBase = ctx_.settings.serviceBase;
  s.collectComment = ctx_.settings.collectComment;
  s.cacheFolder = CacheFolderPath();
  s.pauseMs = ctx_.settings.downloadPauseMs;
  MakePrivateFolder(s.cacheFolder);
  auto download = std::make_shared<Download>(s, keeping_);
  {
    // The Download is published under the lock before the job starts, so Cancel can reach it;
    // fresh is cleared so Tick does not show the previous run's last progress.
    std::lock_guard lock(shared_->mu);
    shared_->download = download;
    shared_->fresh = false;
  }
  SetRunning(true);
  ui.SetText(kWindow, Name(dl::kStatusLabel), Gbk("正在读取章节列表..."));
  ui::RunJob(
      ui,
      [download, shared = shared_, book = book_] {
        // Called on the download's threads: it only stores the newest progress and flags it, and
        // the window thread shows it on its next Tick, so progresses between two ticks are
        // overwritten.
        return download->Run(book, [shared](const DownloadProgress& p) {
          std::lock_guard lock(shared->mu);
          shared->progress = p;
          shared->fresh = true;
        });
      },
      [self = shared_from_this(), opening = opening_](DownloadOutcome outcome) {
        self->Finished(opening, outcome);
      });
}

void DownloadWindow::Cancel() {
  // Locked so Finished cannot reset the pointer meanwhile; with no download under way nothing
  // happens.
  std::lock_guard lock(shared_->mu);
  if (shared_->download) shared_->download->Cancel();
}

// Returns without redrawing when nothing new came in since the last tick.
void DownloadWindow::Tick() {
  DownloadProgress p;
  {
    std::lock_guard lock(shared_->mu);
    if (!shared_->fresh) return;
    shared_->fresh = false;
    p = shared_->progress;
  }
  ShowProgress(p);
}

// The pointer is reset even for a stale opening, so a later Cancel no longer reaches the finished
// Download; p is the last progress the download reported.
void DownloadWindow::Finished(std::uint64_t opening, DownloadOutcome outcome) {
  DownloadProgress p;
  {
    std::lock_guard lock(shared_->mu);
    shared_->download.reset();
    p = shared_->progress;
  }
  // A window closed or reopened since Start shows nothing of this outcome.
  if (opening != opening_) return;
  ui::WindowLayer& ui = ctx_.ui;
  SetRunning(false);
  ShowProgress(p);
  std::string said;
  switch (outcome) {
    case DownloadOutcome::kComplete:
      said = Gbk("全本下载完成，共 ") + std::to_string(p.total) + Gbk(" 章。");
      break;
    case DownloadOutcome::kIncomplete:
      said = Counted(p) + Gbk("。缺的章节可点“更新”再试，导出时会注明。");
      break;
    case DownloadOutcome::kCancelled:
      said = Counted(p) + Gbk("，已取消。再点“继续下载”从这里接着下。");
      break;
    case DownloadOutcome::kSiteGone:
      said = Gbk("网站无法连接，下载已暂停：") + Counted(p) + Gbk("。稍后点“继续下载”接着下。");
      break;
    case DownloadOutcome::kSiteChanged:
      said = Gbk("网站页面格式已变化，暂时无法读取");
      break;
    case DownloadOutcome::kNotFound:
      said = Gbk("网站上找不到这本书。");
      break;
  }
  ui.SetText(kWindow, Name(dl::kStatusLabel), said);
  ui.SetText(kWindow, Name(dl::kStartButton),
             p.inCache > 0 && p.inCache < p.total ? Gbk("继续下载") : Gbk("开始下载"));
}

void DownloadWindow::AskExport() {
  // Export needs no job under way and at least one chapter in the cache folder.
  if (running_ || inCache_ == 0) return;
  ctx_.ui.AskSavePath(
      kWindow, Gbk("导出《") + book_.title + Gbk("》"), book_.title + ".epub", ExportKinds(),
      [self = shared_from_this(), opening = opening_](const std::string& path, int filter) {
        // Nothing is exported for an empty path or for a window reopened since the dialog was
        // asked for.
        if (opening == self->opening_ && !path.empty()) self->Export(path, filter);
      });
}

void DownloadWindow::Export(const std::string& chosen, int filter) {
  ui::WindowLayer& ui = ctx_.ui;
  // Filter 1 and 2 are the two text kinds; any other index exports EPUB.
  const ExportFormat format = filter == 1   ? ExportFormat::kTxtUtf8
                              : filter == 2 ? ExportFormat::kTxtGbk
                                            : ExportFormat::kEpub;
  // A name typed without its kind's ending gets it.
  std::string path = chosen;
  const std::string ending = format == ExportFormat::kEpub ? ".epub" : ".txt";
  // The check is case-sensitive: "book" becomes "book.txt", and "book.TXT" becomes "book.TXT.txt".
  if (path.size() < ending.size() ||
      path.compare(path.size() - ending.size(), ending.size(), ending) != 0)
    path += ending;
  // The buttons are locked as for a download while the export job runs.
  SetRunning(true);
  ui.SetText(kWindow, Name(dl::kStatusLabel), Gbk("正在导出..."));
  ui::RunJob(
      ui,
      [load = keeping_.load, book = book_, site = ctx_.settings.siteBase, path, format] {
        ExportBook e;
        e.id = book.id;
        e.title = book.title;
        e.author = book.author;
        // The introduction and the cover from the book page, when the site answers.
        const net::FetchedPage page = net::FetchSitePage(MakeBookAddresses(site, book.id).bookPage);
        if (!page.failed) {
          const BookInfo info = ParseBookPage(page.text, book.title);
          e.introduction = info.introduction;
          // The cover's address is joined to the site base.
          if (!info.coverAddress.empty()) e.cover = net::ReadUrlBytes(site + info.coverAddress);
        }
        const std::string folder = CacheFolderPath();
        // Chapters come from the kept record; any chapter without a state, or not marked in the
        // cache, gets an empty textFile, which the export writes as missing. With no record the
        // book has no chapters.
        if (std::optional<DownloadRecord> r = load ? load(book.id) : std::nullopt) {
          for (std::size_t i = 0; i < r->chapters.size(); ++i) {
            ExportChapter c;
            c.title = r->chapters[i].title;
            if (i < r->states.size() && r->states[i] == ChapterState::kInCache)
              c.textFile =
                  ChapterTextFolder(folder) + "/" + text::GbkToUtf8(r->chapters[i].address);
            e.chapters.push_back(std::move(c));
          }
        }
        return ExportDone{ExportBookTo(e, format, path), path};
      },
      [self = shared_from_this(), opening = opening_](const ExportDone& done) {
        if (opening != self->opening_) return;
        ui::WindowLayer& ui = self->ctx_.ui;
        self->SetRunning(false);
        // An export error shows both in the status line and in a warning box.
        if (!done.result.ok) {
          ui.SetText(kWindow, Name(dl::kStatusLabel), done.result.error);
          ui.ShowMessage(done.result.error, ui::kMbWarning);
          return;
        }
        // The path is converted to GBK for display, and the count of missing chapters is added
        // when there are any.
        std::string said = Gbk("已导出：") + text::Utf8ToGbk(done.path);
        if (!done.result.missing.empty())
          said += Gbk("（缺 ") + std::to_string(done.result.missing.size()) + Gbk(" 章）");
        ui.SetText(kWindow, Name(dl::kStatusLabel), said);
      });
}

// Each handler holds self, which keeps the window object alive while its handlers are registered;
// an empty control name binds the event to the window itself, and the event's details are ignored.
void DownloadWindow::Register() {
  ui::WindowLayer& ui = ctx_.ui;
  const auto self = shared_from_this();
  auto on = [&](const char* control, ui::EventKind kind, void (DownloadWindow::*action)()) {
    ui.On(kWindow, control[0] ? Name(control) : std::string(), kind,
          [self, action](const ui::Event&) { ((*self).*action)(); });
  };
  on("", ui::EventKind::Created, &DownloadWindow::Created);
  on("", ui::EventKind::WillBeDestroyed, &DownloadWindow::WillBeDestroyed);
  on(dl::kStartButton, ui::EventKind::Clicked, &DownloadWindow::Start);
  on(dl::kUpdateButton, ui::EventKind::Clicked, &DownloadWindow::Start);
  on(dl::kCancelButton, ui::EventKind::Clicked, &DownloadWindow::Cancel);
  on(dl::kExportButton, ui::EventKind::Clicked, &DownloadWindow::AskExport);
  on(dl::kProgressTimer, ui::EventKind::Timer, &DownloadWindow::Tick);
}

}  // namespace zorvik::reader
