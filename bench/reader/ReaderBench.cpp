// The book window on the real widgets, end to end, each figure beside its floor measured in
// the same iteration: the information shown beside the bare fetches of the book page and the
// cover; a chapter shown (double click to the engine's load finished) beside the bare fetches
// of the chapter and the template plus the engine's own load of the same file in a view of its
// own; a 2,000-chapter list parsed and filled. The demo site runs in-process on loopback;
// without a display Qt runs offscreen.
#include <QApplication>
#include <QEvent>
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
#include <thread>
#include <vector>

#include "BookWindowBench.h"
#include "Catalogue.h"
#include "DemoSite.h"
#include "net/Fetch.h"
#include "reader/BookWindowHandlers.h"
#include "reader/BookWindowNames.h"
#include "reader/ChapterList.h"
#include "text/Gbk.h"
#include "ui/qt/QtApplication.h"
#include "ui/qt/QtWindowLayer.h"

namespace {

using namespace zorvik;
using namespace zorvik::reader::names;
using bench::Clock;
using bench::Median;
using bench::Ms;
using bench::Spin;

// Notes the first moment a widget gets an event of a kind: the information's loading sign
// hidden (the information is all in), the information group's first paint.
class EventWatch final : public QObject {
 public:
  EventWatch(QWidget* widget, QEvent::Type type) : widget_(widget), type_(type) {
    widget_->installEventFilter(this);
  }
  ~EventWatch() override { widget_->removeEventFilter(this); }
  Clock::time_point at{};
  bool Seen() const { return at != Clock::time_point{}; }
  bool eventFilter(QObject*, QEvent* e) override {
    if (e->type() == type_ && !Seen()) at = Clock::now();
    return false;
  }

 private:
  QWidget* widget_;
  QEvent::Type type_;
};

struct Bench {
  std::filesystem::path data;
  demo::DemoSite site;
  core::Settings settings;
  core::ProgramState state;
  std::unique_ptr<ui::qt::QtWindowLayer> ui;
  std::unique_ptr<core::Context> ctx;
  int loads = 0;
  Clock::time_point loadedAt{};
  bench::BareEngine bareEngine;  // the engine on its own, for the floor

  Bench() {
    char pattern[] = "/tmp/zorvik-reader-bench-XXXXXX";
    data = ::mkdtemp(pattern);
    ::setenv("XDG_DATA_HOME", data.c_str(), 1);
    net::SetCookieFile((data / "cookies.txt").string());
    if (!site.Start()) throw std::runtime_error(site.Error());
    settings = core::Settings::Defaults();
    settings.siteBase = site.SiteBase();
    settings.serviceBase = site.ServiceBase();
    ui = std::make_unique<ui::qt::QtWindowLayer>(settings.serviceBase);
    // Fetches run off the window thread; nothing is processed inside them.
    ctx = std::make_unique<core::Context>(core::Context{*ui, settings, state});
    reader::Install(*ctx);
  }
  ~Bench() {
    std::error_code ignored;
    std::filesystem::remove_all(data, ignored);
  }
  const demo::Book& Book(int i) const { return site.Books().Books()[i]; }

