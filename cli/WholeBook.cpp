/*
 * Runs the download and export commands on the reader's download engine and library file.
 * DownloadBook checks the cache folder, opens the library, and runs reader::Download with a Ticker
 * fed by its progress and an Interruption whose callback cancels it. It then turns the
 * DownloadRecord into a summary and the DownloadOutcome into a code and message. ExportBook loads
 * the kept record, points each in-cache chapter at its text file, and takes the introduction and
 * cover from the live book page when it answers. It writes the file with reader::ExportBookTo,
 * which an atomic flag set by the Interruption stops. Both fill an Outcome: out for standard
 * output, warnings and error for standard error.
 */
#include "WholeBook.h"

#include <unistd.h>

#include <atomic>
#include <chrono>
#include <csignal>
#include <filesystem>
#include <memory>
#include <mutex>
#include <optional>
#include <utility>

#include "Interruption.h"
#include "Output.h"
#include "app/Library.h"
#include "library/LocalLibrary.h"
#include "net/Fetch.h"
#include "net/FetchResult.h"
#include "reader/BookInfo.h"
#include "reader/CacheFiles.h"
#include "reader/Download.h"
#include "reader/Export.h"
#include "reader/SpecialFolder.h"
#include "text/Gbk.h"

namespace zorvik::cli {
namespace {

namespace fs = std::filesystem;
using text::GbkToUtf8;
using Status = library::LocalLibrary::Status;

// --- The reader's library ---

std::string Why(Status status) {
  // Only called after Open failed, so kOpen falls through to the generic reason rather than having
  // one of its own.
  switch (status) {
    case Status::kOpen:
      break;
    case Status::kNotALibrary:
      return "it is damaged or not the reader's";
    case Status::kNewer:
      return "a newer version of the reader wrote it";
    case Status::kReadOnly:
      return "it cannot be written";
    case Status::kLocked:
      return "another program holds it locked";
    case Status::kCannotOpen:
      return "it cannot be opened";
  }
  // Reached for kOpen and for any value outside the listed enumerators.
  return "it cannot be opened";
}

// The reader's library file, open; nullptr, with why in *warning, when it cannot be used. The
// file is never overwritten for that.
std::shared_ptr<library::LocalLibrary> OpenLibrary(std::string* warning) {
  // Both outputs of Open start defined, so the message is well formed even when Open sets neither.
  Status status = Status::kOpen;
  std::string detail;
  const fs::path file = library::LocalLibrary::DefaultFile();
  std::shared_ptr<library::LocalLibrary> opened =
      library::LocalLibrary::Open(file, &status, &detail);
  // The message names the path, or "(no data folder)" when DefaultFile gave an empty one, then the
  // reason, then Open's detail in parentheses if it gave any.
  if (!opened) {
    *warning = "the library file " +
               (file.empty() ? std::string("(no data folder)") : file.string()) +
               " cannot be used: " + Why(status) + (detail.empty() ? "" : " (" + detail + ")");
  }
  // Callers go on without the library: download runs unkept, and export reports the book as not
  // downloaded.
  return opened;
}

reader::DownloadKeeping KeepingOn(const std::shared_ptr<library::LocalLibrary>& library) {
  // An empty DownloadKeeping when the library could not be opened; the callers read it as "nothing
  // kept".
  if (!library) return {};
  // The lambda captures the shared_ptr by value, so it holds its own reference and the library
  // stays open as long as that function object exists.
  return app::DownloadKeepingOn([library] { return library.get(); });
}

std::string Again(const std::string& id) {
  // Callers append " again ..." or " first", e.g. "run 'PROG download 123' again to go on".
  return std::string("run '") + kProgramName + " download " + id + "'";
}

// --- Progress ---

// The live status line, shown a few times a second at most, from any thread.
class Ticker {
 public:
  // Copies live.status; when that is empty (standard error is not a terminal), Show and Clear
  // print nothing.
  explicit Ticker(const Live& live) : status_(live.status) {}
  void Show(const std::string& line) {
    // Checked before locking, so a Ticker without a status function costs no lock on each progress
    // call.
    if (!status_) return;
    // Progress may arrive from the engine's worker threads, so the throttle state is guarded.
    std::lock_guard lock(mu_);
    const auto now = std::chrono::steady_clock::now();
    // The first line is always shown; after that, lines less than 200 ms after the last shown one
    // are dropped, not queued. The newest state therefore appears only on a later call.
    if (shown_ && now - last_ < std::chrono::milliseconds(200)) return;
    shown_ = true;
    last_ = now;
    status_(line);
  }
  // Takes the line away.
  void Clear() {
    std::lock_guard lock(mu_);
    // The empty line lets the terminal's status function erase the line, and it is sent only if
    // something was drawn. Callers clear before output goes to standard output, so results never
    // share the status line.
    if (status_ && shown_) status_("");
    // Resetting shown_ makes the next Show draw at once instead of waiting out the 200 ms.
    shown_ = false;
  }

