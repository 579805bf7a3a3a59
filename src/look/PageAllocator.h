#pragma once
// Where a mapped image's memory comes from: zeroed, readable, writable and executable blocks.
// Tests put their own in front of the system's to count blocks or to make reservations fail.

#include <cstddef>
#include <cstdint>
#include <memory>

namespace zorvik::look {

class PageAllocator {
 public:
  virtual ~PageAllocator() = default;
  // A block starting exactly at address, never replacing a mapping; 0 when it cannot be had.
  virtual std::uintptr_t ReserveAt(std::uintptr_t address, std::size_t size) = 0;
  // A block anywhere, ending at or below 4 GiB when asked; 0 when it cannot be had.
  virtual std::uintptr_t ReserveAnywhere(std::size_t size, bool below4GiB) = 0;
  virtual bool Release(std::uintptr_t address, std::size_t size) = 0;
};

// The process's own pages (mmap); one shared instance.
std::shared_ptr<PageAllocator> SystemPages();

}  // namespace zorvik::look
