// The reader program as a user drives it: once the main list is in, a double click on its
// first book; half a second after the chapters are in, a double click on the first chapter.
// It prints how long that first chapter took to show (double click to the engine's load
// finished) and, once the engine has settled, the memory of the program and the engine's
// processes; then it ends.

#include <QCoreApplication>
#include <QTest>
#include <QTimer>
#include <QTreeWidget>

#include <chrono>
#include <cstdio>
#include <cstdlib>

#include "ProcessMemory.h"
#include "app/Program.h"
#include "text/Gbk.h"
#include "ui/qt/QtWindowLayer.h"

namespace {

using namespace zorvik;
using Clock = std::chrono::steady_clock;

void DoubleClickRow(ui::qt::QtWindowLayer& ui, const std::string& window, const std::string& list) {
  auto* tree = qobject_cast<QTreeWidget*>(ui.Widget(window, list));
  QTreeWidgetItem* item = tree->topLevelItem(0);
  QTest::mouseDClick(tree->viewport(), Qt::LeftButton, {}, tree->visualItemRect(item).center());
}

void Drive(ui::WindowLayer& layer) {
  auto& ui = static_cast<ui::qt::QtWindowLayer&>(layer);
  const std::string book = "BookWindow", list = text::Gbk("超级列表框1");
  auto* timer = new QTimer;
  struct State {
    int stage = 0;
    Clock::time_point clicked, loaded;
    bool done = false;
  };
  auto* s = new State;
  QObject::connect(timer, &QTimer::timeout, [&ui, timer, s, book, list] {
    switch (s->stage) {
      case 0:
        if (ui.RowCount("MainWindow", list) == 0) return;
        s->stage = 1;
        DoubleClickRow(ui, "MainWindow", list);
        return;
      case 1:
        if (!ui.IsOpen(book) || ui.RowCount(book, list) == 0 ||
            ui.Visible(book, text::Gbk("加载中_")))
          return;
        // A reader looks at the list for a moment before choosing; half a second here.
        s->stage = 10;
        s->clicked = Clock::now();
        return;
      case 10:
        if (Clock::now() - s->clicked < std::chrono::milliseconds(500)) return;
        // The page's keys are not needed here: the load is what is timed.
        ui.On(book, text::Gbk("超文本浏览框1"), ui::EventKind::DocumentComplete,
              [s](const ui::Event&) {
                s->loaded = Clock::now();
                s->done = true;
              });
        s->stage = 2;
        s->clicked = Clock::now();
        DoubleClickRow(ui, book, list);
        return;
      case 2:
        if (!s->done) return;
        s->stage = 3;
        timer->setInterval(3000);  // the engine settles
        return;
      default: {
        const bench::TreeMemory m = bench::MemoryOfTree(::getpid());
        std::printf("first_chapter_ms=%.2f pss_kb=%ld rss_kb=%ld processes=%d",
                    std::chrono::duration<double, std::milli>(s->loaded - s->clicked).count(),
                    m.pssKb, m.rssKb, m.processes);
        zorvik::bench::EndProcessesBelow(m);
        std::printf("\n");
        std::fflush(nullptr);
        std::quick_exit(0);
      }
    }
  });
  timer->start(1);
}

}  // namespace

int main(int argc, char** argv) {
  app::ProgramHooks hooks;
  hooks.afterMainWindow = Drive;
  app::RunProgram(argc, argv, hooks);
}