  // Opens the book's window; the information is shown when its loading sign goes.
  struct Opening {
    double fromCall = -1;    // from the double click's LoadWindow
    double fromOpen = -1;    // from the window being made and shown (LoadWindow returned)
    double firstPaint = -1;  // the window's first paint, from the window being shown
  };
  Opening OpenBook(const demo::Book& b) {
    state.currentBook = {b.title, "", b.author, std::to_string(b.id)};
    const Clock::time_point call = Clock::now();
    ui->LoadWindow(kBookWindow);
    const Clock::time_point opened = Clock::now();
    // The worker's writes wait for the window thread, so neither event can pass unseen.
    EventWatch hidden(ui->Widget(kBookWindow, InfoLoading()), QEvent::HideToParent);
    EventWatch painted(ui->Widget(kBookWindow, InfoGroup()), QEvent::Paint);
    if (!Spin([&] { return hidden.Seen() && painted.Seen(); })) return {};
    return {Ms(hidden.at - call), Ms(hidden.at - opened), Ms(painted.at - opened)};
  }
  void WaitForList() {
    Spin([&] { return ui->RunningWorkers() == 0; });
  }
  void CloseBook() {
    WaitForList();
    ui->DestroyWindow(kBookWindow);
    Spin([&] { return !ui->IsOpen(kBookWindow); });
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  }
  double BareBookFetches(const demo::Book& b) {
    const Clock::time_point t0 = Clock::now();
    benchmark::DoNotOptimize(
        net::FetchPage(site.SiteBase() + "/Book/" + std::to_string(b.id) + "/Index.aspx"));
    benchmark::DoNotOptimize(net::ReadUrlBytes(site.SiteBase() + demo::Catalogue::CoverPath(b)));
    return Ms(Clock::now() - t0);
  }

  // The page loads, counted in place of the reader's own DocumentComplete handler: with it
  // goes the chapter fetched ahead, so each chapter here is fetched as it is asked for (the
  // fetched-ahead chapter is NextChapterBench's).
  void CountLoads() {
    ui->On(kBookWindow, Browser(), ui::EventKind::DocumentComplete, [this](const ui::Event&) {
      loadedAt = Clock::now();
      ++loads;
    });
  }

