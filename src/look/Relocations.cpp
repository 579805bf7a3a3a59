#include "look/Relocations.h"

namespace zorvik::look {
namespace {

template <class T>
bool AddAt(MutableByteView& image, const CopiedRanges& copied, std::uint64_t site, T delta) {
  if (!copied.Hold(site, sizeof(T))) return false;
  auto value = image.Read<T>(site);
  return value && image.Write<T>(site, static_cast<T>(*value + delta));
}

bool ApplyEntry(MutableByteView& image, const CopiedRanges& copied, std::uint64_t page,
                std::uint16_t entry, std::uint64_t delta, bool pe32Plus) {
  const std::uint64_t site = page + (entry & 0x0FFFu);
  switch (entry >> 12) {
    case pe::IMAGE_REL_BASED_HIGHLOW:
      return AddAt<std::uint32_t>(image, copied, site, static_cast<std::uint32_t>(delta));
    case pe::IMAGE_REL_BASED_DIR64:
      return !pe32Plus || AddAt<std::uint64_t>(image, copied, site, delta);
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
  std::uint64_t offset = 0;
  while (offset + sizeof(pe::IMAGE_BASE_RELOCATION) <= directory.Size) {
    auto block = image.Read<pe::IMAGE_BASE_RELOCATION>(start + offset);
    if (!block || block->VirtualAddress == 0) break;
    if (block->SizeOfBlock < sizeof(pe::IMAGE_BASE_RELOCATION) ||
        block->SizeOfBlock > directory.Size - offset) {
      return LoadStatus::kBadRelocations;
    }
    const std::uint64_t count = (block->SizeOfBlock - sizeof(pe::IMAGE_BASE_RELOCATION)) / 2;
    for (std::uint64_t i = 0; i < count; ++i) {
      auto entry = image.Read<std::uint16_t>(start + offset + 8 + 2 * i);
      if (!entry || !ApplyEntry(image, copied, block->VirtualAddress, *entry, delta, pe32Plus)) {
        return LoadStatus::kBadRelocations;
      }
    }
    offset += block->SizeOfBlock;
  }
  return LoadStatus::kOk;
}

}  // namespace zorvik::look
