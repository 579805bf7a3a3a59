/*
 * Reads the built test images and the text dumps stored beside them (".objdump.txt" and
 * ".relocs.txt"), turning the dumps into ImageFacts and Relocation lists. FactsOf combines both
 * dumps for one image: ParseObjdump scans lines in three stages (headers, imports, exports), and
 * ParseRelocations pairs each Type line with the Address that follows it. The Get/Put helpers read
 * and write little-endian fields through bounds-checked at(). FileOffsetOf walks the section table
 * to map an RVA to a file offset. All paths are relative to ZORVIK_LOOK_IMAGES.
 */
#include "support/ImageFiles.h"

#include <fstream>
#include <iterator>
#include <regex>
#include <sstream>
#include <stdexcept>

namespace zorvik::look::test {
namespace {

// Binary mode returns the bytes unchanged, and a missing file throws an error naming the path.
std::string ReadText(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) throw std::runtime_error("cannot read " + path);
  return {std::istreambuf_iterator<char>(in), {}};
}

// Throws if the string has no hex digits.
std::uint64_t Hex(const std::string& s) { return std::stoull(s, nullptr, 16); }

// Takes the leading word and the hex number after it and ignores lines of any other shape; for
// example, "SizeOfImage 00005000" gives 0x5000, and Magic 0x20B marks PE32+.
void ParseHeaderLine(const std::string& line, ImageFacts& f) {
  static const std::regex field(R"(^(\w+)\s+(?:0x)?([0-9a-fA-F]+)\b)");
  std::smatch m;
  if (!std::regex_search(line, m, field)) return;
  const std::string key = m[1];
  const std::uint64_t value = Hex(m[2]);
  if (key == "Characteristics") f.characteristics = static_cast<std::uint32_t>(value);
  if (key == "Magic") f.pe32Plus = value == 0x20B;
  if (key == "ImageBase") f.imageBase = value;
  if (key == "SizeOfImage") f.sizeOfImage = static_cast<std::uint32_t>(value);
  if (key == "AddressOfEntryPoint") f.entryPoint = static_cast<std::uint32_t>(value);
}

}  // namespace

std::vector<std::uint8_t> ReadImage(const std::string& name) {
  const std::string text = ReadText(std::string(ZORVIK_LOOK_IMAGES) + "/" + name);
  return {text.begin(), text.end()};
}

ImageFacts ParseObjdump(const std::string& text) {
  // Matches a data-directory line with a one-digit index, RVA and size; entries are stored in the
  // order they appear.
  static const std::regex directory(R"(^Entry ([0-9a-f]) ([0-9a-fA-F]+) ([0-9a-fA-F]+))");
  static const std::regex lookup(
      R"(^\s+lookup ([0-9a-fA-F]+) time [0-9a-fA-F]+ fwd [0-9a-fA-F]+ name [0-9a-fA-F]+ addr ([0-9a-fA-F]+))");
  static const std::regex dllName(R"(^\s+DLL Name: (\S+))");
  static const std::regex importRow(R"(^\s+(\d+)(?:\s+(\S+))?\s*$)");
  static const std::regex exportRow(R"(^\s+(\d+)\s+(0x[0-9a-fA-F]+|0)(?:\s+(\S+))?\s*$)");
  ImageFacts f;
  enum { kHeaders, kImports, kExports } part = kHeaders;
  std::istringstream in(text);
  std::string line;
  std::smatch m;
  while (std::getline(in, line)) {
    // rfind(..., 0) == 0 is a starts-with test, and part only ever moves forward.
    if (line.rfind("The Import Tables:", 0) == 0) part = kImports;
    if (line.rfind("Export Table:", 0) == 0) part = kExports;
    if (part == kHeaders && std::regex_search(line, m, directory)) {
      f.directories.push_back(
          {static_cast<std::uint32_t>(Hex(m[2])), static_cast<std::uint32_t>(Hex(m[3]))});
    } else if (part == kHeaders) {
      ParseHeaderLine(line, f);
    } else if (part == kImports && std::regex_search(line, m, lookup)) {
      // A lookup line starts a new import descriptor with an empty name, its lookup-table RVA and
      // its address-table RVA; the DLL Name line and the function rows that follow attach to
      // back().
      f.imports.push_back(
          {"", static_cast<std::uint32_t>(Hex(m[1])), static_cast<std::uint32_t>(Hex(m[2])), {}});
    } else if (part == kImports && std::regex_search(line, m, dllName) && !f.imports.empty()) {
      f.imports.back().name = m[1];
    } else if (part == kImports && std::regex_match(line, m, importRow) && !f.imports.empty()) {
      f.imports.back().functions.push_back(
          {m[2].matched ? m[2].str() : "", static_cast<std::uint32_t>(std::stoul(m[1]))});
    } else if (part == kExports && std::regex_match(line, m, exportRow)) {
      // Base 0 lets stoul read both the "0x" address and a bare 0.
      f.exports.push_back({static_cast<std::uint32_t>(std::stoul(m[1])),
                           static_cast<std::uint32_t>(std::stoul(m[2], nullptr, 0)),
                           m[3].matched ? m[3].str() : ""});
    }
  }
  return f;
}

