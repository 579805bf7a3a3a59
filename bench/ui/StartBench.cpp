// Program start to main window shown, beside a bare Qt Widgets window started the same way;
// and the peak memory of each. Each iteration runs the program as a child process.

#include <benchmark/benchmark.h>

#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>

#include <chrono>
#include <cstdlib>
#include <string>
#include <vector>

extern char** environ;

namespace {

struct Run {
  double seconds = 0;
  double peakMegabytes = 0;
  bool ok = false;
};

Run RunOnce(const char* program) {
  Run run;
  char* argv[] = {const_cast<char*>(program), nullptr};
  const auto start = std::chrono::steady_clock::now();
  pid_t pid = 0;
  if (posix_spawn(&pid, program, nullptr, nullptr, argv, environ) != 0) return run;
  int status = 0;
  rusage usage{};
  if (wait4(pid, &status, 0, &usage) != pid) return run;
  run.seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  run.peakMegabytes = usage.ru_maxrss / 1024.0;
  run.ok = WIFEXITED(status) && WEXITSTATUS(status) == 0;
  return run;
}

void StartToShown(benchmark::State& state, const char* program) {
  double peak = 0;
  for (auto _ : state) {
    const Run run = RunOnce(program);
    if (!run.ok) {
      state.SkipWithError("the program did not show its window and end cleanly");
      return;
    }
    state.SetIterationTime(run.seconds);
    peak = std::max(peak, run.peakMegabytes);
  }
  state.counters["peak_rss_MB"] = peak;
}

void Environment() {
  // No desktop: the offscreen platform. The site is a closed loopback port, so nothing the
  // main window may start loading keeps the program busy.
  if (!std::getenv("DISPLAY") && !std::getenv("WAYLAND_DISPLAY"))
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
  setenv("ZORVIK_SITE_BASE", "http://127.0.0.1:9", 0);
  setenv("ZORVIK_SERVICE_BASE", "http://127.0.0.1:9", 0);
}

const int kEnvironment = (Environment(), 0);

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
