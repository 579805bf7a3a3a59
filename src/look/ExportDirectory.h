#pragma once
// The export directory of a mapped image: its checking when the image is mapped, and the
// lookup of a function by exact name through the three export arrays.

#include <cstdint>
#include <string_view>

#include "look/ByteView.h"
#include "look/LoadStatus.h"
#include "look/PeFormat.h"

namespace zorvik::look {

struct ExportLookup {
  std::uint32_t rva = 0;         // 0: not exported
  std::string_view forwardedTo;  // "LIBRARY.Function" or "LIBRARY.#7" for a forwarder
};

// Every array, name, name ordinal and function address of the directory lies inside the
// image; a directory of size 0 is no directory and is fine.
LoadStatus CheckExports(ByteView image, pe::IMAGE_DATA_DIRECTORY directory);

// The first name equal to name (case-sensitive) gives AddressOfFunctions[AddressOfNameOrdinals[i]].
// Anything out of range reads as "not exported".
ExportLookup LookUpExport(ByteView image, pe::IMAGE_DATA_DIRECTORY directory,
                          std::string_view name);

}  // namespace zorvik::look
