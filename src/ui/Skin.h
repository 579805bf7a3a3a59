#pragma once
// A look for every window of the program: palette colours, the font and a style sheet. The
// skin kit builds it; the window layer gives it to the windows open now and to those opened
// later.

#include <cstdint>
#include <string>
#include <vector>

namespace zorvik::ui {

// Windows colour value 0x00BBGGRR.
using Colour = std::uint32_t;

// What a palette colour paints; the numbers are the skin format's.
enum class SkinRole : std::uint8_t {
  Window,
  WindowText,
  Base,
  AlternateBase,
  Text,
  Button,
  ButtonText,
  Highlight,
  HighlightedText,
  Link,
  ToolTipBase,
  ToolTipText,
  PlaceholderText,
  Light,
  Midlight,
  Mid,
  Dark,
  Shadow,
};
inline constexpr int kSkinRoleCount = 18;

// The window states a palette colour is for.
enum class SkinGroup : std::uint8_t { All, Active, Inactive, Disabled };

struct SkinColour {
  SkinRole role = SkinRole::Window;
  SkinGroup group = SkinGroup::All;
  Colour colour = 0;
  bool operator==(const SkinColour&) const = default;
};

struct Skin {
  std::vector<SkinColour> palette;  // in order; a later entry overrides an earlier one
  std::string fontFamily;           // ASCII; empty: the font stays
  int fontPixelSize = 0;
  int fontWeight = 0;      // 100 to 900, 400 regular
  std::string styleSheet;  // ASCII; rules by widget class, never by a control's name
  bool operator==(const Skin&) const = default;
};

}  // namespace zorvik::ui
