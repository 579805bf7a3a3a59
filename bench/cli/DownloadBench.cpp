// A whole-book download of the demo site's 2,000-chapter book, as `zorvik-cli download` runs
// it (reader::Download::Run, two lines, no pause, into a fresh cache folder; once with no state
// kept and once keeping it in a library file as the command does), beside its floor: a bare
// loop fetching the same pages (the book page, the chapter list, the page template and every
// chapter) with net::FetchPage back to back, on one thread and on two. The demo site runs
// in-process on loopback. The four run side by side in each iteration; the counters give each
// one's mean time and the download's ratio to each floor (x_bare1, x_bare2). The target is at
// most 1.2 times the one-thread loop.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <filesystem>
#include <memory>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "Catalogue.h"
#include "DemoSite.h"
#include "app/Library.h"
#include "library/LocalLibrary.h"
#include "net/Fetch.h"
#include "reader/BookInfo.h"
#include "reader/ChapterList.h"
#include "reader/Download.h"

namespace {

using namespace zorvik;
namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

double Millis(Clock::duration d) { return std::chrono::duration<double, std::milli>(d).count(); }

struct Site {
  demo::DemoSite site;
  std::string bookId;
  std::string bookPage, listPage, pageTemplate;
  std::vector<std::string> chapters;  // every chapter's address, in order

  Site() {
    if (!site.Start()) throw std::runtime_error(site.Error());
    bookId = std::to_string(site.Books().LongBookId());
    bookPage = reader::MakeBookAddresses(site.SiteBase(), bookId).bookPage;
    listPage = reader::ParseBookPage(net::FetchPage(bookPage), {}).chapterListUrl;
    pageTemplate = site.ServiceBase() + "/ad/pagewisp/pagewisp.html";
    for (const reader::ChapterRow& row :
         reader::ParseChapterList(net::FetchPage(listPage), site.Options().collectComment))
      chapters.push_back(listPage + row.address);
    if (chapters.size() != demo::Catalogue::kLongBookChapters)
      throw std::runtime_error("the long book has " + std::to_string(chapters.size()) +
                               " chapters");
  }
};

Site& Shared() {
  static Site site;
  return site;
}

// A folder of the run's own, removed with everything in it.
class Folder {
 public:
  Folder() {
    std::string pattern = (fs::temp_directory_path() / "zorvik-download-bench-XXXXXX").string();
    path_ = ::mkdtemp(pattern.data());
  }
  ~Folder() {
    std::error_code ignored;
    fs::remove_all(path_, ignored);
  }
  const fs::path& Path() const { return path_; }

 private:
  fs::path path_;
};

// One whole-book download into a fresh cache folder, with the state kept in a library file in
// it or not kept; its time in ms, or a negative time when it did not complete.
double TimedDownload(const Site& s, bool keep) {
  reader::DownloadSettings settings;
  settings.siteBase = s.site.SiteBase();
  settings.serviceBase = s.site.ServiceBase();
  settings.collectComment = s.site.Options().collectComment;
  settings.parallel = 2;
  settings.pauseMs = 0;
  Folder folder;
  settings.cacheFolder = (folder.Path() / "zorvik").string();
  std::shared_ptr<library::LocalLibrary> library;
  if (keep) {
    library::LocalLibrary::Status status;
    library = library::LocalLibrary::Open(folder.Path() / "zorvik/library.sqlite", &status);
    if (!library) return -1;
  }
  const auto started = Clock::now();
  reader::Download download(settings,
                            library ? app::DownloadKeepingOn([library] { return library.get(); })
                                    : reader::DownloadKeeping{});
  const reader::DownloadOutcome outcome = download.Run({"", "", "", s.bookId});
  const double ms = Millis(Clock::now() - started);
  return outcome == reader::DownloadOutcome::kComplete ? ms : -1;
}

void FetchStart(const Site& s) {
  benchmark::DoNotOptimize(net::FetchPage(s.bookPage));
  benchmark::DoNotOptimize(net::FetchPage(s.listPage));
  benchmark::DoNotOptimize(net::FetchPage(s.pageTemplate));
}

// The floor: the same pages fetched back to back, on one thread or on two; ms.
double TimedBareLoop(const Site& s, int threads) {
  const auto started = Clock::now();
  FetchStart(s);
  std::atomic<std::size_t> next{0};
  auto line = [&] {
    for (std::size_t i; (i = next.fetch_add(1)) < s.chapters.size();)
      benchmark::DoNotOptimize(net::FetchPage(s.chapters[i]));
  };
  std::vector<std::thread> others;
  for (int t = 1; t < threads; ++t) others.emplace_back(line);
  line();
  for (std::thread& t : others) t.join();
  return Millis(Clock::now() - started);
}

// Each iteration runs the four side by side, in an order that turns from one iteration to the
// next, so that the machine's other load falls on all of them alike; the ratios are of their
// sums. The iteration's time is the download's (with no state kept).
void BM_DownloadBesideBareLoops(benchmark::State& state) {
  const Site& s = Shared();
  double bare1 = 0, bare2 = 0, download = 0, kept = 0;
  int turn = 0;
  for (auto _ : state) {
    double thisDownload = 0;
    for (int k = 0; k < 4; ++k) {
      switch ((k + turn) % 4) {
        case 0:
          bare1 += TimedBareLoop(s, 1);
          break;
        case 1:
          bare2 += TimedBareLoop(s, 2);
          break;
        case 2:
          thisDownload = TimedDownload(s, false);
          download += thisDownload;
          break;
        case 3: {
          const double ms = TimedDownload(s, true);
          if (ms < 0) thisDownload = -1;
          kept += ms;
          break;
        }
      }
    }
    ++turn;
    if (thisDownload < 0) {
      state.SkipWithError("a download did not complete");
      break;
    }
    state.SetIterationTime(thisDownload / 1000);
  }
  const double n = std::max(1, turn);
  state.counters["bare_1_thread_ms"] = bare1 / n;
  state.counters["bare_2_threads_ms"] = bare2 / n;
  state.counters["download_ms"] = download / n;
  state.counters["kept_download_ms"] = kept / n;
  state.counters["download_x_bare1"] = download / bare1;
  state.counters["download_x_bare2"] = download / bare2;
  state.counters["kept_x_bare1"] = kept / bare1;
  state.counters["kept_x_bare2"] = kept / bare2;
}

BENCHMARK(BM_DownloadBesideBareLoops)
    ->Unit(benchmark::kMillisecond)
    ->UseManualTime()
    ->Iterations(8);

}  // namespace

BENCHMARK_MAIN();
