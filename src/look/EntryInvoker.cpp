/*
 * Calls an image's DllMain directly in this process, only on x86-64 hosts, and only for a PE32+
 * AMD64 image with a nonzero entry address; anything else gets nothing.
 */
#include "look/EntryInvoker.h"

#include "look/PeFormat.h"

namespace zorvik::look {

std::optional<std::int32_t> InvokeEntryNatively(const EntryCall& call) {
#if defined(__x86_64__)
  if (!call.pe32Plus || call.machine != pe::IMAGE_FILE_MACHINE_AMD64 || call.address == 0) {
    return std::nullopt;
  }
  using DllMain = std::int32_t(__attribute__((ms_abi))*)(void*, std::uint32_t, void*);
  auto entry = reinterpret_cast<DllMain>(call.address);
  return entry(reinterpret_cast<void*>(call.module), call.reason, nullptr);
#else
  (void)call;
  return std::nullopt;
#endif
}

}  // namespace zorvik::look
