/*
 * Ties the memory loader to the skin kit. The hooks let the kit import only the host table, and
 * AttachSkin calls the kit's attach export inside a SkinSession.
 */
#include "look/SkinKit.h"

#include <string>

#include "look/SkinHost.h"

namespace zorvik::look {

MemoryLibrary::Hooks SkinKitHooks() {
  return MemoryLibrary::Hooks{SkinHostTable(), InvokeEntryNatively, SystemPages()};
}

bool MapSkinKit(MemoryLibrary& library) { return library.LoadFromBytes(SkinKitImage()); }

bool AttachSkin(const MemoryLibrary& kit, ui::WindowLayer& ui, std::span<const std::uint8_t> skin,
                std::string_view text) {
  const std::uintptr_t address = kit.FindExport("SkinH_AttachRes");
  if (address == 0) return false;
#if defined(__x86_64__)
  // Ten pointer-size arguments: the skin's address and length, the text, then zeros.
  using AttachRes = std::intptr_t(ZORVIK_KIT_CALL*)(
      const void*, std::uintptr_t, const char*, std::uintptr_t, std::uintptr_t, std::uintptr_t,
      std::uintptr_t, std::uintptr_t, std::uintptr_t, std::uintptr_t);
  // The copy gives the kit a terminated string; an empty text is passed as null instead.
  const std::string terminated(text);
  // Open for the whole call, so the kit's host calls land in this session; the kit's return value
  // is not used.
  SkinSession session(ui);
  reinterpret_cast<AttachRes>(address)(
      skin.data(), skin.size(), text.empty() ? nullptr : terminated.c_str(), 0, 0, 0, 0, 0, 0, 0);
  // True only if the kit called ApplySkin successfully during this call.
  return session.Applied();
#else
  (void)ui, (void)skin, (void)text;
  return false;  // nothing of the kit runs here
#endif
}

}  // namespace zorvik::look
