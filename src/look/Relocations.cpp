/*
 * Applies base relocations to an image already laid out in memory. ApplyRelocations walks the
 * directory's blocks. For each entry, ApplyEntry picks the type and AddAt adds delta at the site
 * once SiteCheck confirms the site lies in a range copied from the input. Any failed check stops
 * the walk with kBadRelocations, and entries already applied stay applied.
 */
#include "look/Relocations.h"

namespace zorvik::look {
namespace {

// Where the sites may lie: the copied bytes, with the part the last site was in at hand (the
// sites of a block are close together).
class SiteCheck {
 public:
  explicit SiteCheck(const CopiedRanges& copied) : copied_(copied) {}
  bool Holds(std::uint64_t site, std::uint64_t length) {
    // The cached part starts empty, so the first call always looks up; later calls look up only
    // when a site leaves the cached part.
    if (site < part_.first || site >= part_.second) part_ = copied_.PartAt(site);
    // The whole width must fit before the part's end: a 4-byte site two bytes before the end
    // fails.
    return site >= part_.first && site < part_.second && length <= part_.second - site;
  }

 private:
  const CopiedRanges& copied_;
  std::pair<std::uint64_t, std::uint64_t> part_{0, 0};
};

template <class T>
bool AddAt(MutableByteView& image, SiteCheck& sites, std::uint64_t site, T delta) {
  if (!sites.Holds(site, sizeof(T))) return false;
  auto value = image.Read<T>(site);
  return value && image.Write<T>(site, static_cast<T>(*value + delta));
}

bool ApplyEntry(MutableByteView& image, SiteCheck& sites, std::uint64_t page, std::uint16_t entry,
                std::uint64_t delta, bool pe32Plus) {
  // Page 0x2000 and entry 0x3A10 give type 3 (HIGHLOW) at site 0x2A10.
  const std::uint64_t site = page + (entry & 0x0FFFu);
  switch (entry >> 12) {
    case pe::IMAGE_REL_BASED_HIGHLOW:
      // Truncation gives 32-bit wraparound: linked at 0x10000000 and mapped at 0x20000000, a site
      // holding 0x10001234 becomes 0x20001234.
      return AddAt<std::uint32_t>(image, sites, site, static_cast<std::uint32_t>(delta));
    case pe::IMAGE_REL_BASED_DIR64:
      // A DIR64 entry in a PE32 image is passed over unchanged.
      return !pe32Plus || AddAt<std::uint64_t>(image, sites, site, delta);
    default:
      return true;
  }
}

}  // namespace

LoadStatus ApplyRelocations(MutableByteView image, const CopiedRanges& copied,
                            pe::IMAGE_DATA_DIRECTORY directory, std::uint64_t delta,
                            bool pe32Plus) {
  if (!image.Holds(directory.VirtualAddress, directory.Size) ||
      !copied.Hold(directory.VirtualAddress, directory.Size)) {
    return LoadStatus::kBadRelocations;
  }
  const std::uint64_t start = directory.VirtualAddress;
  SiteCheck sites(copied);
  std::uint64_t offset = 0;
  while (offset + sizeof(pe::IMAGE_BASE_RELOCATION) <= directory.Size) {
    auto block = image.Read<pe::IMAGE_BASE_RELOCATION>(start + offset);
    // A block with VirtualAddress 0 ends the list, as does an unreadable header.
    if (!block || block->VirtualAddress == 0) break;
    if (block->SizeOfBlock < sizeof(pe::IMAGE_BASE_RELOCATION) ||
        block->SizeOfBlock > directory.Size - offset) {
      return LoadStatus::kBadRelocations;
    }
    // A 16-byte block holds (16 - 8) / 2 = 4 entries; an odd trailing byte is ignored.
    const std::uint64_t count = (block->SizeOfBlock - sizeof(pe::IMAGE_BASE_RELOCATION)) / 2;
    for (std::uint64_t i = 0; i < count; ++i) {
      auto entry = image.Read<std::uint16_t>(start + offset + 8 + 2 * i);
      if (!entry || !ApplyEntry(image, sites, block->VirtualAddress, *entry, delta, pe32Plus)) {
        return LoadStatus::kBadRelocations;
      }
    }
    offset += block->SizeOfBlock;
  }
  return LoadStatus::kOk;
}

}  // namespace zorvik::look
