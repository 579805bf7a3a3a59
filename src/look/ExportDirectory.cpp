#include "look/ExportDirectory.h"

#include <algorithm>

namespace zorvik::look {
namespace {

// From this many names on, lookups go through the hash index.
constexpr std::uint32_t kIndexedNames = 16;
// The bytes of a name that its hash covers.
constexpr std::size_t kHashedBytes = 32;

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

// [start, start + length) inside the directory's range.
bool InsideDirectory(pe::IMAGE_DATA_DIRECTORY directory, std::uint64_t start,
                     std::uint64_t length) {
  const std::uint64_t begin = directory.VirtualAddress;
  const std::uint64_t end = begin + directory.Size;
  return start >= begin && start <= end && length <= end - start;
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

// FNV-1a over the first bytes of a text, up to its end or kHashedBytes.
std::uint64_t Hash(std::string_view text) {
  std::uint64_t h = 0xCBF29CE484222325ull;
  for (std::size_t i = 0; i < text.size() && i < kHashedBytes; ++i) {
    h = (h ^ static_cast<unsigned char>(text[i])) * 0x100000001B3ull;
  }
  return h;
}

// The first bytes of the zero-terminated name at rva that its hash covers.
std::string_view HashedPart(ByteView image, std::uint64_t rva) {
  if (rva >= image.size()) return {};
  const std::string_view rest(reinterpret_cast<const char*>(image.data() + rva),
                              std::min<std::uint64_t>(kHashedBytes, image.size() - rva));
  return rest.substr(0, rest.find('\0'));
}

}  // namespace

LoadStatus CheckExports(ByteView image, const CopiedRanges& copied,
                        pe::IMAGE_DATA_DIRECTORY directory) {
  if (directory.Size == 0) return LoadStatus::kOk;
  if (!image.Holds(directory.VirtualAddress, directory.Size) ||
      !copied.Hold(directory.VirtualAddress, directory.Size)) {
    return LoadStatus::kBadExports;
  }
  auto dir = ReadDirectory(image, directory);
  if (!dir || !InsideDirectory(directory, directory.VirtualAddress, sizeof(*dir)) ||
      !InsideDirectory(directory, dir->AddressOfFunctions, 4ull * dir->NumberOfFunctions) ||
      !InsideDirectory(directory, dir->AddressOfNames, 4ull * dir->NumberOfNames) ||
      !InsideDirectory(directory, dir->AddressOfNameOrdinals, 2ull * dir->NumberOfNames)) {
    return LoadStatus::kBadExports;
  }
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

ExportIndex::ExportIndex(ByteView image, pe::IMAGE_DATA_DIRECTORY directory)
    : directory_(directory), dir_(ReadDirectory(image, directory)), lastZero_(image.LastZero()) {
  if (!dir_ || dir_->NumberOfNames < kIndexedNames) return;
  const std::uint32_t count = dir_->NumberOfNames;
  std::size_t buckets = 1;
  while (buckets < 2ull * count) buckets *= 2;
  heads_.assign(buckets, 0);
  next_.assign(count, 0);
  // From the last name to the first, each put before the others of its bucket: every bucket
  // then lists its names in rising order, and a lookup meets the first equal name first.
  for (std::uint32_t i = count; i-- > 0;) {
    auto nameRva = image.Read<std::uint32_t>(dir_->AddressOfNames + 4ull * i);
    if (!nameRva) continue;
    std::uint32_t& head = heads_[Hash(HashedPart(image, *nameRva)) & (buckets - 1)];
    next_[i] = head;
    head = i + 1;
  }
}

ExportLookup ExportIndex::Find(ByteView image, std::string_view name) const {
  // A zero-terminated name never holds a zero byte.
  if (!dir_ || name.find('\0') != std::string_view::npos) return {};
  auto equal = [&](std::uint32_t i) {
    auto nameRva = image.Read<std::uint32_t>(dir_->AddressOfNames + 4ull * i);
    return nameRva && image.CStringEquals(*nameRva, name);
  };
  std::optional<std::uint32_t> found;
  if (heads_.empty()) {
    for (std::uint32_t i = 0; i < dir_->NumberOfNames && !found; ++i) {
      if (equal(i)) found = i;
    }
  } else {
    for (std::uint32_t k = heads_[Hash(name) & (heads_.size() - 1)]; k != 0 && !found;
         k = next_[k - 1]) {
      if (equal(k - 1)) found = k - 1;
    }
  }
  if (!found) return {};
  auto ordinal = image.Read<std::uint16_t>(dir_->AddressOfNameOrdinals + 2ull * *found);
  if (!ordinal) return {};
  const std::optional<std::uint32_t> rva =
      FunctionRva(image, directory_, *dir_, *ordinal, lastZero_);
  if (!rva || *rva == 0) return {};
  if (!IsForwarder(directory_, *rva)) return {*rva, {}};
  auto text = image.CString(*rva);
  return text ? ExportLookup{*rva, *text} : ExportLookup{};
}

}  // namespace zorvik::look