 private:
  std::function<void(const std::string&)> status_;
  std::mutex mu_;
  bool shown_ = false;
  std::chrono::steady_clock::time_point last_;
};

std::string TimeLeft(int seconds) {
  // Below a minute the value is shown in seconds, raised to at least 1, e.g. 0 gives "1 s".
  if (seconds < 60) return std::to_string(std::max(seconds, 1)) + " s";
  // Rounds up to whole minutes: 61 s gives 2 min, and 3661 s gives 62 min, shown as "1 h 2 min".
  const int minutes = (seconds + 59) / 60;
  if (minutes < 60) return std::to_string(minutes) + " min";
  return std::to_string(minutes / 60) + " h " + std::to_string(minutes % 60) + " min";
}

std::string ProgressLine(const reader::DownloadProgress& p) {
  std::string line = std::to_string(p.inCache) + "/" + std::to_string(p.total) + " chapters";
  if (p.missing > 0) line += ", " + std::to_string(p.missing) + " missing";
  // The estimate is left out while it is not positive, e.g. "120/300 chapters, 2 missing, about 5
  // min left".
  if (p.secondsLeft > 0) line += ", about " + TimeLeft(p.secondsLeft) + " left";
  return line;
}

// --- Download ---

struct Counts {
  int total = 0, inCache = 0, missing = 0, toFetch = 0;
};

Counts CountsOf(const reader::DownloadRecord& r) {
  Counts c;
  // Chapters past the end of states count as still to fetch. Example: 10 chapters with 6 states, 4
  // in cache and 1 missing, give toFetch 10 - 4 - 1 = 5.
  c.total = static_cast<int>(r.chapters.size());
  for (std::size_t i = 0; i < r.chapters.size(); ++i) {
    const reader::ChapterState s =
        i < r.states.size() ? r.states[i] : reader::ChapterState::kToFetch;
    if (s == reader::ChapterState::kInCache) ++c.inCache;
    if (s == reader::ChapterState::kMissing) ++c.missing;
  }
  c.toFetch = c.total - c.inCache - c.missing;
  return c;
}

std::string Summary(const Invocation& inv, const reader::DownloadRecord& r, const Counts& c,
                    const std::string& cacheFolder) {
  // The JSON form flags the counts as numbers; title and author are stored as GBK and are
  // converted to UTF-8 in both forms.
  if (inv.json) {
    return JsonObject({{"id", r.book.id},
                       {"title", GbkToUtf8(r.book.title)},
                       {"author", GbkToUtf8(r.book.author)},
                       {"chapters", std::to_string(c.total), true},
                       {"in_cache", std::to_string(c.inCache), true},
                       {"missing", std::to_string(c.missing), true},
                       {"to_fetch", std::to_string(c.toFetch), true},
                       {"cache_folder", cacheFolder}}) +
           "\n";
  }
  std::string line = "book " + r.book.id + " 《" + GbkToUtf8(r.book.title) +
                     "》: " + std::to_string(c.inCache) + "/" + std::to_string(c.total) +
                     " chapters in the cache, " + std::to_string(c.missing) + " missing";
  // The "to fetch" part appears only when something is left, which is the case after an
  // interruption or a site failure.
  if (c.toFetch > 0) line += ", " + std::to_string(c.toFetch) + " to fetch";
  return line + "\n";
}

// --- Export ---

struct Absent {
  // The number appears in the warning; 0 makes it read "a chapter" instead.
  int number = 0;  // from 1; 0 when not known
  std::string title;
};

}  // namespace

Outcome DownloadBook(const Invocation& inv, const core::Settings& settings, const Live& live) {
  // arguments[0] must exist; the book id is taken unchecked.
  const std::string& id = inv.arguments[0];
  reader::DownloadSettings s;
  s.siteBase = settings.siteBase;
  s.serviceBase = settings.serviceBase;
  s.collectComment = settings.collectComment;
  s.cacheFolder = reader::CacheFolderPath();
  // --pause overrides the configured pause between requests.
  s.pauseMs = inv.pauseMs.value_or(settings.downloadPauseMs);
  // The folder is created and checked for write access before any network work, so a bad cache
  // folder fails fast with kLocal.
  if (!reader::MakePrivateFolder(s.cacheFolder) || ::access(s.cacheFolder.c_str(), W_OK) != 0) {
    return Fail(kLocal, "cannot write the cache folder " + s.cacheFolder);
  }

  Outcome o;
  std::string warning;
  const std::shared_ptr<library::LocalLibrary> library = OpenLibrary(&warning);
  // A library that cannot be used is not fatal here: chapters still land in the cache, but the
  // state that lets a later run or the reader resume is not kept.
  if (!library) o.warnings.push_back(warning + "; the download goes on without keeping its state");

  reader::Download download(s, KeepingOn(library));
  Ticker ticker(live);
  reader::DownloadOutcome outcome;
  int signal = 0;
  {
    // The Interruption lives only for the run. Its signal number is read before it goes out of
    // scope, and that number decides the exit code below.
    Interruption interruption([&download] { download.Cancel(); });
    outcome = download.Run({"", "", "", id}, [&ticker](const reader::DownloadProgress& p) {
      ticker.Show(ProgressLine(p));
    });
    signal = interruption.Signal();
  }
  // Cleared before any result text is built, so the summary never shares the terminal line with
  // progress.
  ticker.Clear();

  const reader::DownloadRecord r = download.Record();
  const Counts c = CountsOf(r);
  // No summary when the chapter list was never read, e.g. a book the site does not have.
  if (!r.chapters.empty()) o.out = Summary(inv, r, c, s.cacheFolder);
  const std::string bookPage = reader::MakeBookAddresses(settings.siteBase, id).bookPage;
  switch (outcome) {
    case reader::DownloadOutcome::kComplete:
      break;
    case reader::DownloadOutcome::kIncomplete:
      o.code = kIncomplete;
      o.error =
          c.missing == 1
              ? "1 chapter is missing after its tries; " + Again(id) + " again to try it again"
              : std::to_string(c.missing) + " chapters are missing after their tries; " +
                    Again(id) + " again to try them again";
      break;
    case reader::DownloadOutcome::kCancelled:
      // kSignalled plus the signal number; SIGINT is assumed when the cancellation did not record
      // one.
      o.code = kSignalled + (signal ? signal : SIGINT);
      o.error = "interrupted: what was fetched is kept; " + Again(id) + " again to go on";
      break;
    case reader::DownloadOutcome::kSiteGone:
      o.code = kNetwork;
      // With no chapter list yet, the book page itself got no answer. Otherwise the run stopped
      // midway, and running it again resumes.
      o.error = r.chapters.empty() ? "no answer from " + GbkToUtf8(bookPage)
                                   : "the site stopped answering: the download is paused; " +
                                         Again(id) + " again to go on";
      break;
    case reader::DownloadOutcome::kSiteChanged:
      o.code = kSiteChanged;
      o.error = "the site has changed its pages: book " + id + " cannot be read any more";
      break;
    case reader::DownloadOutcome::kNotFound:
      o.code = kNotFound;
      o.error = "book " + id + ": the site has no such book";
      break;
  }
  return o;
}

Outcome ExportBook(const Invocation& inv, const core::Settings& settings, const Live& live) {
  const std::string& id = inv.arguments[0];
  Outcome o;
  std::string warning;
  // Unlike download, export cannot go on without the library, because the kept record is its only
  // source of chapter states.
  const std::shared_ptr<library::LocalLibrary> library = OpenLibrary(&warning);
  std::optional<reader::DownloadRecord> r;
  if (library) {
    r = KeepingOn(library).load(id);
  } else {
    o.warnings.push_back(warning);
  }
  // Without a library r stays empty, so that case is also reported as "not downloaded", with the
  // library warning above it.
  if (!r) {
    o.code = kNotFound;
    o.error = "book " + id + " is not downloaded; " + Again(id) + " first";
    return o;
  }

  reader::ExportBook e;
  e.id = id;
  e.title = r->book.title;
  e.author = r->book.author;
  const std::string texts = reader::ChapterTextFolder(reader::CacheFolderPath());
  std::vector<Absent> absent;
  int inCache = 0;
  for (std::size_t i = 0; i < r->chapters.size(); ++i) {
    reader::ExportChapter chapter;
    chapter.title = r->chapters[i].title;
    // Only chapters the record marks as in cache get a text file path; the rest are exported with
    // an empty path.
    if (i < r->states.size() && r->states[i] == reader::ChapterState::kInCache) {
      chapter.textFile = texts + "/" + GbkToUtf8(r->chapters[i].address);
      ++inCache;
    }
    std::error_code ignored;
    // A chapter is absent when it has no path or its file is gone from disk. An error from exists
    // also counts as absent, because the error_code overload returns false then.
    if (chapter.textFile.empty() || !fs::exists(chapter.textFile, ignored)) {
      absent.push_back({static_cast<int>(i) + 1, GbkToUtf8(chapter.title)});
    }
    e.chapters.push_back(std::move(chapter));
  }
  // Counted from the record's states rather than from files found, so a book whose files were all
  // deleted still gets this far and lists each chapter as absent.
  if (inCache == 0) {
    o.code = kNotFound;
    o.error = "no chapter of book " + id + " is in the cache folder; " + Again(id) + " first";
    return o;
  }

  // The introduction and the cover from the book page, when the site answers.
  const std::string bookPage = reader::MakeBookAddresses(settings.siteBase, id).bookPage;
  const net::FetchedPage page = net::FetchSitePage(bookPage);
  // A failed page fetch only costs the introduction and the cover; the chapters are exported all
  // the same.
  if (page.failed) {
    o.warnings.push_back("no answer from " + GbkToUtf8(bookPage) +
                         ": the export has no introduction and no cover");
  } else {
    const reader::BookInfo info = reader::ParseBookPage(page.text, e.title);
    e.introduction = info.introduction;
    if (!info.coverAddress.empty())
      e.cover = net::ReadUrlBytes(settings.siteBase + info.coverAddress);
    // The book heading is parsed only when the kept record lacks the title or the author, and it
    // fills only the field that is empty.
    if (e.title.empty() || e.author.empty()) {
      const reader::BookHeading heading = reader::ParseBookHeading(page.text);
      if (e.title.empty()) e.title = heading.title;
      if (e.author.empty()) e.author = heading.author;
    }
  }

  // "epub" wins whatever the encoding; for text, only "gbk" selects GBK and any other value gives
  // UTF-8.
  const reader::ExportFormat format = inv.format == "epub"    ? reader::ExportFormat::kEpub
                                      : inv.encoding == "gbk" ? reader::ExportFormat::kTxtGbk
                                                              : reader::ExportFormat::kTxtUtf8;
  Ticker ticker(live);
  std::atomic<bool> stop{false};
  reader::ExportResult result;
  int signal = 0;
  {
    Interruption interruption([&stop] { stop = true; });
    result = reader::ExportBookTo(e, format, fs::path(inv.outputFile),
                                  [&](std::size_t written, std::size_t chapters) {
                                    ticker.Show("exporting: " + std::to_string(written) + "/" +
                                                std::to_string(chapters) + " chapters");
                                    // Returning false asks ExportBookTo to stop. The flag set by a
                                    // signal therefore takes effect at the next chapter's progress
                                    // call.
                                    return !stop;
                                  });
    signal = interruption.Signal();
  }
  ticker.Clear();
  if (!result.ok) {
    // A failed export after a signal counts as an interruption, and one without a signal counts as
    // a write error, whose text comes back as GBK.
    if (signal) {
      o.code = kSignalled + signal;
      o.error = "interrupted: " + inv.outputFile + " was not written";
    } else {
      o.code = kLocal;
      o.error = "cannot write " + inv.outputFile + ": " + GbkToUtf8(result.error);
    }
    return o;
  }

  // The chapters the export lacks, by number when the export's list is the one made here.
  if (absent.size() != result.missing.size()) {
    absent.clear();
    for (const std::string& title : result.missing) absent.push_back({0, GbkToUtf8(title)});
  }
  for (const Absent& a : absent) {
    o.warnings.push_back(
        (a.number ? "chapter " + std::to_string(a.number) : std::string("a chapter")) +
        " is missing from the export: " + a.title);
  }
  const int total = static_cast<int>(e.chapters.size());
  // The missing count comes from the export's result, not from the local list.
  const int missing = static_cast<int>(result.missing.size());
  if (inv.json) {
    o.out = JsonObject({{"id", id},
                        {"title", GbkToUtf8(e.title)},
                        {"file", inv.outputFile},
                        {"format", format == reader::ExportFormat::kEpub     ? "epub"
                                   : format == reader::ExportFormat::kTxtGbk ? "txt-gbk"
                                                                             : "txt-utf8"},
                        {"chapters", std::to_string(total), true},
                        {"missing", std::to_string(missing), true}}) +
            "\n";
  } else {
    o.out = "book " + id + " 《" + GbkToUtf8(e.title) + "》 exported to " + inv.outputFile + ": " +
            std::to_string(total) + " chapters, " + std::to_string(missing) + " missing\n";
  }
  return o;
}

}  // namespace zorvik::cli
