#pragma once
// Base relocation of a mapped image: each fix-up site moves by the distance between where the
// image sits and where it was linked to sit.

#include <cstdint>

#include "look/ByteView.h"
#include "look/ImageHeaders.h"
#include "look/LoadStatus.h"
#include "look/PeFormat.h"

namespace zorvik::look {

// Walks the relocation blocks of directory (relative to image) and adds delta to every
// HIGHLOW site (the low 32 bits of delta) and, in a PE32+ image, every DIR64 site. Other
// entry types are skipped. The directory and every site it moves must lie in bytes copied from
// the input (a fix-up in zero pages fixes nothing of a well-formed image), so the work follows
// the input. A directory elsewhere, a block smaller than its own header or running past the
// directory, or a site elsewhere refuses the image.
LoadStatus ApplyRelocations(MutableByteView image, const CopiedRanges& copied,
                            pe::IMAGE_DATA_DIRECTORY directory, std::uint64_t delta, bool pe32Plus);

}  // namespace zorvik::look
