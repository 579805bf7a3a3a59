#pragma once
// Work that waits (a fetch, a file) off the window thread, its result applied on it: the job
// computes a value and touches no control; the apply step gets the value on the window thread
// and writes the controls.

#include <functional>
#include <memory>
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

}  // namespace zorvik::ui
