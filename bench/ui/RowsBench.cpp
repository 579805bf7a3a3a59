// A worker appending 1,000 rows of five cells to the main window's book list through the
// window layer, while the window thread runs its event loop; timed until the widget shows them.

#include <benchmark/benchmark.h>

#include <QEventLoop>
#include <QTimer>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <string>

#include "text/Gbk.h"
#include "ui/qt/QtApplication.h"
#include "ui/qt/QtWindowLayer.h"

namespace {

void WorkerAppendsRows(benchmark::State& state) {
  if (!std::getenv("DISPLAY")) setenv("QT_QPA_PLATFORM", "offscreen", 0);
  static int argc = 1;
  static char name[] = "bench";
  static char* argv[] = {name, nullptr};
  static auto app = zorvik::ui::qt::MakeApplication(argc, argv).release();
  (void)app;
  zorvik::ui::qt::QtWindowLayer ui("http://127.0.0.1:9");
  ui.LoadWindow("MainWindow");
  const std::string& list = zorvik::text::Gbk("超级列表框1");
  const std::string cells[5] = {zorvik::text::Gbk("斗破苍穹"), zorvik::text::Gbk("第一千章 大结局"),
                                zorvik::text::Gbk("天蚕土豆"), "09-12-13", "1024"};
  const std::string& page = zorvik::text::Gbk("页码_");
  const int rows = static_cast<int>(state.range(0));
  for (auto _ : state) {
    ui.ClearRows("MainWindow", list);
    std::atomic<bool> done{false};
    QEventLoop loop;
    const auto start = std::chrono::steady_clock::now();
    ui.StartWorker([&] {
      if (state.range(1) == 0) {
        for (int r = 0; r < rows; ++r) {
          const int row = ui.AppendRow("MainWindow", list);
          for (int c = 0; c < 5; ++c) ui.SetCell("MainWindow", list, row, c, cells[c]);
        }
      } else {
        for (int i = 0; i < rows * 6; ++i) benchmark::DoNotOptimize(ui.Text("MainWindow", page));
      }
      done = true;
      QMetaObject::invokeMethod(&loop, &QEventLoop::quit, Qt::QueuedConnection);
    });
    loop.exec();
    ui.Widget("MainWindow", list);  // the widget holds every row: the clock stops here
    state.SetIterationTime(
        std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
    if (state.range(1) == 0 && ui.RowCount("MainWindow", list) != rows)
      state.SkipWithError("rows missing");
  }
  state.counters["calls_per_row"] = 6;
}

}  // namespace

// Second argument 1: the same number of calls, each a caption read, which goes to the window
// thread and back (what every row would cost if the rows took that trip too).
BENCHMARK(WorkerAppendsRows)
    ->Args({1000, 0})
    ->Args({1000, 1})
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(10);

BENCHMARK_MAIN();
