#pragma once
// The checked reading of an image's headers and section table from the input bytes: what the
// mapping needs to know before it reserves any memory.

#include <cstdint>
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

  bool IsDll() const { return (characteristics & pe::IMAGE_FILE_DLL) != 0; }
  unsigned PointerSize() const { return pe32Plus ? 8 : 4; }
};

struct HeaderReading {
  LoadStatus status = LoadStatus::kOk;
  ImageHeaders headers;
};

// Checks and reads the headers of a PE32 or PE32+ image: every size and offset is checked
// against the input, every section's end against 4 GiB, before anything is mapped.
HeaderReading ReadImageHeaders(ByteView input);

}  // namespace zorvik::look
