#pragma once
// The skin kit carried in the program: its library image, mapped from memory at start, and
// the call that attaches a skin through it.

#include <cstdint>
#include <span>
#include <string_view>

#include "look/MemoryLibrary.h"
#include "ui/WindowLayer.h"

namespace zorvik::look {

// The kit's library image (a PE32+ x86-64 DLL) as the build made it; empty when the build
// had no compiler for it.
std::span<const std::uint8_t> SkinKitImage();

// How the program maps the kit: its imports come from the host library alone (SkinHost.h),
// its entry point runs in this process.
MemoryLibrary::Hooks SkinKitHooks();

// The class set-up: maps the program's own kit image into the library. False where it cannot
// be mapped (another CPU, a build without the kit); the program then runs unskinned.
bool MapSkinKit(MemoryLibrary& library);

// Looks up the kit's SkinH_AttachRes and hands it the skin and the text (empty: a null
// pointer); no call when the kit does not export it. True when the kit gave the windows the
// skin's look.
bool AttachSkin(const MemoryLibrary& kit, ui::WindowLayer& ui, std::span<const std::uint8_t> skin,
                std::string_view text);

}  // namespace zorvik::look
