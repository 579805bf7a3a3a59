#pragma once
// Ctrl-C (SIGINT) and SIGTERM while a long command runs: instead of ending the program at once,
// they call the command's stop, so that it ends cleanly and keeps what it did. A second signal
// ends the program as usual.

#include <functional>
#include <thread>

namespace zorvik::cli {

class Interruption {
 public:
  // From now until the object ends, SIGINT and SIGTERM call `stop` once, on a thread of the
  // object's own (never in the signal handler). One object at a time.
  explicit Interruption(std::function<void()> stop);
  // Puts the signals' former handling back; `stop` has returned if it was called.
  ~Interruption();
  Interruption(const Interruption&) = delete;
  Interruption& operator=(const Interruption&) = delete;

  // The signal that came (SIGINT, SIGTERM), or 0 for none.
  int Signal() const;

 private:
  std::function<void()> stop_;
  std::thread watcher_;
};

}  // namespace zorvik::cli
