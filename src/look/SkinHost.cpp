/*
 * Implements the host functions the kit imports, and the session they write into. SkinSession
 * makes itself current for its lifetime and restores the previous session when destroyed, so
 * SkinHostCalls reaches the session's skin_ through current. SetColour, SetFont and SetLook check
 * their arguments against fixed bounds and silently drop whatever falls outside them. ApplySkin
 * hands the gathered skin to the window layer once per session.
 */
#include "look/SkinHost.h"

#include <algorithm>
#include <cstdint>
#include <string_view>

namespace zorvik::look {
namespace {

// Null outside any session; every host call then returns without effect.
SkinSession* current = nullptr;

// Generous bounds on what the kit may hand over; the kit checks its skin, the host does not
// rely on it.
constexpr std::size_t kMaxPaletteEntries = 256;
constexpr std::uint32_t kMaxFontName = 63;
constexpr std::uint32_t kMaxMeasure = 64;  // pixels of a radius, a width or an inset

bool FontNameCharacter(char c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == ' ' ||
         c == '-';
}

// A look's values, read in their order: measures first, then colours.
class LookValues {
 public:
  LookValues(const std::uint32_t* values, std::uint32_t count, std::uint32_t measures)
      : values_(values), count_(count), measures_(measures) {}
  bool Sound() const {
    for (std::uint32_t i = 0; i < count_; ++i) {
      // Measures may be 0..64 and colours 0..0xFFFFFF; one bad value refuses the whole part, so
      // with 2 measures, {3, 1, 0x1000000} fails on the third.
      if (values_[i] > (i < measures_ ? kMaxMeasure : 0xFFFFFFu)) return false;
    }
    return true;
  }
  // Reads advance without a bound check; SetLook calls Put only after the count equals
  // kParts[part].values and Sound has passed.
  int Measure() { return static_cast<int>(values_[next_++]); }
  ui::Colour Colour() { return values_[next_++]; }

 private:
  const std::uint32_t* values_;
  std::uint32_t count_, measures_, next_ = 0;
};

struct LookPart {
  std::uint32_t values;
  std::uint32_t measures;
};

// Indexed by part number, with an empty first row. Each row gives the value count and how many
// leading values are measures.
constexpr LookPart kParts[] = {
    {},
    {ZV_LOOK_BUTTON_VALUES, 2},
    {ZV_LOOK_GROUP_BOX_VALUES, 3},
    {ZV_LOOK_EDIT_VALUES, 2},
    {ZV_LOOK_LIST_VALUES, 1},
};

void Put(ui::Skin& skin, std::uint32_t part, LookValues v) {
  switch (part) {
    case ZV_LOOK_BUTTON: {
      ui::ButtonLook& b = skin.button.emplace();
      b.radius = v.Measure();
      b.borderWidth = v.Measure();
      for (ui::ButtonFace& f : b.faces) f = {v.Colour(), v.Colour(), v.Colour()};
      break;
    }
    case ZV_LOOK_GROUP_BOX:
      // A braced list evaluates its elements left to right, so values are consumed in the kit's
      // order.
      skin.groupBox =
          ui::GroupBoxLook{v.Measure(), v.Measure(), v.Measure(), v.Colour(), v.Colour()};
      break;
    case ZV_LOOK_EDIT:
      skin.edit = ui::EditLook{v.Measure(), v.Measure(), v.Colour(), v.Colour()};
      break;
    case ZV_LOOK_LIST:
      skin.list = ui::ListLook{v.Measure(), v.Colour(), v.Colour(), v.Colour(), v.Colour()};
      break;
  }
}

}  // namespace

// The host library's functions. They run inside the kit's call, below frames of foreign code
// that nothing may unwind through: they never throw.
struct SkinHostCalls {
  static ZORVIK_KIT_CALL void SetColour(std::uint32_t role, std::uint32_t group,
                                        std::uint32_t colour) noexcept {
    // group may be 0..3. Once 256 colours are held, further ones are dropped.
    if (!current || role >= ui::kSkinRoleCount || group > 3 || colour > 0xFFFFFF ||
        current->skin_.palette.size() >= kMaxPaletteEntries)
      return;
    try {
      // An allocation failure must not escape a noexcept function called from foreign frames, so
      // the exception is swallowed and the colour is lost.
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
    // The name is taken by length, so family needs no terminator.
    const std::string_view name(family, length);
    if (!std::all_of(name.begin(), name.end(), FontNameCharacter)) return;
    try {
      current->skin_.fontFamily = name;
      current->skin_.fontPixelSize = static_cast<int>(pixelSize);
      current->skin_.fontWeight = static_cast<int>(weight);
    } catch (...) {
    }
  }

  static ZORVIK_KIT_CALL void SetLook(std::uint32_t part, const std::uint32_t* values,
                                      std::uint32_t count) noexcept {
    if (!current || !values || part == 0 || part >= std::size(kParts) ||
        count != kParts[part].values)
      return;
    const LookValues look(values, count, kParts[part].measures);
    if (look.Sound()) Put(current->skin_, part, look);
  }

  static ZORVIK_KIT_CALL std::int32_t ApplySkin() noexcept {
    // Returns 1 only for the first successful apply in a session; later calls return 0.
    if (!current || current->applied_) return 0;
    try {
      // If the window layer throws, applied_ stays false, so a later call may try again.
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
      .Add(kSkinHostLibrary, "ZvSetLook", address(&SkinHostCalls::SetLook))
      .Add(kSkinHostLibrary, "ZvApplySkin", address(&SkinHostCalls::ApplySkin));
  return table;
}

// Sessions nest: each one remembers the session it replaced.
SkinSession::SkinSession(ui::WindowLayer& ui) : ui_(ui), previous_(current) { current = this; }

SkinSession::~SkinSession() { current = previous_; }

}  // namespace zorvik::look
