#include "look/ExportDirectory.h"

#include <optional>

namespace zorvik::look {
namespace {

std::optional<pe::IMAGE_EXPORT_DIRECTORY> ReadDirectory(ByteView image,
                                                        pe::IMAGE_DATA_DIRECTORY directory) {
  if (directory.Size == 0) return std::nullopt;
  auto dir = image.Read<pe::IMAGE_EXPORT_DIRECTORY>(directory.VirtualAddress);
  if (!dir) return std::nullopt;
  const bool arraysInside = image.Holds(dir->AddressOfFunctions, 4ull * dir->NumberOfFunctions) &&
                            image.Holds(dir->AddressOfNames, 4ull * dir->NumberOfNames) &&
                            image.Holds(dir->AddressOfNameOrdinals, 2ull * dir->NumberOfNames);
  return arraysInside ? dir : std::nullopt;
}

bool IsForwarder(pe::IMAGE_DATA_DIRECTORY directory, std::uint32_t rva) {
  return rva >= directory.VirtualAddress && rva - directory.VirtualAddress < directory.Size;
}

// The function slot's address, checked: inside the image, and for a forwarder (an address
// inside the directory) a terminated text. lastZero, the image's last zero byte, settles
// termination without a scan per slot.
std::optional<std::uint32_t> FunctionRva(ByteView image, pe::IMAGE_DATA_DIRECTORY directory,
                                         const pe::IMAGE_EXPORT_DIRECTORY& dir, std::uint32_t index,
                                         std::optional<std::uint64_t> lastZero) {
  if (index >= dir.NumberOfFunctions) return std::nullopt;
  auto rva = image.Read<std::uint32_t>(dir.AddressOfFunctions + 4ull * index);
  if (!rva || *rva >= image.size()) return std::nullopt;
  if (*rva != 0 && IsForwarder(directory, *rva) && (!lastZero || *rva > *lastZero)) {
    return std::nullopt;
  }
  return rva;
}

}  // namespace

LoadStatus CheckExports(ByteView image, pe::IMAGE_DATA_DIRECTORY directory) {
  if (directory.Size == 0) return LoadStatus::kOk;
  if (!image.Holds(directory.VirtualAddress, directory.Size)) return LoadStatus::kBadExports;
  auto dir = ReadDirectory(image, directory);
  if (!dir) return LoadStatus::kBadExports;
  // One look for the last zero byte keeps this linear however many texts share a long run.
  const std::optional<std::uint64_t> lastZero = image.LastZero();
  for (std::uint32_t i = 0; i < dir->NumberOfFunctions; ++i) {
    if (!FunctionRva(image, directory, *dir, i, lastZero)) return LoadStatus::kBadExports;
  }
  for (std::uint32_t i = 0; i < dir->NumberOfNames; ++i) {
    auto nameRva = image.Read<std::uint32_t>(dir->AddressOfNames + 4ull * i);
    auto ordinal = image.Read<std::uint16_t>(dir->AddressOfNameOrdinals + 2ull * i);
    if (!nameRva || !ordinal || !lastZero || *nameRva > *lastZero ||
        *ordinal >= dir->NumberOfFunctions) {
      return LoadStatus::kBadExports;
    }
  }
  return LoadStatus::kOk;
}

ExportLookup LookUpExport(ByteView image, pe::IMAGE_DATA_DIRECTORY directory,
                          std::string_view name) {
  auto dir = ReadDirectory(image, directory);
  if (!dir) return {};
  for (std::uint32_t i = 0; i < dir->NumberOfNames; ++i) {
    auto nameRva = image.Read<std::uint32_t>(dir->AddressOfNames + 4ull * i);
    if (!nameRva || !image.CStringEquals(*nameRva, name)) continue;
    auto ordinal = image.Read<std::uint16_t>(dir->AddressOfNameOrdinals + 2ull * i);
    if (!ordinal) return {};
    const std::optional<std::uint32_t> rva =
        FunctionRva(image, directory, *dir, *ordinal, image.LastZero());
    if (!rva || *rva == 0) return {};
    if (!IsForwarder(directory, *rva)) return {*rva, {}};
    auto text = image.CString(*rva);
    return text ? ExportLookup{*rva, *text} : ExportLookup{};
  }
  return {};
}

}  // namespace zorvik::look
