#pragma once
// What the book window's benchmarks share: the clock in milliseconds, the median, turning the
// event loop until something is done, and the floor of a page's load, the engine on its own.
#include <QCoreApplication>
#include <QEventLoop>
#include <QObject>
#include <QUrl>
#include <QWebEngineView>

#include <algorithm>
#include <chrono>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace zorvik::bench {

using Clock = std::chrono::steady_clock;

inline double Ms(Clock::duration d) { return std::chrono::duration<double, std::milli>(d).count(); }

// The middle value: on a machine shared with other work, steadier than the mean.
inline double Median(std::vector<double> v) {
  if (v.empty()) return 0;
  std::nth_element(v.begin(), v.begin() + v.size() / 2, v.end());
  return v[v.size() / 2];
}

// Turns the event loop until done(): a page load needs many quick turns.
inline bool Spin(const std::function<bool()>& done, int ms = 30000) {
  const auto deadline = Clock::now() + std::chrono::milliseconds(ms);
  while (!done()) {
    if (Clock::now() > deadline) return false;
    QCoreApplication::processEvents(QEventLoop::AllEvents);
  }
  return true;
}

// The engine alone loading a file, in a view the size of the reader's page.
class BareEngine {
 public:
  double Load(const std::string& file) {
    if (!view_) {
      view_ = std::make_unique<QWebEngineView>();
      view_->resize(499, 502);
      view_->show();
    }
    bool done = false;
    auto c = QObject::connect(view_.get(), &QWebEngineView::loadFinished, [&] { done = true; });
    const Clock::time_point t0 = Clock::now();
    view_->setUrl(QUrl::fromLocalFile(QString::fromStdString(file)));
    Spin([&] { return done; });
    const double ms = Ms(Clock::now() - t0);
    QObject::disconnect(c);
    return ms;
  }

 private:
  std::unique_ptr<QWebEngineView> view_;
};

}  // namespace zorvik::bench
