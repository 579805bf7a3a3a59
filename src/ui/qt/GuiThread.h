#pragma once
// Runs work on the GUI thread and lets the caller wait for it: directly when the caller is
// the GUI thread, else as a blocking queued call. The GUI thread itself never waits here.

#include <QCoreApplication>
#include <QEvent>
#include <QMetaObject>
#include <QObject>

#include <atomic>
#include <functional>
#include <optional>
#include <thread>
#include <type_traits>
#include <utility>

namespace zorvik::ui::qt {

class GuiThread {
 public:
  // target lives on the GUI thread; calls are queued to it.
  explicit GuiThread(QObject* target) : target_(target), id_(std::this_thread::get_id()) {}

  bool IsCurrent() const { return std::this_thread::get_id() == id_; }

  // From now on calls from other threads run nothing and give an empty result at once: the
  // GUI thread is waiting for those threads to end.
  void Close() { closed_ = true; }
  bool Closed() const { return closed_; }

  template <class F>
  auto Run(F&& work) -> std::invoke_result_t<F&> {
    using R = std::invoke_result_t<F&>;
    if (IsCurrent()) return work();
    if (closed_) return R();
    if constexpr (std::is_void_v<R>) {
      QMetaObject::invokeMethod(
          target_, [&work] { work(); }, Qt::BlockingQueuedConnection);
    } else {
      std::optional<R> result;
      QMetaObject::invokeMethod(
          target_, [&] { result.emplace(work()); }, Qt::BlockingQueuedConnection);
      return std::move(*result);
    }
  }

  // Queues work for the GUI thread's event loop and returns at once.
  template <class F>
  void Post(F&& work) {
    QMetaObject::invokeMethod(target_, std::forward<F>(work), Qt::QueuedConnection);
  }

  // Queues work behind the repaints that are due: Qt queues a window's repaint below the
  // normal priority, so that work queued by Post runs before the window shows what changed.
  // GUI thread.
  void PostBehindRepaints(std::function<void()> work) {
    auto* once = new Once(target_, std::move(work));
    QCoreApplication::postEvent(once, new QEvent(QEvent::User), Qt::LowEventPriority - 1);
  }

 private:
  // Runs its work on the first event it gets, then goes; a child of the target, so that one
  // still queued when the program ends goes with it.
  class Once final : public QObject {
   public:
    Once(QObject* parent, std::function<void()> work) : QObject(parent), work_(std::move(work)) {}
    bool event(QEvent* e) override {
      if (e->type() != QEvent::User) return QObject::event(e);
      deleteLater();
      if (std::function<void()> work = std::move(work_)) work();
      return true;
    }

   private:
    std::function<void()> work_;
  };

  QObject* target_;
  std::thread::id id_;
  std::atomic<bool> closed_{false};
};

}  // namespace zorvik::ui::qt
