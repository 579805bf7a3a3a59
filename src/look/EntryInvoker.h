#pragma once
// How an image's entry point (DllMain) is called. An x64 image runs in this process through
// the Microsoft x64 calling convention; a 32-bit image cannot run in a 64-bit process, so its
// calls go to an invoker the program or a test supplies.

#include <cstdint>
#include <functional>
#include <optional>

namespace zorvik::look {

struct EntryCall {
  std::uintptr_t address = 0;  // base + AddressOfEntryPoint
  std::uintptr_t module = 0;   // the base address, passed as the module handle
  std::uint32_t reason = 0;    // DLL_PROCESS_ATTACH or DLL_PROCESS_DETACH
  bool pe32Plus = false;
  std::uint16_t machine = 0;  // IMAGE_FILE_HEADER::Machine
};

// DllMain's answer, or nothing when the entry point cannot be called at all.
using EntryInvoker = std::function<std::optional<std::int32_t>(const EntryCall&)>;

// Calls an x64 entry point as BOOL WINAPI DllMain(HINSTANCE, DWORD, LPVOID) with a null
// reserved pointer; refuses every other image (and every image on a non-x86-64 host).
std::optional<std::int32_t> InvokeEntryNatively(const EntryCall& call);

}  // namespace zorvik::look
