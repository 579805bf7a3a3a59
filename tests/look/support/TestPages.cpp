/*
 * Test doubles built on POSIX memory mapping. `CountingPages` forwards to `SystemPages()` while
 * counting successful reservations, and can refuse either kind of reservation on request.
 * `GuardedBytes` places a read-only copy of the input so it ends exactly where a no-access page
 * begins. `HeldRange` occupies a fixed address range with a no-access mapping for its lifetime.
 * `RecordingInvoker` scripts entry-point answers, and `RunWithin` bounds how long work may run.
 */
#include "support/TestPages.h"

#include <sys/mman.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <future>
#include <thread>

namespace zorvik::look::test {
namespace {

std::size_t PageSize() { return static_cast<std::size_t>(sysconf(_SC_PAGESIZE)); }

}  // namespace

std::uintptr_t CountingPages::ReserveAt(std::uintptr_t address, std::size_t size) {
  // A forced failure returns before the system is asked, so nothing is reserved or counted.
  if (failAt) return 0;
  std::uintptr_t p = SystemPages()->ReserveAt(address, size);
  // Only successful reservations count; `Release` lowers `live` only when the system released the
  // block.
  if (p != 0) ++live, ++reservations;
  return p;
}

std::uintptr_t CountingPages::ReserveAnywhere(std::size_t size, bool below4GiB) {
  if (failAnywhere) return 0;
  std::uintptr_t p = SystemPages()->ReserveAnywhere(size, below4GiB);
  if (p != 0) ++live, ++reservations;
  return p;
}

bool CountingPages::Release(std::uintptr_t address, std::size_t size) {
  bool released = SystemPages()->Release(address, size);
  if (released) --live;
  return released;
}

GuardedBytes::GuardedBytes(std::span<const std::uint8_t> bytes) : size_(bytes.size()) {
  const std::size_t page = PageSize();
  // For example, with 4096-byte pages and 5000 bytes, `dataPages` is 2, the region is 3 pages, and
  // the data starts at offset 3192. Empty input gives a one-page region holding only the guard.
  const std::size_t dataPages = (bytes.size() + page - 1) / page;
  regionSize_ = (dataPages + 1) * page;
  region_ = mmap(nullptr, regionSize_, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
  if (region_ == MAP_FAILED) std::abort();
  auto* start = static_cast<std::uint8_t*>(region_);
  // The guard is set first, the copy is written, and then the data pages become read-only, so
  // stray writes fault too.
  mprotect(start + dataPages * page, page, PROT_NONE);
  auto* data = start + dataPages * page - bytes.size();
  if (!bytes.empty()) std::memcpy(data, bytes.data(), bytes.size());
  mprotect(start, dataPages * page, PROT_READ);
  data_ = data;
}

GuardedBytes::~GuardedBytes() { munmap(region_, regionSize_); }

HeldRange::HeldRange(std::uintptr_t address, std::size_t size) : size_(size) {
  void* p = mmap(reinterpret_cast<void*>(address), size, PROT_NONE,
                 MAP_PRIVATE | MAP_ANONYMOUS | MAP_FIXED_NOREPLACE, -1, 0);
  if (p == MAP_FAILED) return;
  p_ = p;
  // `ok_` compares addresses rather than trusting success, and a mapping that landed elsewhere is
  // still held and unmapped.
  ok_ = reinterpret_cast<std::uintptr_t>(p) == address;
}

HeldRange::~HeldRange() {
  if (p_ != nullptr) munmap(p_, size_);
}

EntryInvoker RecordingInvoker::Invoker() {
  // The lambda captures `this`, so the `RecordingInvoker` must outlive the invoker it returns.
  // Call n gets `answers[n]`: with answers {0}, the first call gets 0 and each later call gets 1.
  return [this](const EntryCall& call) -> std::optional<std::int32_t> {
    const std::size_t n = calls.size();
    calls.push_back(call);
    return n < answers.size() ? answers[n] : std::optional<std::int32_t>(1);
  };
}

void RunWithin(std::chrono::milliseconds limit, const std::function<void()>& work) {
  std::packaged_task<void()> task(work);
  std::future<void> done = task.get_future();
  std::thread runner(std::move(task));
  // On timeout, `_Exit` ends the process at once, so the still-joinable thread's destructor, which
  // would terminate, never runs.
  if (done.wait_for(limit) != std::future_status::ready) {
    std::fprintf(stderr, "work did not finish within %lld ms\n",
                 static_cast<long long>(limit.count()));
    std::fflush(stderr);
    std::_Exit(3);
  }
  runner.join();
  // Rethrows any exception the work threw, after the thread has been joined.
  done.get();
}

}  // namespace zorvik::look::test
