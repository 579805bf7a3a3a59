#pragma once
// Work that waits (a fetch, a file) off the window thread, its result applied on it: the job
// computes a value and touches no control; the apply step gets the value on the window thread
// and writes the controls.

#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <type_traits>
#include <utility>

#include "ui/WindowLayer.h"

namespace zorvik::ui {

template <class Job, class Apply>
void RunJob(WindowLayer& ui, Job job, Apply apply) {
  ui.StartJob([job = std::move(job), apply = std::move(apply)]() mutable {
    using Value = std::decay_t<std::invoke_result_t<Job&>>;
    return std::function<void()>(
        [apply = std::move(apply), value = std::make_shared<Value>(job())]() mutable {
          apply(std::move(*value));
        });
  });
}

// Work with nothing to apply: it runs off the window thread and ends.
template <class Work>
void RunInBackground(WindowLayer& ui, Work work) {
  ui.StartJob([work = std::move(work)]() mutable {
    work();
    return std::function<void()>();
  });
}

// Hands values to a slow keeper (the disk) off the window thread, the newest only: a value
// given while the last is still being kept replaces the one waiting, and one worker at a time
// keeps them in the order given, so an older value never lands after a newer one.
template <class T>
class NewestKeeper {
 public:
  explicit NewestKeeper(std::function<void(const T&)> keep) : state_(std::make_shared<State>()) {
    state_->keep = std::move(keep);
  }

  void Give(WindowLayer& ui, T value) {
    {
      std::lock_guard lock(state_->mu);
      state_->waiting = std::move(value);
      if (state_->running) return;
      state_->running = true;
    }
    RunInBackground(ui, [state = state_] {
      while (true) {
        std::optional<T> next;
        {
          std::lock_guard lock(state->mu);
          if (!state->waiting) {
            state->running = false;
            return;
          }
          next.swap(state->waiting);
        }
        state->keep(*next);
      }
    });
  }

 private:
  struct State {
    std::mutex mu;
    std::optional<T> waiting;
    bool running = false;
    std::function<void(const T&)> keep;
  };
  std::shared_ptr<State> state_;
};

}  // namespace zorvik::ui
