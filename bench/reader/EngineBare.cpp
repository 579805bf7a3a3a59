// The yardstick: a bare program that shows one file in the same engine, in a view of the
// reader's size inside a window, started the same way (same application set-up). It prints how
// long the engine took from its view's creation to the load finished and, once the engine has
// settled, the memory of the program and the engine's processes; then it ends.

#include <QCoreApplication>
#include <QTimer>
#include <QWebEngineView>

#include <chrono>
#include <cstdio>
#include <cstdlib>

#include "ProcessMemory.h"
#include "ui/qt/QtApplication.h"

int main(int argc, char** argv) {
  using Clock = std::chrono::steady_clock;
  if (argc < 2) return 2;
  QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);  // as the engine asks
  auto app = zorvik::ui::qt::MakeApplication(argc, argv);
  QWidget window;
  window.setGeometry(50, 50, 741, 546);
  window.show();
  const Clock::time_point t0 = Clock::now();
  auto* view = new QWebEngineView(&window);
  view->setGeometry(16, 24, 499, 502);
  view->show();
  QObject::connect(view, &QWebEngineView::loadFinished, [t0] {
    const double ms = std::chrono::duration<double, std::milli>(Clock::now() - t0).count();
    QTimer::singleShot(3000, [ms] {
      const zorvik::bench::TreeMemory m = zorvik::bench::MemoryOfTree(::getpid());
      std::printf("cold_load_ms=%.2f pss_kb=%ld rss_kb=%ld processes=%d", ms, m.pssKb, m.rssKb,
                  m.processes);
      zorvik::bench::EndProcessesBelow(m);
      std::printf("\n");
      std::fflush(nullptr);
      std::quick_exit(0);
    });
  });
  view->setUrl(QUrl::fromLocalFile(QString::fromLocal8Bit(argv[1])));
  return app->exec();
}
