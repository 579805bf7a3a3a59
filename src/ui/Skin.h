#pragma once
// A look for every window of the program: palette colours, the font, and how buttons, group
// boxes, edit boxes and lists are drawn. The skin kit builds it; the window layer gives it to
// the windows open now and to those opened later.

#include <array>
#include <cstdint>
#include <optional>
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

// A face: a gradient from top to bottom inside a border.
struct ButtonFace {
  Colour top = 0, bottom = 0, border = 0;
  bool operator==(const ButtonFace&) const = default;
};

struct ButtonLook {
  int radius = 0;
  int borderWidth = 0;
  std::array<ButtonFace, 4> faces{};  // normal, hovered, pressed, disabled
  bool operator==(const ButtonLook&) const = default;
};

struct GroupBoxLook {
  int radius = 0;
  int borderWidth = 0;
  int titleInset = 0;  // from the box's left edge
  Colour border = 0, background = 0;
  bool operator==(const GroupBoxLook&) const = default;
};

struct EditLook {
  int radius = 0;
  int borderWidth = 0;
  Colour border = 0, focusBorder = 0;
  bool operator==(const EditLook&) const = default;
};

struct ListLook {
  int borderWidth = 0;
  Colour border = 0, headerTop = 0, headerBottom = 0, headerSeparator = 0;
  bool operator==(const ListLook&) const = default;
};

struct Skin {
  std::vector<SkinColour> palette;  // in order; a later entry overrides an earlier one
  std::string fontFamily;           // ASCII; empty: the font stays
  int fontPixelSize = 0;
  int fontWeight = 0;  // 100 to 900, 400 regular
  // A kind of control without a look of the skin keeps the toolkit's own.
  std::optional<ButtonLook> button;
  std::optional<GroupBoxLook> groupBox;
  std::optional<EditLook> edit;
  std::optional<ListLook> list;
  bool operator==(const Skin&) const = default;
};

}  // namespace zorvik::ui
