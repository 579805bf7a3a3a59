/*
 * Serves PageAllocator from mmap. Every block is private, anonymous, readable, writable and
 * executable, and every size is rounded up to whole pages on reserve and on release alike, so a
 * block is freed exactly as it was mapped. A fixed-address reservation refuses to replace a
 * mapping, and a reservation below 4 GiB tries MAP_32BIT first, then hints, checking where each
 * result ends.
 */
#include "look/PageAllocator.h"

#include <sys/mman.h>
#include <unistd.h>

#include "look/PeFormat.h"

namespace zorvik::look {
namespace {

#ifndef MAP_FIXED_NOREPLACE
#define MAP_FIXED_NOREPLACE 0x100000  // Linux 4.17; older kernels take it as a mere hint
#endif

using pe::k4GiB;
constexpr int kProtection = PROT_READ | PROT_WRITE | PROT_EXEC;
constexpr int kFlags = MAP_PRIVATE | MAP_ANONYMOUS;

std::size_t PageSize() {
  // Read once; later calls reuse the first answer.
  static const std::size_t size = static_cast<std::size_t>(sysconf(_SC_PAGESIZE));
  return size;
}

std::size_t RoundToPages(std::size_t size) {
  const std::size_t page = PageSize();
  // With 4096-byte pages, 5000 becomes 8192 and 4096 stays 4096.
  return (size + page - 1) / page * page;
}

void* Map(void* hint, std::size_t size, int extraFlags) {
  void* p = mmap(hint, RoundToPages(size), kProtection, kFlags | extraFlags, -1, 0);
  return p == MAP_FAILED ? nullptr : p;
}

bool EndsBelow4GiB(void* p, std::size_t size) {
  // The rounded end may equal k4GiB: with 4096-byte pages, 4096 bytes at 0xFFFFF000 end exactly at
  // 4 GiB and pass.
  return reinterpret_cast<std::uint64_t>(p) + RoundToPages(size) <= k4GiB;
}

class SystemPageAllocator final : public PageAllocator {
 public:
  std::uintptr_t ReserveAt(std::uintptr_t address, std::size_t size) override {
    // Address 0 would let the kernel choose, and an unaligned address cannot start a mapping, so
    // both are refused.
    if (address == 0 || address % PageSize() != 0 || size == 0) return 0;
    void* p = Map(reinterpret_cast<void*>(address), size, MAP_FIXED_NOREPLACE);
    if (p == nullptr) return 0;  // EEXIST: something lives there already
    if (reinterpret_cast<std::uintptr_t>(p) != address) {
      // A kernel that does not know the flag placed it elsewhere.
      munmap(p, RoundToPages(size));
      return 0;
    }
    return address;
  }

  std::uintptr_t ReserveAnywhere(std::size_t size, bool below4GiB) override {
    if (size == 0) return 0;
    if (!below4GiB) return reinterpret_cast<std::uintptr_t>(Map(nullptr, size, 0));
#ifdef MAP_32BIT
    if (void* p = Map(nullptr, size, MAP_32BIT); p != nullptr) {
      if (EndsBelow4GiB(p, size)) return reinterpret_cast<std::uintptr_t>(p);
      munmap(p, RoundToPages(size));
    }
#endif
    // The low 2 GiB are full (or there is no MAP_32BIT): try hints in the upper 2 GiB.
    for (std::uint64_t hint = 0x80000000ull; hint < k4GiB; hint += 0x10000000ull) {
      void* p = Map(reinterpret_cast<void*>(hint), size, 0);
      // A hint does not bind the kernel, so each result is checked and unmapped if it ends too
      // high; a failed mapping stops the search.
      if (p == nullptr) break;
      if (EndsBelow4GiB(p, size)) return reinterpret_cast<std::uintptr_t>(p);
      munmap(p, RoundToPages(size));
    }
    return 0;
  }

  bool Release(std::uintptr_t address, std::size_t size) override {
    return munmap(reinterpret_cast<void*>(address), RoundToPages(size)) == 0;
  }
};

}  // namespace

std::shared_ptr<PageAllocator> SystemPages() {
  static const std::shared_ptr<PageAllocator> pages = std::make_shared<SystemPageAllocator>();
  return pages;
}

}  // namespace zorvik::look
