// The reader program's start and end, each run in a process of its own: it ends with the code
// it is given, at once, also while a worker is still writing to the windows.

#include <QTimer>
#include <QWidget>

#include <gtest/gtest.h>

#include <functional>
#include <ostream>

#include "app/Program.h"
#include "text/Gbk.h"
#include "ui/qt/QtWindowLayer.h"

namespace zorvik::app {
namespace {

// A worker that keeps filling the book list while the window is there to take its rows.
void StartBusyWorker(ui::WindowLayer& ui) {
  ui.StartWorker([&ui] {
    const std::string& list = text::Gbk("超级列表框1");
    for (int i = 0; ui.IsOpen("MainWindow"); ++i) {
      const int row = ui.AppendRow("MainWindow", list);
      ui.SetCell("MainWindow", list, row, 0, std::to_string(i));
    }
  });
}

struct EndCase {
  const char* name;
  std::function<void(ui::WindowLayer&)> end;  // runs once the message loop is under way
  int code;
};

void PrintTo(const EndCase& c, std::ostream* os) { *os << c.name; }

[[noreturn]] void RunProgramWith(std::function<void(ui::WindowLayer&)> afterMainWindow) {
  ProgramHooks hooks;
  hooks.afterMainWindow = std::move(afterMainWindow);
  char name[] = "zorvik-reader";
  char* argv[] = {name, nullptr};
  RunProgram(1, argv, hooks);
}

[[noreturn]] void RunUntil(const EndCase& c) {
  RunProgramWith([&c](ui::WindowLayer& ui) {
    StartBusyWorker(ui);
    QTimer::singleShot(100, [&c, &ui] { c.end(ui); });
  });
}

class ProgramEnd : public ::testing::TestWithParam<EndCase> {};

TEST_P(ProgramEnd, EndsWithItsCodeWhileAWorkerRuns) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  EXPECT_EXIT(RunUntil(GetParam()), ::testing::ExitedWithCode(GetParam().code), "");
}

const EndCase kEndCases[] = {
    {"UserClosesTheMainWindow",
     [](ui::WindowLayer& ui) {
       static_cast<ui::qt::QtWindowLayer&>(ui).Widget("MainWindow", "")->close();
     },
     0},
    {"HandlerDestroysTheMainWindow", [](ui::WindowLayer& ui) { ui.DestroyWindow("MainWindow"); },
     0},
    {"WorkerEndsTheProgram",
     [](ui::WindowLayer& ui) { ui.StartWorker([&ui] { ui.ExitProgram(3); }); }, 3},
};

INSTANTIATE_TEST_SUITE_P(Program, ProgramEnd, ::testing::ValuesIn(kEndCases),
                         [](const auto& info) { return std::string(info.param.name); });

void ExitWhetherShown(ui::WindowLayer& ui) {
  QWidget* w = static_cast<ui::qt::QtWindowLayer&>(ui).Widget("MainWindow", "");
  const bool shown = w && w->isVisible() && ui.OuterSize("MainWindow") == ui::Size{880, 650};
  ui.ExitProgram(shown ? 0 : 1);
}

// A program that opens a book window and ends at once: the browser module is still loading on
// its own thread, the book's worker and the start-up check are still fetching. Each of them
// ends before the program does, every time.
TEST(ProgramEnd, EndsCleanlyRightAfterOpeningABookWindow) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  for (int run = 0; run < 10; ++run) {
    SCOPED_TRACE(run);
    EXPECT_EXIT(RunProgramWith([](ui::WindowLayer& ui) {
                  ui.LoadWindow("BookWindow");
                  ui.ExitProgram(0);
                }),
                ::testing::ExitedWithCode(0), "");
  }
}

TEST(ProgramStart, MainWindowIsShownWithItsLayout) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  EXPECT_EXIT(RunProgramWith(ExitWhetherShown), ::testing::ExitedWithCode(0), "");
}

}  // namespace
}  // namespace zorvik::app