  // Double click on the row, until the engine has loaded the chapter's page.
  double ShowChapter(int row) {
    auto* list = qobject_cast<QTreeWidget*>(ui->Widget(kBookWindow, ChapterList()));
    QTreeWidgetItem* item = list->topLevelItem(row);
    list->scrollToItem(item);
    const QPoint at = list->visualItemRect(item).center();
    const int before = loads;
    const Clock::time_point t0 = Clock::now();
    QTest::mouseDClick(list->viewport(), Qt::LeftButton, {}, at);
    if (!Spin([&] { return loads > before; })) return -1;
    return Ms(loadedAt - t0);
  }
  double BareChapterFetches(const demo::Book& b, int n) {
    const Clock::time_point t0 = Clock::now();
    benchmark::DoNotOptimize(net::FetchPage(site.SiteBase() + demo::Catalogue::ChapterPath(b, n)));
    benchmark::DoNotOptimize(net::FetchPage(site.ServiceBase() + "/ad/pagewisp/pagewisp.html"));
    return Ms(Clock::now() - t0);
  }
  std::string ChapterFile(const demo::Book& b, int n) const {
    return (data / "zorvik" / (std::to_string(demo::Catalogue::ChapterId(b, n)) + ".shtml"))
        .string();
  }
};

Bench& Shared() {
  static Bench b;
  return b;
}

// The first window of a run also starts loading the engine's module, beside it.
void InfoShown(benchmark::State& state) {
  Bench& b = Shared();
  std::vector<double> shown, fromCall, firstPaint, floor;
  int i = 0;
  for (auto _ : state) {
    const demo::Book& book = b.Book(3 + i++ % 20);
    const Bench::Opening o = b.OpenBook(book);
    if (o.fromOpen < 0) {
      state.SkipWithError("the information never showed");
      return;
    }
    state.SetIterationTime(o.fromOpen / 1000);
    shown.push_back(o.fromOpen);
    fromCall.push_back(o.fromCall);
    firstPaint.push_back(o.firstPaint);
    b.CloseBook();
    floor.push_back(1.1 * b.BareBookFetches(book) + 10);
  }
  state.counters["median_ms"] = Median(shown);
  state.counters["median_floor_ms"] = Median(floor);
  state.counters["median_from_LoadWindow_ms"] = Median(fromCall);
  state.counters["median_first_paint_ms"] = Median(firstPaint);
}

// The first chapter of a run also makes the engine's view and page.
void ChapterShown(benchmark::State& state) {
  Bench& b = Shared();
  const demo::Book& book = b.Book(0);
  if (!b.ui->IsOpen(kBookWindow)) {
    b.OpenBook(book);
    b.WaitForList();
  }
  b.CountLoads();
  std::vector<double> shown, fetches, engine, floor;
  static int row = 0;
  for (auto _ : state) {
    const int n = ++row;  // chapter n is row n - 1
    const double ms = b.ShowChapter(n - 1);
    if (ms < 0) {
      state.SkipWithError("the chapter never showed");
      return;
    }
    state.SetIterationTime(ms / 1000);
    shown.push_back(ms);
    fetches.push_back(b.BareChapterFetches(book, n));
    engine.push_back(b.bareEngine.Load(b.ChapterFile(book, n)));
    floor.push_back(fetches.back() + engine.back() + 5);
  }
  state.counters["median_ms"] = Median(shown);
  state.counters["median_floor_ms"] = Median(floor);
  state.counters["median_bare_fetches_ms"] = Median(fetches);
  state.counters["median_engine_load_ms"] = Median(engine);
}

std::string LongList() {
  Bench& b = Shared();
  return net::FetchPage(b.site.SiteBase() + demo::Catalogue::ChapterFolder(b.Book(0)));
}

void ParseChapterList2000(benchmark::State& state) {
  const std::string page = LongList();
  const std::string comment = Shared().settings.collectComment;
  for (auto _ : state) benchmark::DoNotOptimize(reader::ParseChapterList(page, comment));
}

// Parsed and written on a worker, as the book's worker does, until the list widget holds
// every row. "fresh": in a window as the worker finds it on its first load, before the
// engine's page is made (the book window's own creation step is left out, so that nothing
// prepares it); "beside a page": in the window that shows a chapter, as on reloading the list.
void ParseAndFillChapterList2000(benchmark::State& state, bool fresh) {
  Bench& b = Shared();
  if (fresh) {
    b.CloseBook();
    b.ui->On(kBookWindow, "", ui::EventKind::Created, [](const ui::Event&) {});
    b.ui->LoadWindow(kBookWindow);
  } else {
    if (!b.ui->IsOpen(kBookWindow)) {
      b.OpenBook(b.Book(0));
      b.WaitForList();
    }
    if (b.ui->BrowserAddress(kBookWindow, Browser()).empty()) {
      b.CountLoads();
      b.ShowChapter(0);
    }
  }
  const std::string page = LongList();
  auto* list = qobject_cast<QTreeWidget*>(b.ui->Widget(kBookWindow, ChapterList()));
  std::vector<double> filled;
  for (auto _ : state) {
    b.ui->ClearRows(kBookWindow, ChapterList());
    Spin([&] { return list->topLevelItemCount() == 0; });
    const Clock::time_point t0 = Clock::now();
    std::thread worker([&] {
      reader::WriteChapterRows(*b.ui, reader::ParseChapterList(page, b.settings.collectComment));
    });
    Spin([&] { return list->topLevelItemCount() == 2000; });
    const double ms = Ms(Clock::now() - t0);
    worker.join();
    state.SetIterationTime(ms / 1000);
    filled.push_back(ms);
  }
  state.counters["median_ms"] = Median(filled);
  state.counters["median_floor_ms"] = 20;
}

}  // namespace

BENCHMARK(InfoShown)
    ->Name("InfoShown/first")
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1);
BENCHMARK(InfoShown)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(40);
BENCHMARK(ChapterShown)
    ->Name("ChapterShown/first")
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1);
BENCHMARK(ChapterShown)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(40);
BENCHMARK(ParseChapterList2000)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(ParseAndFillChapterList2000, BesideAPage, false)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(20);
// Last: it leaves the book window without its creation step.
BENCHMARK_CAPTURE(ParseAndFillChapterList2000, Fresh, true)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(20);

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
