#pragma once
// Test doubles around the loader: pages that count live blocks and fail on request, input
// that ends at a no-access page, an address range held so an image cannot have its base,
// an entry-point invoker that records its calls, and a time bound.

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <vector>

#include "look/EntryInvoker.h"
#include "look/PageAllocator.h"

namespace zorvik::look::test {

// Reads a T from a loaded image's memory.
template <class T>
T At(std::uintptr_t address) {
  T v;
  std::memcpy(&v, reinterpret_cast<const void*>(address), sizeof(T));
  return v;
}

class CountingPages final : public PageAllocator {
 public:
  std::uintptr_t ReserveAt(std::uintptr_t address, std::size_t size) override;
  std::uintptr_t ReserveAnywhere(std::size_t size, bool below4GiB) override;
  bool Release(std::uintptr_t address, std::size_t size) override;

  int live = 0;  // blocks reserved and not released
  int reservations = 0;
  bool failAt = false;        // ReserveAt answers 0
  bool failAnywhere = false;  // ReserveAnywhere answers 0
};

// A copy of bytes whose last byte is followed by a page that faults on any access.
class GuardedBytes {
 public:
  explicit GuardedBytes(std::span<const std::uint8_t> bytes);
  ~GuardedBytes();
  GuardedBytes(const GuardedBytes&) = delete;
  GuardedBytes& operator=(const GuardedBytes&) = delete;
  std::span<const std::uint8_t> span() const { return {data_, size_}; }

 private:
  void* region_ = nullptr;
  std::size_t regionSize_ = 0;
  const std::uint8_t* data_ = nullptr;
  std::size_t size_ = 0;
};

// Holds [address, address + size) for its lifetime; ok() when it got exactly that range.
class HeldRange {
 public:
  HeldRange(std::uintptr_t address, std::size_t size);
  ~HeldRange();
  HeldRange(const HeldRange&) = delete;
  HeldRange& operator=(const HeldRange&) = delete;
  bool ok() const { return ok_; }

 private:
  void* p_ = nullptr;
  std::size_t size_ = 0;
  bool ok_ = false;
};

// Records every entry-point call and answers from a script (1 once the script is used up).
struct RecordingInvoker {
  std::vector<EntryCall> calls;
  std::vector<std::optional<std::int32_t>> answers;
  EntryInvoker Invoker();
};

// Runs work on another thread; when it does not finish within limit the thread cannot be
// joined, so the process ends with a message rather than hang.
void RunWithin(std::chrono::milliseconds limit, const std::function<void()>& work);

}  // namespace zorvik::look::test
