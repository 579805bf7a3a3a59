#pragma once
// A tiny writer of PE images for what compilers do not emit: an address table that differs
// from its lookup table, forwarded and ordinal-only exports, stripped relocations, broken
// descriptor arrays. One section at RVA 0x1000 holds everything put into the image.

#include <cstdint>
#include <initializer_list>
#include <span>
#include <string_view>
#include <vector>

namespace zorvik::look::test {

class PeWriter {
 public:
  static constexpr std::uint32_t kSectionRva = 0x1000;

  explicit PeWriter(bool pe32Plus = false);

  bool pe32Plus;
  std::uint16_t machine;
  std::uint16_t characteristics;  // executable image and DLL unless changed
  std::uint64_t imageBase;
  std::uint32_t entryPoint = 0;
  // The section's size in memory beyond what was put (zero pages), its flags, and a SizeOfImage
  // to declare instead of what the section reaches (0: that).
  std::uint32_t zeroTail = 0;
  std::uint32_t sectionCharacteristics = 0xE0000060;  // code, data, read, write, execute
  std::uint32_t declaredSizeOfImage = 0;

  // Appends to the section, 8-byte aligned; each returns the RVA of what it put.
  std::uint32_t Put(std::span<const std::uint8_t> bytes);
  std::uint32_t PutString(std::string_view text);  // with its terminating zero
  std::uint32_t PutHintName(std::uint16_t hint, std::string_view name);
  std::uint32_t PutU16s(std::initializer_list<std::uint16_t> values);
  std::uint32_t PutU32s(std::initializer_list<std::uint32_t> values);
  std::uint32_t PutU64s(std::initializer_list<std::uint64_t> values);
  // A pointer-sized array of thunks (4 or 8 bytes each), then a zero entry.
  std::uint32_t PutThunks(std::initializer_list<std::uint64_t> values);
  std::uint32_t PutZeros(std::size_t count);

  void SetDirectory(unsigned index, std::uint32_t rva, std::uint32_t size);
  // Overwrites bytes already put, addressed by RVA.
  void Patch32(std::uint32_t rva, std::uint32_t value);

  // What the section reaches, its zero tail included.
  std::uint32_t SizeOfImage() const;
  std::vector<std::uint8_t> Build() const;

 private:
  std::vector<std::uint8_t> section_;
  std::uint32_t directories_[16][2] = {};
};

}  // namespace zorvik::look::test
