// The next chapter as the reader reads on, on a slow site (every answer 200 ms late): a click
// on "下一章" to the page loaded, with the chapter fetched ahead while the one before was read,
// beside its floor, the engine's own navigation to the same local file in a view of its own.
// And what keeping the place costs the window thread: handing a place to the keeper (the
// disk's work runs on a worker). The demo site runs in-process on loopback; without a display
// Qt runs offscreen.
#include <QApplication>
#include <QEventLoop>
#include <QTest>
#include <QTreeWidget>
#include <QWebEngineView>

#include <benchmark/benchmark.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <vector>

#include "BookWindowBench.h"
#include "Catalogue.h"
#include "DemoSite.h"
#include "net/Fetch.h"
#include "reader/BookWindowHandlers.h"
#include "reader/BookWindowNames.h"
#include "ui/Job.h"
#include "ui/qt/QtApplication.h"
#include "ui/qt/QtWindowLayer.h"

namespace {

using namespace zorvik;
using namespace zorvik::reader::names;
using bench::Clock;
using bench::Median;
using bench::Ms;
using bench::Spin;

constexpr int kSiteDelayMs = 200;

demo::DemoSiteOptions Slow() {
  demo::DemoSiteOptions o;
  o.faults.delayMs = kSiteDelayMs;
  return o;
}

struct Bench {
  std::filesystem::path data;
  demo::DemoSite site{Slow()};
  core::Settings settings;
  core::ProgramState state;
  std::unique_ptr<ui::qt::QtWindowLayer> ui;
  std::unique_ptr<core::Context> ctx;
  bench::BareEngine bareEngine;  // the engine on its own, for the floor

  Bench() {
    char pattern[] = "/tmp/zorvik-next-bench-XXXXXX";
    data = ::mkdtemp(pattern);
    ::setenv("XDG_DATA_HOME", data.c_str(), 1);
    net::SetCookieFile((data / "cookies.txt").string());
    if (!site.Start()) throw std::runtime_error(site.Error());
    settings = core::Settings::Defaults();
    settings.siteBase = site.SiteBase();
    settings.serviceBase = site.ServiceBase();
    ui = std::make_unique<ui::qt::QtWindowLayer>(settings.serviceBase);
    ctx = std::make_unique<core::Context>(core::Context{*ui, settings, state});
    reader::Install(*ctx);
  }
  ~Bench() {
    std::error_code ignored;
    std::filesystem::remove_all(data, ignored);
  }
  QWebEngineView* View() {
    QWidget* box = ui->Widget(kBookWindow, Browser());
    return box ? box->findChild<QWebEngineView*>() : nullptr;
  }
  std::string ChapterFile(const demo::Book& b, int n) const {
    return (data / "zorvik" / (std::to_string(demo::Catalogue::ChapterId(b, n)) + ".shtml"))
        .string();
  }
  bool Showing(const demo::Book& b, int n) {
    QWebEngineView* v = View();
    return v && !v->page()->isLoading() &&
           v->url() == QUrl::fromLocalFile(QString::fromStdString(ChapterFile(b, n)));
  }
};

Bench& Shared() {
  static Bench b;
  return b;
}

void NextChapterFetchedAhead(benchmark::State& state) {
  Bench& b = Shared();
  const demo::Book& book = b.site.Books().Books()[0];
  b.state.currentBook = {book.title, "", book.author, std::to_string(book.id)};
  b.ui->LoadWindow(kBookWindow);
  auto* list = qobject_cast<QTreeWidget*>(b.ui->Widget(kBookWindow, ChapterList()));
  Spin([&] { return list->topLevelItemCount() > 100; });
  // The first chapter, asked for from the list.
  QTreeWidgetItem* first = list->topLevelItem(0);
  QTest::mouseDClick(list->viewport(), Qt::LeftButton, {}, list->visualItemRect(first).center());
  if (!Spin([&] { return b.Showing(book, 1); })) {
    state.SkipWithError("the first chapter never showed");
    return;
  }
  std::vector<double> shown, floor;
  int n = 1;
  for (auto _ : state) {
    // The reader reads the page while the next one comes in.
    Spin([&] { return b.ui->RunningWorkers() == 0; });
    QWidget* next = b.ui->Widget(kBookWindow, NextLabel());
    const Clock::time_point t0 = Clock::now();
    QTest::mouseClick(next, Qt::LeftButton, {}, next->rect().center());
    ++n;
    if (!Spin([&] { return b.Showing(book, n); })) {
      state.SkipWithError("the next chapter never showed");
      return;
    }
    const double ms = Ms(Clock::now() - t0);
    state.SetIterationTime(ms / 1000);
    shown.push_back(ms);
    floor.push_back(b.bareEngine.Load(b.ChapterFile(book, n)));
  }
  state.counters["median_ms"] = Median(shown);
  state.counters["median_floor_ms"] = Median(floor);
  state.counters["ratio"] = Median(floor) > 0 ? Median(shown) / Median(floor) : 0;
  state.counters["site_delay_ms"] = kSiteDelayMs;
}

// What the window thread spends handing a place to the keeper: the write runs on a worker.
void KeepPlaceOnTheWindowThread(benchmark::State& state) {
  Bench& b = Shared();
  std::atomic<int> kept{0};
  ui::NewestKeeper<reader::ReadingPosition> keeper(
      [&](const reader::ReadingPosition&) { kept.fetch_add(1); });
  std::vector<double> handed;
  int i = 0;
  for (auto _ : state) {
    const int before = kept.load();
    const Clock::time_point t0 = Clock::now();
    keeper.Give(*b.ui, reader::ReadingPosition{"1.shtml", "t", i, i++});
    const double ms = Ms(Clock::now() - t0);
    state.SetIterationTime(ms / 1000);
    handed.push_back(ms * 1000);
    Spin([&] { return kept.load() > before && b.ui->RunningWorkers() == 0; });
  }
  state.counters["median_us"] = Median(handed);
  state.counters["limit_us"] = 1000;
}

}  // namespace

BENCHMARK(NextChapterFetchedAhead)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(20);
BENCHMARK(KeepPlaceOnTheWindowThread)
    ->UseManualTime()
    ->Unit(benchmark::kMicrosecond)
    ->Iterations(200);

int main(int argc, char** argv) {
  if (!std::getenv("DISPLAY") && !std::getenv("WAYLAND_DISPLAY"))
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
  auto app = zorvik::ui::qt::MakeApplication(argc, argv);
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  std::fflush(nullptr);
  std::quick_exit(0);  // workers and the engine are not taken down one by one
}
