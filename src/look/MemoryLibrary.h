#pragma once
// A library image mapped from memory: what the system loader does for a file, done for bytes
// the program carries. It checks the headers, lays out the sections, relocates, binds the
// imports and calls the entry point. PE32 images are mapped below 4 GiB so their 32-bit
// addresses stay valid; PE32+ images are mapped anywhere and their code can run here.

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string_view>

#include "look/EntryInvoker.h"
#include "look/ExportDirectory.h"
#include "look/ImportResolver.h"
#include "look/LoadStatus.h"
#include "look/PageAllocator.h"
#include "look/PeFormat.h"

namespace zorvik::look {

class MemoryLibrary {
 public:
  // What the loader needs from its surroundings.
  struct Hooks {
    std::shared_ptr<ImportResolver> imports;  // null: no library can be had
    EntryInvoker invoker = InvokeEntryNatively;
    std::shared_ptr<PageAllocator> pages = SystemPages();
  };

  MemoryLibrary();
  explicit MemoryLibrary(Hooks hooks);
  // Runs Unload.
  ~MemoryLibrary();
  // One owner per mapping: a copy would unload it twice.
  MemoryLibrary(const MemoryLibrary&) = delete;
  MemoryLibrary& operator=(const MemoryLibrary&) = delete;
  MemoryLibrary(MemoryLibrary&& other) noexcept;
  MemoryLibrary& operator=(MemoryLibrary&& other) noexcept;

  // Unloads what is held, then maps the image; true when it was mapped. A refused image
  // leaves nothing mapped.
  bool LoadFromBytes(std::span<const std::uint8_t> image);
  bool LoadFromBytes(std::span<const std::byte> image);
  bool LoadFromBytes(std::string_view image);
  bool LoadFromBytes(const void* data, std::size_t size);

  // Calls DllMain with DLL_PROCESS_DETACH (for a DLL with an entry point) and releases the
  // block; true when nothing is mapped afterwards.
  bool Unload();

  // The address of the function exported under exactly this name; 0 when there is none or
  // nothing is mapped. A forwarded export is looked up through the import resolver.
  std::uintptr_t FindExport(std::string_view name) const;

  // The base address plus AddressOfEntryPoint; 0 when nothing is mapped.
  std::uintptr_t EntryAddress() const;

  // Where the image starts; 0 when nothing is mapped.
  std::uintptr_t BaseAddress() const { return base_; }

  // Why the last LoadFromBytes mapped or refused its image.
  LoadStatus LastStatus() const { return status_; }

 private:
  struct Mapped {
    std::size_t size = 0;
    bool dll = false;
    bool pe32Plus = false;
    std::uint16_t machine = 0;
    std::uint32_t entryPoint = 0;
    pe::IMAGE_DATA_DIRECTORY exports{};
    ExportIndex exportIndex;  // made once the image is mapped
  };

  LoadStatus Map(std::span<const std::uint8_t> input);
  std::optional<std::int32_t> CallEntry(std::uint32_t reason) const;
  std::uintptr_t ResolveForwarder(std::string_view target) const;
  void Release();

  Hooks hooks_;
  std::uintptr_t base_ = 0;
  Mapped mapped_;
  LoadStatus status_ = LoadStatus::kOk;
};

}  // namespace zorvik::look
