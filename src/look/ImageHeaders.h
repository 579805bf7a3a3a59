#pragma once
// The checked reading of an image's headers and section table from the input bytes: what the
// mapping needs to know before it reserves any memory.

#include <cstdint>
#include <utility>
#include <vector>

#include "look/ByteView.h"
#include "look/LoadStatus.h"
#include "look/PeFormat.h"

namespace zorvik::look {

struct SectionCopy {
  std::uint32_t virtualAddress = 0;
  std::uint32_t sizeOfRawData = 0;
  std::uint32_t pointerToRawData = 0;
};

// The parts of the mapped image that hold bytes of the input (the headers and the sections' raw
// data), in order, adjacent ones joined. Everything else of the image is zero pages that no
// table of a well-formed image lies in, so the tables are looked for here only: the work of the
// mapping then follows the input, not the size the image declares.
class CopiedRanges {
 public:
  CopiedRanges() = default;
  // The parts as [start, end) pairs, in any order.
  explicit CopiedRanges(std::vector<std::pair<std::uint64_t, std::uint64_t>> parts);
  // True when [start, start + length) lies inside one part; no overflow for any input.
  bool Hold(std::uint64_t start, std::uint64_t length) const;
  // The part that holds the byte at, as [start, end); an empty range when none does.
  std::pair<std::uint64_t, std::uint64_t> PartAt(std::uint64_t at) const;

 private:
  std::vector<std::pair<std::uint64_t, std::uint64_t>> parts_;  // [start, end), sorted
};

// The largest image mapped: more than any library the program carries needs by far.
inline constexpr std::uint32_t kMaxImageSize = 256u << 20;

struct ImageHeaders {
  bool pe32Plus = false;
  std::uint16_t machine = 0;
  std::uint16_t characteristics = 0;
  std::uint64_t imageBase = 0;
  std::uint32_t sizeOfImage = 0;    // raised to cover every section
  std::uint32_t entryPoint = 0;     // AddressOfEntryPoint
  std::uint32_t headersLength = 0;  // DOS header up to the end of the section table
  pe::IMAGE_DATA_DIRECTORY exports{};
  pe::IMAGE_DATA_DIRECTORY imports{};
  pe::IMAGE_DATA_DIRECTORY relocations{};
  std::vector<SectionCopy> sections;  // those whose raw data are copied, in table order
  CopiedRanges copied;

  bool IsDll() const { return (characteristics & pe::IMAGE_FILE_DLL) != 0; }
  unsigned PointerSize() const { return pe32Plus ? 8 : 4; }
};

struct HeaderReading {
  LoadStatus status = LoadStatus::kOk;
  ImageHeaders headers;
};

// Checks and reads the headers of a PE32 or PE32+ image before anything is mapped: every size
// and offset against the input; the sections' ends against 4 GiB, and the image they make
// against kMaxImageSize; a declared SizeOfImage against what the sections reach; the sections'
// raw data together against the input; and a non-zero entry point against the executable
// sections.
HeaderReading ReadImageHeaders(ByteView input);

}  // namespace zorvik::look
