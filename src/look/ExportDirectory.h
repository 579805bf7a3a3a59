#pragma once
// The export directory of a mapped image: its checking when the image is mapped, and the
// lookup of a function by exact name through the three export arrays.

#include <cstdint>
#include <optional>
#include <string_view>
#include <vector>

#include "look/ByteView.h"
#include "look/ImageHeaders.h"
#include "look/LoadStatus.h"
#include "look/PeFormat.h"

namespace zorvik::look {

struct ExportLookup {
  std::uint32_t rva = 0;         // 0: not exported
  std::string_view forwardedTo;  // "LIBRARY.Function" or "LIBRARY.#7" for a forwarder
};

// The directory lies in bytes copied from the input and its three arrays inside it, as linkers
// lay them out (their counts are then bounded by the input); every name, name ordinal and
// function address lies inside the image. A directory of size 0 is no directory and is fine.
LoadStatus CheckExports(ByteView image, const CopiedRanges& copied,
                        pe::IMAGE_DATA_DIRECTORY directory);

// The names of a checked export directory, made once per mapping. Where there are many, they
// are hashed by their first bytes, so a lookup compares only the names that start alike, not
// every name.
class ExportIndex {
 public:
  ExportIndex() = default;
  ExportIndex(ByteView image, pe::IMAGE_DATA_DIRECTORY directory);

  // The first name equal to name (case-sensitive) gives
  // AddressOfFunctions[AddressOfNameOrdinals[i]]. Anything out of range reads as "not
  // exported".
  ExportLookup Find(ByteView image, std::string_view name) const;

 private:
  pe::IMAGE_DATA_DIRECTORY directory_{};
  std::optional<pe::IMAGE_EXPORT_DIRECTORY> dir_;
  std::optional<std::uint64_t> lastZero_;  // the image's last zero byte, found once
  // Per hash bucket the first name's index + 1 (0: none); per name the next one's in its
  // bucket, in rising order. Empty when there are few names: they are compared one by one.
  std::vector<std::uint32_t> heads_;
  std::vector<std::uint32_t> next_;
};

}  // namespace zorvik::look
