// Program start to main window shown, beside a bare Qt Widgets window started the same way;
// and the peak memory of each. Each iteration runs the program as a child process.

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdlib>

#include "ChildProcess.h"

namespace {

void StartToShown(benchmark::State& state, const char* program) {
  double peak = 0;
  for (auto _ : state) {
    const zorvik::bench::ChildRun run = zorvik::bench::RunChild(program);
    if (!run.ok) {
      state.SkipWithError("the program did not show its window and end cleanly");
      return;
    }
    state.SetIterationTime(run.seconds);
    peak = std::max(peak, run.peakMegabytes);
  }
  state.counters["peak_rss_MB"] = peak;
}

const int kEnvironment = zorvik::bench::StartEnvironment();

}  // namespace

BENCHMARK_CAPTURE(StartToShown, BareQtWindow, ZORVIK_BARE_PROGRAM)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(15);
BENCHMARK_CAPTURE(StartToShown, BareQtWindowWithText, ZORVIK_BARE_TEXT_PROGRAM)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(15);
BENCHMARK_CAPTURE(StartToShown, ReaderMainWindow, ZORVIK_READER_PROGRAM)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(15);

BENCHMARK_MAIN();
