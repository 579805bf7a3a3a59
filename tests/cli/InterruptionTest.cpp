// Ctrl-C while a long command runs: the signal calls the command's stop once, off the signal
// handler, and the former handling comes back when the command ends.
#include "Interruption.h"

#include <gtest/gtest.h>
#include <signal.h>

#include <chrono>
#include <condition_variable>
#include <mutex>

namespace zorvik::cli {
namespace {

TEST(Interruption, ASignalStopsOnceAndTheFormerHandlingComesBack) {
  struct sigaction before = {};
  ASSERT_EQ(::sigaction(SIGINT, nullptr, &before), 0);
  std::mutex mu;
  std::condition_variable stopped;
  int stops = 0;
  {
    Interruption interruption([&] {
      std::lock_guard lock(mu);
      ++stops;
      stopped.notify_all();
    });
    EXPECT_EQ(interruption.Signal(), 0);
    ASSERT_EQ(::raise(SIGINT), 0);  // the program goes on
    std::unique_lock lock(mu);
    ASSERT_TRUE(stopped.wait_for(lock, std::chrono::seconds(30), [&] { return stops > 0; }));
    EXPECT_EQ(interruption.Signal(), SIGINT);
  }
  EXPECT_EQ(stops, 1);
  struct sigaction after = {};
  ASSERT_EQ(::sigaction(SIGINT, nullptr, &after), 0);
  EXPECT_EQ(after.sa_handler, before.sa_handler);

  // A new one starts without a signal.
  Interruption next([] {});
  EXPECT_EQ(next.Signal(), 0);
}

}  // namespace
}  // namespace zorvik::cli
