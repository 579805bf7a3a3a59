// The main window's start: the first list load (the latest updates, fetched, parsed and
// written into the list), alone and with the start-up worker running the update check, the
// announcement and the main ticker's lists beside it, started just before it as the main
// window's creation starts them. Both run in turn in every iteration against the same demo
// site on loopback, so the machine's load falls on both alike; the counters give the medians
// and their ratio. The second benchmark does the same with every answer of the site and the
// service host 20 ms late, as over a network; the last two are the parts on their own.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <thread>

#include "DemoSite.h"
#include "catalog/CatalogHandlers.h"
#include "catalog/MainWindowNames.h"
#include "net/Fetch.h"
#include "service/ServiceHandlers.h"
#include "service/ServiceNames.h"
#include "ui/headless/HeadlessUser.h"
#include "ui/headless/HeadlessWindowLayer.h"

namespace {

using namespace zorvik;
using Clock = std::chrono::steady_clock;
using catalog::names::kMainWindow;

struct Reader {
  core::Settings settings = core::Settings::Defaults();
  core::ProgramState state;
  std::unique_ptr<ui::HeadlessWindowLayer> ui;
  std::unique_ptr<ui::HeadlessUser> user;  // plays the user
  std::unique_ptr<core::Context> ctx;

  explicit Reader(const demo::DemoSite& site) {
    settings.siteBase = site.SiteBase();
    settings.serviceBase = site.ServiceBase();
    ui = std::make_unique<ui::HeadlessWindowLayer>(settings.serviceBase);
    user = std::make_unique<ui::HeadlessUser>(*ui);
    ctx = std::make_unique<core::Context>(core::Context{*ui, settings, state});
    service::Install(*ctx);
    ui->LoadWindow(kMainWindow);
    state.currentListUrl = settings.siteBase + "/Book/ShowBookList.aspx?page=";
  }
};

// Seconds until the first list is in the window; with the start-up check started first.
double FirstList(const demo::DemoSite& site, bool withStartupWorker, bool* announced) {
  Reader r(site);
  Clock::time_point end{};
  r.user->SetApplyObserver([&] {
    if (end == Clock::time_point{} && r.ui->RowCount(kMainWindow, catalog::names::BookList()) > 0)
      end = Clock::now();
  });
  const auto start = Clock::now();
  if (withStartupWorker) service::CheckForUpdate(*r.ctx);
  catalog::SelectLabel(*r.ctx, catalog::LatestUpdatesLabel());
  r.ui->WaitForWorkers();
  *announced = !r.ui->Text(kMainWindow, service::names::Announcement()).empty();
  if (r.ui->RowCount(kMainWindow, catalog::names::BookList()) == 0) *announced = false;
  return std::chrono::duration<double>(end - start).count();
}

double Median(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  return v.empty() ? 0 : v[v.size() / 2];
}

void FirstListBesideStartupWorker(benchmark::State& state, int delayMs) {
  demo::DemoSiteOptions options;
  options.faults.delayMs = delayMs;
  demo::DemoSite site(options);
  if (!site.Start()) {
    state.SkipWithError(site.Error().c_str());
    return;
  }
  std::vector<double> alone, beside;
  bool besideFirst = false;
  for (auto _ : state) {
    besideFirst = !besideFirst;  // neither order is favoured
    bool announced = true, listed = true;
    double b = 0;
    if (besideFirst) b = FirstList(site, true, &announced);
    const double a = FirstList(site, false, &listed);
    if (!besideFirst) b = FirstList(site, true, &announced);
    if (!announced) {
      state.SkipWithError("the list or the announcement did not load");
      return;
    }
    alone.push_back(a);
    beside.push_back(b);
    state.SetIterationTime(b);
  }
  const double ma = Median(alone), mb = Median(beside);
  state.counters["alone_ms"] = ma * 1e3;
  state.counters["beside_ms"] = mb * 1e3;
  state.counters["ratio"] = ma > 0 ? mb / ma : 0;
}

void BM_StartupWorkerAlone(benchmark::State& state) {
  demo::DemoSite site;
  if (!site.Start()) return state.SkipWithError(site.Error().c_str());
  Reader r(site);
  for (auto _ : state) service::CheckForUpdate(*r.ctx);
}

void BM_BareServiceRead(benchmark::State& state) {
  demo::DemoSite site;
  if (!site.Start()) return state.SkipWithError(site.Error().c_str());
  const std::string url = site.ServiceBase() + service::names::kAnnouncementText;
  for (auto _ : state) benchmark::DoNotOptimize(net::ReadUrlBytes(url));
}

BENCHMARK_CAPTURE(FirstListBesideStartupWorker, Loopback, 0)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(400);
BENCHMARK_CAPTURE(FirstListBesideStartupWorker, Answers20msLate, 20)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(60);
BENCHMARK(BM_StartupWorkerAlone)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_BareServiceRead)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
