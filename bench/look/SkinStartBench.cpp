// The skin at start. The whole program's start to its main window shown, with the kit mapped
// and the skin attached, beside the same start without the kit: one benchmark whose runs
// alternate, so that both meet the same machine (the skinned start may take at most 1.05
// times the other; medians of wall time and, steadier on a busy machine, of processor time). And in
// one process, mapping the kit at the class set-up and attaching the skin in the main window's
// creation, as the start does (at most 2 ms together), beside handing the same look to the windows
// directly.

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QFont>
#include <QPalette>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <string>
#include <vector>

#include "ChildProcess.h"
#include "look/SkinData.h"
#include "look/SkinKit.h"
#include "ui/headless/HeadlessWindowLayer.h"
#include "ui/qt/QtApplication.h"
#include "ui/qt/QtWindowLayer.h"

namespace {

using Clock = std::chrono::steady_clock;
using zorvik::look::MemoryLibrary;

double Ms(Clock::duration d) { return std::chrono::duration<double, std::milli>(d).count(); }

double Median(std::vector<double> v) {
  if (v.empty()) return 0;
  std::nth_element(v.begin(), v.begin() + v.size() / 2, v.end());
  return v[v.size() / 2];
}

void StartSkinnedBesideUnskinned(benchmark::State& state) {
  std::vector<double> skinned, unskinned, skinnedCpu, unskinnedCpu;
  for (auto _ : state) {
    const bool skinFirst = skinned.size() % 2 == 0;
    for (bool skin : {skinFirst, !skinFirst}) {
      std::vector<std::string> args;
      if (!skin) args.push_back("unskinned");
      const zorvik::bench::ChildRun run = zorvik::bench::RunChild(ZORVIK_START_READER, args);
      if (!run.ok) {
        state.SkipWithError("the program did not show its window and end cleanly");
        return;
      }
      (skin ? skinned : unskinned).push_back(run.seconds * 1000);
      (skin ? skinnedCpu : unskinnedCpu).push_back(run.cpuSeconds * 1000);
    }
    state.SetIterationTime(skinned.back() / 1000);
  }
  state.counters["skinned_ms"] = Median(skinned);
  state.counters["unskinned_ms"] = Median(unskinned);
  state.counters["ratio"] = Median(skinned) / Median(unskinned);
  state.counters["skinned_cpu_ms"] = Median(skinnedCpu);
  state.counters["unskinned_cpu_ms"] = Median(unskinnedCpu);
  state.counters["cpu_ratio"] = Median(skinnedCpu) / Median(unskinnedCpu);
  state.counters["ratio_ceiling"] = 1.05;
}

// The application of this process, and its look before any skin.
struct Application {
  Application() {
    static int argc = 1;
    static char name[] = "zorvik-skin-bench";
    static char* argv[] = {name, nullptr};
    app = zorvik::ui::qt::MakeApplication(argc, argv);
    palette = QApplication::palette();
    font = QApplication::font();
  }
  void Unskin() const {
    qApp->setStyleSheet(QString());
    QApplication::setPalette(palette);
    QApplication::setFont(font);
  }
  std::unique_ptr<QApplication> app;
  QPalette palette;
  QFont font;
};

Application& TheApplication() {
  static Application application;
  return application;
}

// The look the kit gives the windows, taken once.
zorvik::ui::Skin SkinLook() {
  MemoryLibrary kit(zorvik::look::SkinKitHooks());
  zorvik::ui::HeadlessWindowLayer headless;
  zorvik::look::MapSkinKit(kit);
  zorvik::look::AttachSkin(kit, headless, zorvik::look::SkinData(), {});
  const auto skins = headless.AppliedSkins();
  return skins.empty() ? zorvik::ui::Skin{} : skins[0];
}

// viaKit: the kit is mapped and attaches the skin; else the same look is handed over directly.
void SkinAtCreation(benchmark::State& state, bool viaKit) {
  const Application& application = TheApplication();
  const zorvik::ui::Skin look = SkinLook();
  if (!look.button) {
    state.SkipWithError("no skin kit runs here");
    return;
  }
  zorvik::ui::qt::QtWindowLayer layer("http://127.0.0.1:9");
  MemoryLibrary* kit = nullptr;
  double attachMs = 0;
  layer.On("MainWindow", "", zorvik::ui::EventKind::Created, [&](const zorvik::ui::Event&) {
    const auto start = Clock::now();
    if (viaKit) {
      zorvik::look::AttachSkin(*kit, layer, zorvik::look::SkinData(), {});
    } else {
      layer.ApplySkin(look);
    }
    attachMs = Ms(Clock::now() - start);
  });
  double mapTotal = 0, attachTotal = 0;
  for (auto _ : state) {
    MemoryLibrary library(zorvik::look::SkinKitHooks());
    kit = &library;
    const auto start = Clock::now();
    if (viaKit && !zorvik::look::MapSkinKit(library)) {
      state.SkipWithError("the kit was not mapped");
      return;
    }
    const double mapMs = Ms(Clock::now() - start);
    layer.LoadWindow("MainWindow");
    state.SetIterationTime((mapMs + attachMs) / 1000);
    mapTotal += mapMs;
    attachTotal += attachMs;
    // Back to the start: no window, no look, no kit.
    layer.DestroyWindow("MainWindow");
    QCoreApplication::processEvents();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    application.Unskin();
  }
  state.counters["map_ms"] = mapTotal / state.iterations();
  state.counters["attach_ms"] = attachTotal / state.iterations();
}

const int kEnvironment = zorvik::bench::StartEnvironment();

}  // namespace

BENCHMARK(StartSkinnedBesideUnskinned)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(30);
BENCHMARK_CAPTURE(SkinAtCreation, MapAndAttachThroughTheKit, true)
    ->UseManualTime()
    ->Unit(benchmark::kMicrosecond)
    ->Iterations(40);
BENCHMARK_CAPTURE(SkinAtCreation, SameLookHandedOverDirectly, false)
    ->UseManualTime()
    ->Unit(benchmark::kMicrosecond)
    ->Iterations(40);

BENCHMARK_MAIN();
