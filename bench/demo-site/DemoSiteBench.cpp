// How fast the demo site answers, so that it is never the bottleneck of the reader's
// benchmarks: catalogue pages (rendered at start) and chapter pages (rendered per request),
// over loopback, with one worker thread per host. Bounded: a fixed number of requests each.
//
// Run: build/bench/demo-site/zorvik_demo_site_bench (items_per_second is pages per second).

#include <benchmark/benchmark.h>
#include <httplib.h>

#include <string>
#include <vector>

#include "Catalogue.h"
#include "DemoSite.h"
#include "ListPages.h"
#include "net/Fetch.h"

namespace {

using zorvik::demo::Catalogue;
using zorvik::demo::DemoSite;
using zorvik::demo::DemoSiteOptions;
using zorvik::demo::ListPages;

constexpr int kRequests = 4000;

DemoSite& Site() {
  static DemoSite* site = [] {
    DemoSiteOptions o;
    o.threads = 1;  // one core's worth of serving
    auto* s = new DemoSite(o);
    if (!s->Start()) std::abort();
    return s;
  }();
  return *site;
}

// Every page of the latest updates, the categories and the completed works, and the rankings.
std::vector<std::string> CataloguePaths() {
  std::vector<std::string> paths;
  const ListPages& lists = Site().Lists();
  for (int p = 1; p <= lists.LastPage(0); ++p)
    paths.push_back("/Book/ShowBookList.aspx?page=" + std::to_string(p));
  for (int c = 1; c <= 7; ++c)
    for (int p = 1; p <= lists.LastPage(c); ++p)
      paths.push_back("/Book/ShowBookList.aspx?tclassid=" + std::to_string(c) +
                      "&page=" + std::to_string(p));
  for (int p = 1; p <= lists.LastPage(8); ++p)
    paths.push_back("/Book/ShowBookOver.aspx?page=" + std::to_string(p));
  for (int id : ListPages::kRankingIds)
    paths.push_back("/Book/ShowBookTop.aspx?id=" + std::to_string(id));
  return paths;
}

std::vector<std::string> ChapterPaths() {
  std::vector<std::string> paths;
  const auto& books = Site().Books().Books();
  for (size_t i = 0; i < books.size(); i += 7) {
    const auto& b = books[i];
    paths.push_back(Catalogue::ChapterPath(b, 1 + static_cast<int>(i) % b.chapterCount));
  }
  return paths;
}

// The reader's own fetch routine: a new connection for every page, as the reader makes them.
void FetchEach(benchmark::State& state, const std::vector<std::string>& paths) {
  const std::string base = Site().SiteBase();
  size_t i = 0, bytes = 0;
  for (auto _ : state) {
    std::string page = zorvik::net::FetchPage(base + paths[i++ % paths.size()]);
    if (page.empty()) state.SkipWithError("empty page");
    bytes += page.size();
    benchmark::DoNotOptimize(page);
  }
  state.SetItemsProcessed(state.iterations());
  state.SetBytesProcessed(static_cast<int64_t>(bytes));
}

void BM_CataloguePagesNewConnection(benchmark::State& state) { FetchEach(state, CataloguePaths()); }
BENCHMARK(BM_CataloguePagesNewConnection)
    ->Iterations(kRequests)
    ->UseRealTime()
    ->Unit(benchmark::kMicrosecond);

void BM_ChapterPagesNewConnection(benchmark::State& state) { FetchEach(state, ChapterPaths()); }
BENCHMARK(BM_ChapterPagesNewConnection)
    ->Iterations(kRequests)
    ->UseRealTime()
    ->Unit(benchmark::kMicrosecond);

// One kept-alive connection: what the site itself costs per page.
void BM_CataloguePagesKeepAlive(benchmark::State& state) {
  const auto paths = CataloguePaths();
  httplib::Client client("127.0.0.1", Site().SitePort());
  client.set_keep_alive(true);
  client.set_tcp_nodelay(true);
  size_t i = 0, bytes = 0;
  for (auto _ : state) {
    auto res = client.Get(paths[i++ % paths.size()].c_str());
    if (!res || res->status != 200)
      state.SkipWithError("request failed");
    else
      bytes += res->body.size();
  }
  state.SetItemsProcessed(state.iterations());
  state.SetBytesProcessed(static_cast<int64_t>(bytes));
}
BENCHMARK(BM_CataloguePagesKeepAlive)
    ->Iterations(kRequests)
    ->UseRealTime()
    ->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
