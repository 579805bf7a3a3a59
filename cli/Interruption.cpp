#include "Interruption.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>

namespace zorvik::cli {
namespace {

constexpr int kSignals[] = {SIGINT, SIGTERM};

// What the handler touches: the pipe's writing end and the signal that came. The pipe is made
// once and never closed, so that a handler still running as an object ends never writes into
// a descriptor that has been closed and given out again.
int wakePipe[2] = {-1, -1};
volatile std::sig_atomic_t caught = 0;
struct sigaction former[2];

constexpr char kStop = 's', kEnd = 'e';

void Caught(int signal) {
  const int saved = errno;
  if (caught == 0) caught = signal;
  const char c = kStop;
  [[maybe_unused]] const ssize_t n = ::write(wakePipe[1], &c, 1);
  errno = saved;
}

}  // namespace

Interruption::Interruption(std::function<void()> stop) : stop_(std::move(stop)) {
  caught = 0;
  static const bool made = ::pipe2(wakePipe, O_CLOEXEC) == 0;
  if (!made) return;
  watcher_ = std::thread([this] {
    bool stopped = false;
    for (char c = 0;;) {
      const ssize_t n = ::read(wakePipe[0], &c, 1);
      if (n < 0 && errno == EINTR) continue;
      if (n <= 0 || c == kEnd) return;
      // A byte left by a signal that came as an earlier object ended is no signal now.
      if (caught == 0 || stopped) continue;
      stopped = true;
      if (stop_) stop_();
    }
  });
  struct sigaction a = {};
  a.sa_handler = Caught;
  sigemptyset(&a.sa_mask);
  // The first signal is the handler's; a second one ends the program.
  a.sa_flags = SA_RESTART | SA_RESETHAND;
  for (int i = 0; i < 2; ++i) ::sigaction(kSignals[i], &a, &former[i]);
}

Interruption::~Interruption() {
  if (!watcher_.joinable()) return;
  for (int i = 0; i < 2; ++i) ::sigaction(kSignals[i], &former[i], nullptr);
  const char c = kEnd;
  while (::write(wakePipe[1], &c, 1) < 0 && errno == EINTR) {
  }
  watcher_.join();
}

int Interruption::Signal() const { return caught; }

}  // namespace zorvik::cli
