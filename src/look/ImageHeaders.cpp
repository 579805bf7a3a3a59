#include "look/ImageHeaders.h"

#include <algorithm>
#include <cstddef>
#include <iterator>
#include <optional>

namespace zorvik::look {
namespace {

using pe::IMAGE_DATA_DIRECTORY;
using pe::k4GiB;

// The fields of either optional header that the mapping uses.
struct OptionalFields {
  std::uint64_t imageBase;
  std::uint32_t sectionAlignment;
  std::uint32_t sizeOfImage;
  std::uint32_t entryPoint;
  std::uint32_t numberOfRvaAndSizes;
  std::uint32_t directoriesOffset;  // from the start of the optional header
  const IMAGE_DATA_DIRECTORY* directories;
};

template <class Optional>
OptionalFields FieldsOf(const Optional& h) {
  return {h.ImageBase,           h.SectionAlignment,
          h.SizeOfImage,         h.AddressOfEntryPoint,
          h.NumberOfRvaAndSizes, static_cast<std::uint32_t>(offsetof(Optional, DataDirectory)),
          h.DataDirectory};
}

IMAGE_DATA_DIRECTORY Directory(const OptionalFields& f, unsigned index) {
  if (index >= f.numberOfRvaAndSizes) return {};
  return f.directories[index];
}

// Step 6 and the checks of the sections: SizeOfImage raised by every section's end, and held
// to what they reach and to kMaxImageSize; the raw data inside the input, and no more of it in
// all than the input holds (so the copying is bounded by the input); the entry point inside an
// executable section.
LoadStatus ReadSections(ByteView input, std::uint64_t tableOffset, std::uint16_t count,
                        std::uint32_t alignment, ImageHeaders& out) {
  if (alignment == 0) return LoadStatus::kBadSectionLayout;
  std::uint64_t sectionsEnd = 0, rawTotal = 0;
  bool entryInCode = out.entryPoint == 0;
  for (std::uint16_t i = 0; i < count; ++i) {
    auto s = input.Read<pe::IMAGE_SECTION_HEADER>(tableOffset + 40ull * i);
    if (!s) return LoadStatus::kTruncatedSectionTable;
    const std::uint64_t extent = std::max(s->VirtualSize, s->SizeOfRawData);
    const std::uint64_t end = (s->VirtualAddress + extent + alignment - 1) / alignment * alignment;
    if (end > k4GiB - 1) return LoadStatus::kBadSectionLayout;
    sectionsEnd = std::max(sectionsEnd, end);
    if (s->SizeOfRawData > 0 && s->VirtualAddress != 0) {
      if (!input.Holds(s->PointerToRawData, s->SizeOfRawData)) {
        return LoadStatus::kSectionDataOutsideInput;
      }
      rawTotal += s->SizeOfRawData;
      out.sections.push_back({s->VirtualAddress, s->SizeOfRawData, s->PointerToRawData});
    }
    if ((s->Characteristics & pe::IMAGE_SCN_MEM_EXECUTE) != 0 &&
        out.entryPoint >= s->VirtualAddress && out.entryPoint - s->VirtualAddress < extent) {
      entryInCode = true;
    }
  }
  // A linker writes the end of the last section; more would be zero pages of no use.
  if (count > 0 && out.sizeOfImage > sectionsEnd) return LoadStatus::kImageSizeMismatch;
  const std::uint64_t sizeOfImage = std::max<std::uint64_t>(out.sizeOfImage, sectionsEnd);
  if (sizeOfImage == 0) return LoadStatus::kEmptyImage;
  if (sizeOfImage > kMaxImageSize) return LoadStatus::kImageTooLarge;
  if (rawTotal > input.size()) return LoadStatus::kSectionDataOutsideInput;
  if (!entryInCode) return LoadStatus::kEntryOutsideCode;
  out.sizeOfImage = static_cast<std::uint32_t>(sizeOfImage);
  return LoadStatus::kOk;
}

}  // namespace

HeaderReading ReadImageHeaders(ByteView input) {
  HeaderReading r;
  auto fail = [&r](LoadStatus s) {
    r.status = s;
    r.headers = {};
    return r;
  };
  auto dos = input.Read<pe::IMAGE_DOS_HEADER>(0);
  if (!dos) return fail(LoadStatus::kTruncatedDosHeader);
  if (dos->e_magic != pe::kDosMagic) return fail(LoadStatus::kBadDosMagic);
  if (dos->e_lfanew < 0) return fail(LoadStatus::kTruncatedNtHeaders);
  const auto nt = static_cast<std::uint64_t>(dos->e_lfanew);
  auto nt32 = input.Read<pe::IMAGE_NT_HEADERS32>(nt);
  if (!nt32) return fail(LoadStatus::kTruncatedNtHeaders);
  if (nt32->Signature != pe::kNtSignature) return fail(LoadStatus::kBadNtSignature);
  const pe::IMAGE_FILE_HEADER& file = nt32->FileHeader;
  if ((file.Characteristics & pe::IMAGE_FILE_EXECUTABLE_IMAGE) == 0) {
    return fail(LoadStatus::kNotExecutable);
  }

  OptionalFields fields{};
  std::optional<pe::IMAGE_NT_HEADERS64> nt64;
  if (nt32->OptionalHeader.Magic == pe::kPe32Magic) {
    fields = FieldsOf(nt32->OptionalHeader);
  } else if (nt32->OptionalHeader.Magic == pe::kPe32PlusMagic) {
    nt64 = input.Read<pe::IMAGE_NT_HEADERS64>(nt);
    if (!nt64) return fail(LoadStatus::kTruncatedNtHeaders);
    fields = FieldsOf(nt64->OptionalHeader);
    r.headers.pe32Plus = true;
  } else {
    return fail(LoadStatus::kBadOptionalHeader);
  }
  const std::uint32_t usedDirectories =
      std::min(fields.numberOfRvaAndSizes, pe::IMAGE_NUMBEROF_DIRECTORY_ENTRIES);
  if (file.SizeOfOptionalHeader < fields.directoriesOffset + 8 * usedDirectories) {
    return fail(LoadStatus::kBadOptionalHeader);
  }

  const std::uint64_t table =
      nt + offsetof(pe::IMAGE_NT_HEADERS32, OptionalHeader) + file.SizeOfOptionalHeader;
  const std::uint64_t headersEnd = table + 40ull * file.NumberOfSections;
  if (!input.Holds(0, headersEnd)) return fail(LoadStatus::kTruncatedSectionTable);

  ImageHeaders& h = r.headers;
  h.machine = file.Machine;
  h.characteristics = file.Characteristics;
  h.imageBase = fields.imageBase;
  h.sizeOfImage = fields.sizeOfImage;
  h.entryPoint = fields.entryPoint;
  h.headersLength = static_cast<std::uint32_t>(headersEnd);
  h.exports = Directory(fields, pe::IMAGE_DIRECTORY_ENTRY_EXPORT);
  h.imports = Directory(fields, pe::IMAGE_DIRECTORY_ENTRY_IMPORT);
  h.relocations = Directory(fields, pe::IMAGE_DIRECTORY_ENTRY_BASERELOC);

  LoadStatus s =
      ReadSections(input, table, file.NumberOfSections, fields.sectionAlignment, r.headers);
  if (s != LoadStatus::kOk) return fail(s);
  if (h.headersLength > h.sizeOfImage) return fail(LoadStatus::kHeadersOutsideImage);
  std::vector<std::pair<std::uint64_t, std::uint64_t>> copied{{0, h.headersLength}};
  for (const SectionCopy& c : h.sections) {
    copied.emplace_back(c.virtualAddress, std::uint64_t{c.virtualAddress} + c.sizeOfRawData);
  }
  h.copied = CopiedRanges(std::move(copied));
  return r;
}

CopiedRanges::CopiedRanges(std::vector<std::pair<std::uint64_t, std::uint64_t>> parts) {
  std::sort(parts.begin(), parts.end());
  for (const auto& [start, end] : parts) {
    if (start >= end) continue;
    if (!parts_.empty() && start <= parts_.back().second) {
      parts_.back().second = std::max(parts_.back().second, end);
    } else {
      parts_.emplace_back(start, end);
    }
  }
}

bool CopiedRanges::Hold(std::uint64_t start, std::uint64_t length) const {
  const auto [partStart, partEnd] = PartAt(start);
  return partStart < partEnd && length <= partEnd - start;
}

std::pair<std::uint64_t, std::uint64_t> CopiedRanges::PartAt(std::uint64_t at) const {
  // The last part that starts at or before at.
  auto it = std::upper_bound(parts_.begin(), parts_.end(), at,
                             [](std::uint64_t s, const auto& part) { return s < part.first; });
  if (it == parts_.begin() || at >= std::prev(it)->second) return {0, 0};
  return *std::prev(it);
}

}  // namespace zorvik::look
