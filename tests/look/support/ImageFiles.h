#pragma once
// The test images built by clang and lld, and what llvm-objdump and llvm-readobj say of them.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace zorvik::look::test {

struct ImportedFunction {
  std::string name;  // empty for an import by ordinal
  std::uint32_t hintOrOrdinal = 0;
};

struct ImportedLibrary {
  std::string name;
  std::uint32_t lookupTable = 0;   // OriginalFirstThunk
  std::uint32_t addressTable = 0;  // FirstThunk
  std::vector<ImportedFunction> functions;
};

struct ExportedFunction {
  std::uint32_t ordinal = 0;
  std::uint32_t rva = 0;
  std::string name;  // empty for an ordinal-only slot
};

struct Relocation {
  std::string type;  // HIGHLOW, DIR64, ABSOLUTE
  std::uint32_t rva = 0;
};

struct Directory {
  std::uint32_t rva = 0;
  std::uint32_t size = 0;
};

// What the tools print about one image.
struct ImageFacts {
  bool pe32Plus = false;
  std::uint32_t characteristics = 0;
  std::uint64_t imageBase = 0;
  std::uint32_t sizeOfImage = 0;
  std::uint32_t entryPoint = 0;
  std::vector<Directory> directories;
  std::vector<ImportedLibrary> imports;
  std::vector<ExportedFunction> exports;
  std::vector<Relocation> relocations;

  bool IsDll() const { return (characteristics & 0x2000) != 0; }
};

// The bytes of a test image from the build's image folder, e.g. "library32_1.dll".
std::vector<std::uint8_t> ReadImage(const std::string& name);

// Parses the "-p" output of llvm-objdump and the "--coff-basereloc" output of llvm-readobj.
ImageFacts ParseObjdump(const std::string& text);
std::vector<Relocation> ParseRelocations(const std::string& text);

// Both, for a test image: <name>.objdump.txt and <name>.relocs.txt.
ImageFacts FactsOf(const std::string& name);

// The file offset holding an RVA according to the section table, read independently of the
// loader; nothing when no section's raw data holds it.
std::optional<std::uint32_t> FileOffsetOf(const std::vector<std::uint8_t>& image,
                                          std::uint32_t rva);

// Little-endian field access for mutating images.
std::uint32_t Get32(const std::vector<std::uint8_t>& b, std::size_t at);
std::uint16_t Get16(const std::vector<std::uint8_t>& b, std::size_t at);
void Put32(std::vector<std::uint8_t>& b, std::size_t at, std::uint32_t v);
void Put16(std::vector<std::uint8_t>& b, std::size_t at, std::uint16_t v);

}  // namespace zorvik::look::test
