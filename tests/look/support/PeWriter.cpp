/*
 * Builds a one-section PE image in memory. The Put family appends bytes to `section_` and returns
 * RVAs counted from `kSectionRva`. `SetDirectory` and `Patch32` adjust what is already there.
 * `Build` lays out the DOS header at 0, the NT headers at `kLfanew`, the single section header
 * right after them, and the section's bytes at file offset `kFileAlignment`. `Build` reads only
 * the current state, so everything must be put and patched before it is called.
 */
#include "support/PeWriter.h"

#include <algorithm>
#include <cstring>

#include "look/PeFormat.h"

namespace zorvik::look::test {
namespace {

constexpr std::uint32_t kFileAlignment = 0x200;
constexpr std::uint32_t kSectionAlignment = 0x1000;
constexpr std::uint32_t kLfanew = 0x40;

// Rounds `v` up to a multiple of `a`; for example, AlignUp(0x201, 0x200) is 0x400 and
// AlignUp(0x200, 0x200) stays 0x200.
std::uint32_t AlignUp(std::uint32_t v, std::uint32_t a) { return (v + a - 1) / a * a; }

template <class T>
void Store(std::vector<std::uint8_t>& out, std::size_t at, const T& value) {
  // Copies the object's raw bytes with no range check, so `out` must already be sized to hold them
  // at `at`.
  std::memcpy(out.data() + at, &value, sizeof(T));
}

// A template so the same code fills both the 32-bit and the 64-bit optional header. `ImageBase` is
// narrowed to the header's own field width.
template <class Optional>
void FillOptional(Optional& o, const PeWriter& w, std::uint32_t rawSize,
                  const std::uint32_t (&dirs)[16][2]) {
  o.AddressOfEntryPoint = w.entryPoint;
  o.ImageBase = static_cast<decltype(o.ImageBase)>(w.imageBase);
  o.SectionAlignment = kSectionAlignment;
  o.FileAlignment = kFileAlignment;
  // A nonzero `declaredSizeOfImage` overrides the computed size, which lets an image declare a
  // size that disagrees with its section.
  o.SizeOfImage = w.declaredSizeOfImage != 0 ? w.declaredSizeOfImage : w.SizeOfImage();
  // The headers get exactly one file-alignment block, so the DOS header, the NT headers and the
  // one section header must all fit in 0x200 bytes.
  o.SizeOfHeaders = kFileAlignment;
  o.SizeOfCode = rawSize;
  o.NumberOfRvaAndSizes = 16;
  for (int i = 0; i < 16; ++i) o.DataDirectory[i] = {dirs[i][0], dirs[i][1]};
}

}  // namespace

PeWriter::PeWriter(bool pe32Plus)
    : pe32Plus(pe32Plus),
      machine(pe32Plus ? pe::IMAGE_FILE_MACHINE_AMD64 : pe::IMAGE_FILE_MACHINE_I386),
      characteristics(pe::IMAGE_FILE_EXECUTABLE_IMAGE | pe::IMAGE_FILE_DLL),
      imageBase(pe32Plus ? 0x58000000 : 0x18000000) {}

std::uint32_t PeWriter::Put(std::span<const std::uint8_t> bytes) {
  // Zero padding goes in before the new bytes, so each piece starts 8-aligned. For example, with 5
  // bytes already put, the section grows to 8 and the piece gets RVA 0x1008.
  section_.resize(AlignUp(static_cast<std::uint32_t>(section_.size()), 8));
  const auto rva = kSectionRva + static_cast<std::uint32_t>(section_.size());
  section_.insert(section_.end(), bytes.begin(), bytes.end());
  return rva;
}

std::uint32_t PeWriter::PutString(std::string_view text) {
  std::vector<std::uint8_t> bytes(text.begin(), text.end());
  bytes.push_back(0);
  return Put(bytes);
}

std::uint32_t PeWriter::PutHintName(std::uint16_t hint, std::string_view name) {
  // The hint is stored as two little-endian bytes, followed by the name and a zero byte.
  std::vector<std::uint8_t> bytes{static_cast<std::uint8_t>(hint),
                                  static_cast<std::uint8_t>(hint >> 8)};
  bytes.insert(bytes.end(), name.begin(), name.end());
  bytes.push_back(0);
  return Put(bytes);
}

std::uint32_t PeWriter::PutU16s(std::initializer_list<std::uint16_t> values) {
  std::vector<std::uint8_t> bytes(values.size() * 2);
  // Copies the values in the host's byte order.
  std::memcpy(bytes.data(), values.begin(), bytes.size());
  return Put(bytes);
}

std::uint32_t PeWriter::PutU32s(std::initializer_list<std::uint32_t> values) {
  std::vector<std::uint8_t> bytes(values.size() * 4);
  std::memcpy(bytes.data(), values.begin(), bytes.size());
  return Put(bytes);
}

std::uint32_t PeWriter::PutU64s(std::initializer_list<std::uint64_t> values) {
  std::vector<std::uint8_t> bytes(values.size() * 8);
  std::memcpy(bytes.data(), values.begin(), bytes.size());
  return Put(bytes);
}

std::uint32_t PeWriter::PutThunks(std::initializer_list<std::uint64_t> values) {
  const std::size_t width = pe32Plus ? 8 : 4;
  // One extra zeroed slot ends the array; two values in PE32 take 12 bytes, the last 4 of them
  // zero.
  std::vector<std::uint8_t> bytes((values.size() + 1) * width);
  std::size_t at = 0;
  for (std::uint64_t v : values) {
    std::memcpy(bytes.data() + at, &v, width);  // little-endian: the low bytes first
    at += width;
  }
  return Put(bytes);
}

std::uint32_t PeWriter::PutZeros(std::size_t count) {
  return Put(std::vector<std::uint8_t>(count));
}

void PeWriter::SetDirectory(unsigned index, std::uint32_t rva, std::uint32_t size) {
  // `index` is not checked and must be below 16.
  directories_[index][0] = rva;
  directories_[index][1] = size;
}

void PeWriter::Patch32(std::uint32_t rva, std::uint32_t value) {
  // The four bytes at `rva` must already have been put: `rva` at least `kSectionRva` and `rva` + 4
  // within the section's current size.
  std::memcpy(section_.data() + (rva - kSectionRva), &value, 4);
}

std::uint32_t PeWriter::SizeOfImage() const {
  // The max with 1 keeps at least one page, so an empty writer gives 0x2000. With 0x1234 bytes and
  // no tail it gives 0x1000 + 0x2000 = 0x3000.
  return kSectionRva +
         AlignUp(std::max<std::uint32_t>(section_.size() + zeroTail, 1), kSectionAlignment);
}

std::vector<std::uint8_t> PeWriter::Build() const {
  // The raw size ignores `zeroTail`, which exists only in memory; an empty section still gets
  // 0x200 file bytes.
  const auto rawSize = AlignUp(std::max<std::uint32_t>(section_.size(), 1), kFileAlignment);
  std::vector<std::uint8_t> out(kFileAlignment + rawSize);
  pe::IMAGE_DOS_HEADER dos{};
  dos.e_magic = pe::kDosMagic;
  dos.e_lfanew = kLfanew;
  Store(out, 0, dos);

  pe::IMAGE_FILE_HEADER file{};
  file.Machine = machine;
  file.NumberOfSections = 1;
  file.Characteristics = characteristics;
  // The section table follows the optional header directly, because `SizeOfOptionalHeader` is set
  // to that header's full size.
  std::uint32_t tableAt = 0;
  if (pe32Plus) {
    pe::IMAGE_NT_HEADERS64 nt{};
    nt.Signature = pe::kNtSignature;
    nt.FileHeader = file;
    nt.FileHeader.SizeOfOptionalHeader = sizeof(nt.OptionalHeader);
    nt.OptionalHeader.Magic = pe::kPe32PlusMagic;
    FillOptional(nt.OptionalHeader, *this, rawSize, directories_);
    Store(out, kLfanew, nt);
    tableAt = kLfanew + sizeof(nt);
  } else {
    pe::IMAGE_NT_HEADERS32 nt{};
    nt.Signature = pe::kNtSignature;
    nt.FileHeader = file;
    nt.FileHeader.SizeOfOptionalHeader = sizeof(nt.OptionalHeader);
    nt.OptionalHeader.Magic = pe::kPe32Magic;
    FillOptional(nt.OptionalHeader, *this, rawSize, directories_);
    Store(out, kLfanew, nt);
    tableAt = kLfanew + sizeof(nt);
  }
  pe::IMAGE_SECTION_HEADER section{};
  // The literal is five letters plus two explicit zeros and the implicit terminator, filling all 8
  // name bytes.
  std::memcpy(section.Name, ".data\0\0", 8);
  // Counting `zeroTail` here makes the section reach past its raw data in memory.
  section.VirtualSize = static_cast<std::uint32_t>(section_.size()) + zeroTail;
  section.VirtualAddress = kSectionRva;
  section.SizeOfRawData = rawSize;
  section.PointerToRawData = kFileAlignment;
  section.Characteristics = sectionCharacteristics;
  Store(out, tableAt, section);
  // The guard skips the copy when nothing was put.
  if (!section_.empty()) {
    std::memcpy(out.data() + kFileAlignment, section_.data(), section_.size());
  }
  return out;
}

}  // namespace zorvik::look::test
