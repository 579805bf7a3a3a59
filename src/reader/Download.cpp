/*
 * Downloads a whole book into the cache folder. Run reads the book page for the list's address and
 * parses the list. It sets each chapter's state from the files already on disk, then stores and
 * keeps that record under mu_. Fetch then fetches the chapters still to do on one or two threads,
 * writing each chapter's text and its filled page. Progress is reported after every chapter, and
 * Cancel wakes any pause so the threads stop at their next check.
 */
#include "reader/Download.h"

#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <map>
#include <thread>

#include "net/Fetch.h"
#include "net/FetchResult.h"
#include "reader/BookInfo.h"
#include "reader/CacheFiles.h"
#include "reader/ChapterText.h"
#include "text/Gbk.h"

namespace zorvik::reader {

namespace {

using Clock = std::chrono::steady_clock;

// The page a chapter is written into when the service host's template cannot be had: the same
// markers, plainly.
const std::string& FallbackTemplate() {
  return text::Gbk(
      "<html><head><meta http-equiv=\"Content-Type\" content=\"text/html; charset=gbk\" />"
      "<title><!--章节名--></title></head><body><h1><!--章节名--></h1>"
      "<div id=\"text\"><!--正文开始--></div></body></html>");
}

// Readable, not merely present: a file that cannot be read counts as absent, and its chapter is
// fetched again.
bool Exists(const std::string& path) { return ::access(path.c_str(), R_OK) == 0; }

// How often the state is kept while chapters come in.
constexpr auto kKeepEvery = std::chrono::seconds(1);

}  // namespace

// The book window writes a read chapter's text into this same folder, so a download finds those
// chapters in the cache.
std::string ChapterTextFolder(const std::string& cacheFolder) { return cacheFolder + "/text"; }

Download::Download(DownloadSettings settings, DownloadKeeping keeping)
    : settings_(std::move(settings)), keeping_(std::move(keeping)) {
  // Settings are brought into range: parallel 4 becomes 2 and 0 becomes 1; tries is at least 1, so
  // every chapter is tried once; a negative pause becomes 0.
  settings_.parallel = std::clamp(settings_.parallel, 1, 2);
  settings_.tries = std::max(settings_.tries, 1);
  settings_.pauseMs = std::max(settings_.pauseMs, 0);
}

void Download::Cancel() {
  {
    std::lock_guard lock(mu_);
    // Set under the lock the pauses wait on and then notified, so a Pause about to wait cannot
    // miss the change.
    cancelled_ = true;
  }
  wake_.notify_all();
}

bool Download::Pause(int ms) {
  std::unique_lock lock(mu_);
  // True when the whole pause passed, false as soon as the download is cancelled; Pause(0) only
  // reports whether it is cancelled.
  return !wake_.wait_for(lock, std::chrono::milliseconds(ms), [this] { return cancelled_.load(); });
}

DownloadRecord Download::Record() const {
  std::lock_guard lock(mu_);
  // A copy taken under the lock, so keeping gets a consistent record while the lines write states.
  return record_;
}

DownloadOutcome Download::Run(const core::Book& book,
                              const std::function<void(const DownloadProgress&)>& progress) {
  std::optional<DownloadRecord> kept = keeping_.load ? keeping_.load(book.id) : std::nullopt;
  DownloadRecord r;
  r.book = book;
  if (kept) {
    if (r.book.title.empty()) r.book.title = kept->book.title;
    if (r.book.author.empty()) r.book.author = kept->book.author;
  }

  // The list's address, from the book page; the book's title and author too when only its id
  // was given.
  const net::FetchedPage bookPage =
      net::FetchSitePage(MakeBookAddresses(settings_.siteBase, book.id).bookPage);
  if (bookPage.failed) return DownloadOutcome::kSiteGone;
  const BookInfo info = ParseBookPage(bookPage.text, r.book.title);
  // Without a list address, BookPageLooksChanged tells a changed site from a book that is not
  // there.
  if (info.chapterListUrl.empty()) {
    return BookPageLooksChanged(bookPage.text) ? DownloadOutcome::kSiteChanged
                                               : DownloadOutcome::kNotFound;
  }
  if (r.book.title.empty() || r.book.author.empty()) {
    const BookHeading heading = ParseBookHeading(bookPage.text);
    if (r.book.title.empty()) r.book.title = heading.title;
    if (r.book.author.empty()) r.book.author = heading.author;
  }
  r.listAddress = info.chapterListUrl;

  const net::FetchedPage listPage = net::FetchSitePage(r.listAddress);
  if (listPage.failed) return DownloadOutcome::kSiteGone;
  r.chapters = ParseChapterList(listPage.text, settings_.collectComment);
  if (r.chapters.empty()) {
    return ChapterListLooksChanged(listPage.text, settings_.collectComment)
               ? DownloadOutcome::kSiteChanged
               : DownloadOutcome::kNotFound;
  }

  // What was kept of each chapter still on the list; a chapter new on the site is to fetch.
  std::map<std::string, ChapterState> before;
  if (kept) {
    for (std::size_t i = 0; i < kept->chapters.size() && i < kept->states.size(); ++i)
      before[kept->chapters[i].address] = kept->states[i];
  }
  const std::string texts = ChapterTextFolder(settings_.cacheFolder);
  MakePrivateFolder(texts);
  r.states.reserve(r.chapters.size());
  // A chapter counts as in the cache only when its address is a plain name and both its text and
  // its page are readable; any other chapter starts as kToFetch.
  for (const ChapterRow& c : r.chapters) {
    ChapterState s = ChapterState::kToFetch;
    const std::string name = text::GbkToUtf8(c.address);
    // Whatever the record says, the cache folder decides: a chapter read in the book window
    // is there already, and one whose files were removed is fetched again.
    if (IsPlainFileName(c.address) && Exists(texts + "/" + name) &&
        Exists(settings_.cacheFolder + "/" + name)) {
      s = ChapterState::kInCache;
    } else if (const auto it = before.find(c.address);
               it != before.end() && it->second == ChapterState::kMissing) {
      s = ChapterState::kToFetch;  // tried again: the site may have it now
    }
    r.states.push_back(s);
  }
  {
    std::lock_guard lock(mu_);
    record_ = std::move(r);
  }
  // Kept before any fetch, so a run stopped early still leaves the whole list and its states.
  if (keeping_.save) keeping_.save(Record());
  const DownloadOutcome outcome = Fetch(progress);
  if (keeping_.save) keeping_.save(Record());
  return outcome;
}

DownloadOutcome Download::Fetch(const std::function<void(const DownloadProgress&)>& progress) {
  std::vector<std::size_t> todo;
  DownloadProgress p;
  std::string pageTemplate;
  {
    std::lock_guard lock(mu_);
    p.total = static_cast<int>(record_.chapters.size());
    for (std::size_t i = 0; i < record_.states.size(); ++i) {
      if (record_.states[i] == ChapterState::kInCache) {
        ++p.inCache;
      } else {
        todo.push_back(i);
      }
    }
  }
  if (progress) progress(p);
  // The template is fetched once per run, and only when some chapter needs it.
  if (!todo.empty()) {
    const net::FetchedPage t =
        net::FetchSitePage(settings_.serviceBase + "/ad/pagewisp/pagewisp.html");
    pageTemplate = t.failed || t.text.empty() ? FallbackTemplate() : t.text;
  }

  std::atomic<std::size_t> next{0};
  std::atomic<bool> siteGone{false};
  const Clock::time_point started = Clock::now();
  int fetchedNow = 0;  // this run's, for the time left
  Clock::time_point keptAt = started;
  std::mutex progressMu;

  auto line = [&] {
    bool first = true;
    while (!cancelled_ && !siteGone) {
      const std::size_t k = next.fetch_add(1);
      if (k >= todo.size()) return;
      if (!first && !Pause(settings_.pauseMs)) return;
      first = false;
      const std::size_t i = todo[k];
      ChapterRow row;
      std::string listAddress;
      {
        std::lock_guard lock(mu_);
        row = record_.chapters[i];
        listAddress = record_.listAddress;
      }
      ChapterState state = ChapterState::kMissing;
      if (IsPlainFileName(row.address)) {
        for (int t = 0; t < settings_.tries && !cancelled_; ++t) {
          // Waits grow with each try: with pauseMs 1000, try 2 waits 1500 ms and try 3 waits 2000
          // ms.
          if (t > 0 && !Pause(settings_.pauseMs + 500 * t)) break;
          const net::FetchedPage page = net::FetchSitePage(listAddress + row.address);
          // A failed fetch on the last try marks the site gone, which ends both lines after their
          // current chapter.
          if (page.failed) {
            // Nothing answers: the site has gone; the download pauses, to go on later.
            if (t + 1 == settings_.tries) siteGone = true;
            continue;
          }
          // A changed page or a site message is tried again; after the last try the chapter stays
          // kMissing.
          if (ChapterPageLooksChanged(page.text) || SiteMessage(page.text).size() > 0) continue;
          const std::string text = CleanChapterText(page.text);
          const std::string name = text::GbkToUtf8(row.address);
          // The text first: a chapter counts as in the cache folder once its page is there.
          if (WriteCacheFile(ChapterTextFolder(settings_.cacheFolder), name, text) &&
              WriteCacheFile(settings_.cacheFolder, name,
                             FillTemplate(pageTemplate, row.title, text))) {
            state = ChapterState::kInCache;
          }
          break;
        }
      }
      // A chapter cut short by cancelling or by a lost site goes back to kToFetch rather than
      // kMissing.
      if (state != ChapterState::kInCache && (cancelled_ || siteGone)) {
        state = ChapterState::kToFetch;  // not tried to the end: the next run tries it
      }
      bool keep = false;
      DownloadProgress now;
      {
        std::lock_guard lock(mu_);
        record_.states[i] = state;
      }
      {
        std::lock_guard lock(progressMu);
        if (state == ChapterState::kInCache) ++p.inCache, ++fetchedNow;
        if (state == ChapterState::kMissing) ++p.missing;
        const int left = p.total - p.inCache - p.missing;
        const double elapsed = std::chrono::duration<double>(Clock::now() - started).count();
        // Time left comes from this run's own speed: 4 chapters in 20 s with 10 left gives 20 / 4
        // * 10 = 50 s; fewer than 3 fetched gives -1.
        p.secondsLeft = fetchedNow >= 3 ? static_cast<int>(elapsed / fetchedNow * left + 0.5) : -1;
        now = p;
        // The record is kept at most once a second; the choice is made under progressMu, but the
        // keeping is done outside every lock.
        if (Clock::now() - keptAt >= kKeepEvery) {
          keptAt = Clock::now();
          keep = true;
        }
      }
      if (progress) progress(now);
      if (keep && keeping_.save) keeping_.save(Record());
    }
  };
  std::vector<std::thread> lines;
  // A second thread starts only when parallel is 2 and at least two chapters are to do; the
  // calling thread runs a line itself.
  for (int l = 1; l < settings_.parallel && todo.size() > 1; ++l) lines.emplace_back(line);
  line();
  for (std::thread& t : lines) t.join();

  p.secondsLeft = 0;
  if (progress) progress(p);
  // Cancelling outranks a lost site, which outranks chapters left missing.
  if (cancelled_) return DownloadOutcome::kCancelled;
  if (siteGone) return DownloadOutcome::kSiteGone;
  return p.missing > 0 ? DownloadOutcome::kIncomplete : DownloadOutcome::kComplete;
}

}  // namespace zorvik::reader