std::vector<Relocation> ParseRelocations(const std::string& text) {
  static const std::regex type(R"(^\s+Type: (\w+))");
  static const std::regex address(R"(^\s+Address: 0x([0-9a-fA-F]+))");
  std::vector<Relocation> out;
  std::istringstream in(text);
  std::string line;
  std::smatch m;
  while (std::getline(in, line)) {
    // A Type line opens an entry with rva 0, the next Address line fills it in, and an Address
    // that comes before any Type is dropped.
    if (std::regex_search(line, m, type)) out.push_back({m[1], 0});
    if (std::regex_search(line, m, address) && !out.empty()) {
      out.back().rva = static_cast<std::uint32_t>(Hex(m[1]));
    }
  }
  return out;
}

ImageFacts FactsOf(const std::string& name) {
  const std::string base = std::string(ZORVIK_LOOK_IMAGES) + "/" + name;
  ImageFacts f = ParseObjdump(ReadText(base + ".objdump.txt"));
  f.relocations = ParseRelocations(ReadText(base + ".relocs.txt"));
  return f;
}

std::uint32_t Get32(const std::vector<std::uint8_t>& b, std::size_t at) {
  // The top byte is widened to uint32 first, so a value of 0x80 or more is not shifted into int's
  // sign bit; bytes 78 56 34 12 give 0x12345678.
  return b.at(at) | b.at(at + 1) << 8 | b.at(at + 2) << 16 | std::uint32_t{b.at(at + 3)} << 24;
}

std::uint16_t Get16(const std::vector<std::uint8_t>& b, std::size_t at) {
  return static_cast<std::uint16_t>(b.at(at) | b.at(at + 1) << 8);
}

void Put32(std::vector<std::uint8_t>& b, std::size_t at, std::uint32_t v) {
  // Writes the low byte first, matching Get32.
  for (int i = 0; i < 4; ++i) b.at(at + i) = static_cast<std::uint8_t>(v >> (8 * i));
}

void Put16(std::vector<std::uint8_t>& b, std::size_t at, std::uint16_t v) {
  b.at(at) = static_cast<std::uint8_t>(v);
  b.at(at + 1) = static_cast<std::uint8_t>(v >> 8);
}

std::optional<std::uint32_t> FileOffsetOf(const std::vector<std::uint8_t>& image,
                                          std::uint32_t rva) {
  // Offset 0x3C holds the NT header offset; the section count is at +6, and the section table
  // follows the 24-byte signature and file header plus the optional header size stored at +20.
  const std::uint32_t nt = Get32(image, 0x3C);
  const std::uint16_t count = Get16(image, nt + 6);
  const std::uint32_t table = nt + 24 + Get16(image, nt + 20);
  for (std::uint16_t i = 0; i < count; ++i) {
    const std::size_t s = table + 40u * i;
    const std::uint32_t va = Get32(image, s + 12), raw = Get32(image, s + 16),
                        ptr = Get32(image, s + 20);
    // Only RVAs inside a section's raw data map; for example, va 0x2000, raw size 0x400 and
    // pointer 0x600 map RVA 0x2010 to 0x610.
    if (rva >= va && rva - va < raw) return ptr + (rva - va);
  }
  return std::nullopt;
}

}  // namespace zorvik::look::test
