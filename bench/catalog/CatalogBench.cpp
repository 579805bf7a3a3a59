// A catalogue label click and a paging move, end to end through the handlers (fetch, parse,
// rows written through the window layer, loading panel hidden), beside the bare fetch of the
// same page with the same routine. The demo site runs in-process on loopback.
#include <benchmark/benchmark.h>

#include "DemoSite.h"
#include "catalog/CatalogHandlers.h"
#include "catalog/MainWindowNames.h"
#include "net/Fetch.h"
#include "text/Gbk.h"
#include "ui/headless/HeadlessUser.h"
#include "ui/headless/HeadlessWindowLayer.h"

namespace {

using namespace zorvik;

// The loopback site, settings aimed at it, the headless window layer, the user acting on it and
// the context built from them. ctx is declared last, so it is destroyed first.
struct Reader {
  demo::DemoSite site;
  core::Settings settings;
  core::ProgramState state;
  std::unique_ptr<ui::HeadlessWindowLayer> ui;
  std::unique_ptr<ui::HeadlessUser> user;  // plays the user
  std::unique_ptr<core::Context> ctx;

  Reader() {
    if (!site.Start()) throw std::runtime_error(site.Error());
    settings = core::Settings::Defaults();
    settings.siteBase = site.SiteBase();
    settings.serviceBase = site.ServiceBase();
    // The window layer takes the service base, so the settings must point at the site before this
    // line.
    ui = std::make_unique<ui::HeadlessWindowLayer>(settings.serviceBase);
    user = std::make_unique<ui::HeadlessUser>(*ui);
    ctx = std::make_unique<core::Context>(core::Context{*ui, settings, state});
    catalog::Install(*ctx);
    ui->LoadWindow(catalog::names::kMainWindow);
    // Lets whatever loading the window started finish before any click is timed.
    ui->WaitForWorkers();
  }
};

// One Reader, built on the first call, is shared by all four benchmarks, so start-up is never
// timed and program state carries from one benchmark to the next.
Reader& Shared() {
  static Reader reader;
  return reader;
}

void BM_BareFetchCategoryPage(benchmark::State& state) {
  Reader& r = Shared();
  const std::string url = r.site.SiteBase() + "/Book/ShowBookList.aspx?tclassid=1&page=1";
  for (auto _ : state) benchmark::DoNotOptimize(net::FetchPage(url));
}

void BM_CategoryLabelClick(benchmark::State& state) {
  Reader& r = Shared();
  const std::string label = text::Gbk("玄幻魔法_");
  for (auto _ : state) {
    // The wait makes each iteration last until the workers have fetched, parsed and written the
    // rows.
    r.user->Click(catalog::names::kMainWindow, label);
    r.ui->WaitForWorkers();
  }
  if (r.ui->RowCount(catalog::names::kMainWindow, catalog::names::BookList()) == 0) {
    state.SkipWithError("the list stayed empty");
  }
}

void BM_BareFetchNextPage(benchmark::State& state) {
  Reader& r = Shared();
  const std::string url = r.site.SiteBase() + "/Book/ShowBookList.aspx?tclassid=1&page=2";
  for (auto _ : state) benchmark::DoNotOptimize(net::FetchPage(url));
}

void BM_PagingMoveNext(benchmark::State& state) {
  Reader& r = Shared();
  const std::string next = text::Gbk("下一页_");
  for (auto _ : state) {
    // Setting the page back to 1 outside the timing makes every click go from page 1 to page 2,
    // the page BM_BareFetchNextPage fetches.
    state.PauseTiming();
    r.state.currentPage = 1;
    state.ResumeTiming();
    r.user->Click(catalog::names::kMainWindow, next);
    r.ui->WaitForWorkers();
  }
}

BENCHMARK(BM_BareFetchCategoryPage)->Unit(benchmark::kMicrosecond)->MinTime(1.0);
BENCHMARK(BM_CategoryLabelClick)->Unit(benchmark::kMicrosecond)->MinTime(1.0);
BENCHMARK(BM_BareFetchNextPage)->Unit(benchmark::kMicrosecond)->MinTime(1.0);
BENCHMARK(BM_PagingMoveNext)->Unit(benchmark::kMicrosecond)->MinTime(1.0);

}  // namespace

BENCHMARK_MAIN();
