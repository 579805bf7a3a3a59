#include "look/SkinHost.h"

#include <algorithm>
#include <cstdint>
#include <string_view>

namespace zorvik::look {
namespace {

SkinSession* current = nullptr;

// Generous bounds on what the kit may hand over; the kit checks its skin, the host does not
// rely on it.
constexpr std::size_t kMaxPaletteEntries = 256;
constexpr std::uint32_t kMaxStyleSheet = 1 << 16;
constexpr std::uint32_t kMaxFontName = 63;

bool FontNameCharacter(char c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == ' ' ||
         c == '-';
}

bool StyleSheetCharacter(char c) { return c == '\n' || (c >= 0x20 && c < 0x7F); }

}  // namespace

// The host library's functions. They run inside the kit's call, below frames of foreign code
// that nothing may unwind through: they never throw.
struct SkinHostCalls {
  static ZORVIK_KIT_CALL void SetColour(std::uint32_t role, std::uint32_t group,
                                        std::uint32_t colour) noexcept {
    if (!current || role >= ui::kSkinRoleCount || group > 3 || colour > 0xFFFFFF ||
        current->skin_.palette.size() >= kMaxPaletteEntries)
      return;
    try {
      current->skin_.palette.push_back(
          {static_cast<ui::SkinRole>(role), static_cast<ui::SkinGroup>(group), colour});
    } catch (...) {
    }
  }

  static ZORVIK_KIT_CALL void SetFont(const char* family, std::uint32_t length,
                                      std::uint32_t pixelSize, std::uint32_t weight) noexcept {
    if (!current || !family || length == 0 || length > kMaxFontName || pixelSize == 0 ||
        pixelSize > 200 || weight == 0 || weight > 1000)
      return;
    const std::string_view name(family, length);
    if (!std::all_of(name.begin(), name.end(), FontNameCharacter)) return;
    try {
      current->skin_.fontFamily = name;
      current->skin_.fontPixelSize = static_cast<int>(pixelSize);
      current->skin_.fontWeight = static_cast<int>(weight);
    } catch (...) {
    }
  }

  static ZORVIK_KIT_CALL void SetStyleSheet(const char* text, std::uint32_t length) noexcept {
    if (!current || (!text && length != 0) || length > kMaxStyleSheet) return;
    const std::string_view sheet(text ? text : "", length);
    if (!std::all_of(sheet.begin(), sheet.end(), StyleSheetCharacter)) return;
    try {
      current->skin_.styleSheet = sheet;
    } catch (...) {
    }
  }

  static ZORVIK_KIT_CALL std::int32_t ApplySkin() noexcept {
    if (!current || current->applied_) return 0;
    try {
      current->ui_.ApplySkin(current->skin_);
      current->applied_ = true;
      return 1;
    } catch (...) {
      return 0;
    }
  }
};

std::shared_ptr<ImportTable> SkinHostTable() {
  auto table = std::make_shared<ImportTable>();
  auto address = [](auto* function) { return reinterpret_cast<std::uintptr_t>(function); };
  table->Add(kSkinHostLibrary, "ZvSetColour", address(&SkinHostCalls::SetColour))
      .Add(kSkinHostLibrary, "ZvSetFont", address(&SkinHostCalls::SetFont))
      .Add(kSkinHostLibrary, "ZvSetStyleSheet", address(&SkinHostCalls::SetStyleSheet))
      .Add(kSkinHostLibrary, "ZvApplySkin", address(&SkinHostCalls::ApplySkin));
  return table;
}

SkinSession::SkinSession(ui::WindowLayer& ui) : ui_(ui), previous_(current) { current = this; }

SkinSession::~SkinSession() { current = previous_; }

}  // namespace zorvik::look
