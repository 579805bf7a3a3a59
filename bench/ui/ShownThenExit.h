#pragma once
// For the start benchmarks: ends the process as soon as the window is on the screen.

#include <QTimer>
#include <QWidget>
#include <QWindow>

#include <cstdio>
#include <cstdlib>

namespace zorvik::bench {

inline void ExitOnceShown(QWidget* window) {
  auto* poll = new QTimer;
  QObject::connect(poll, &QTimer::timeout, [window] {
    if (window && window->windowHandle() && window->windowHandle()->isExposed()) {
      std::fflush(nullptr);
      std::quick_exit(0);
    }
  });
  poll->start(0);
}

}  // namespace zorvik::bench
