#pragma once
// Writes skins in the kit's format (look/kit/SkinFormat.h): the program's own skin, at compile
// time, and skins of every shape for the tests.

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <span>
#include <string_view>
#include <vector>

#include "look/kit/SkinFormat.h"
#include "ui/Skin.h"

namespace zorvik::look::skin {

using ui::Colour;

// A colour from its red, green and blue parts, as 0x00BBGGRR.
constexpr Colour Rgb(std::uint32_t red, std::uint32_t green, std::uint32_t blue) {
  return red | green << 8 | blue << 16;
}

// The CRC-32 of zlib and PNG.
constexpr std::uint32_t Crc32(std::span<const std::uint8_t> bytes) {
  std::uint32_t crc = 0xFFFFFFFFu;
  for (std::uint8_t b : bytes) {
    crc ^= b;
    for (int bit = 0; bit < 8; ++bit) crc = (crc >> 1) ^ (0xEDB88320u & (0u - (crc & 1u)));
  }
  return ~crc;
}

constexpr void PutU32(std::vector<std::uint8_t>& to, std::size_t at, std::uint32_t value) {
  for (int i = 0; i < 4; ++i) to[at + i] = static_cast<std::uint8_t>(value >> (8 * i));
}

// Writes the length and the CRC that the skin's bytes now call for into its header.
constexpr void Seal(std::vector<std::uint8_t>& skin) {
  if (skin.size() < SKIN_HEADER_LENGTH) return;
  PutU32(skin, 8, static_cast<std::uint32_t>(skin.size()));
  PutU32(skin, 12, Crc32(std::span(skin).subspan(SKIN_HEADER_LENGTH)));
}

// Sections written field by field; Finish puts the header in front of them.
class SkinWriter {
 public:
  constexpr SkinWriter& Begin(std::uint32_t tag) {
    U32(tag);
    open_ = body_.size();
    ++sections_;
    return U32(0);
  }
  constexpr SkinWriter& U8(std::uint32_t value) {
    body_.push_back(static_cast<std::uint8_t>(value));
    return *this;
  }
  constexpr SkinWriter& U16(std::uint32_t value) { return U8(value).U8(value >> 8); }
  constexpr SkinWriter& U32(std::uint32_t value) { return U16(value).U16(value >> 16); }
  constexpr SkinWriter& Text(std::string_view text) {
    for (char c : text) U8(static_cast<std::uint8_t>(c));
    return *this;
  }
  // Closes the open section: its length is what was written since Begin.
  constexpr SkinWriter& End() {
    PutU32(body_, open_, static_cast<std::uint32_t>(body_.size() - open_ - 4));
    return *this;
  }
  constexpr std::vector<std::uint8_t> Finish() const {
    std::vector<std::uint8_t> skin(SKIN_HEADER_LENGTH + body_.size());
    for (int i = 0; i < 4; ++i) skin[i] = static_cast<std::uint8_t>(SKIN_MAGIC[i]);
    skin[4] = SKIN_VERSION;
    skin[6] = static_cast<std::uint8_t>(sections_);
    skin[7] = static_cast<std::uint8_t>(sections_ >> 8);
    std::copy(body_.begin(), body_.end(), skin.begin() + SKIN_HEADER_LENGTH);
    Seal(skin);
    return skin;
  }

 private:
  std::vector<std::uint8_t> body_;
  std::size_t open_ = 0;  // where the open section's length goes
  int sections_ = 0;
};

// A whole look, section by section.
struct PaletteColour {
  ui::SkinRole role;
  ui::SkinGroup group;
  Colour colour;
};
struct Font {
  std::string_view family;
  int pixelSize;
  int weight;
};
struct ButtonLook {
  Colour top, bottom, border;
};
struct Buttons {
  int radius, borderWidth, padding;
  std::array<ButtonLook, SKIN_BUTTON_LOOKS> looks;  // normal, hovered, pressed, disabled
};
struct GroupBoxes {
  int radius, borderWidth, titleInset;
  Colour border, background;
};
struct Edits {
  int radius, borderWidth, padding;
  Colour border, focusBorder, background;
};
struct Lists {
  int borderWidth, headerPadding;
  Colour border, background, headerTop, headerBottom, headerSeparator;
};
struct ScrollBars {
  int thickness, handleRadius, shortestHandle, handleMargin;
  Colour groove, handle, handleHovered;
};
struct Menus {
  int borderWidth, paddingV, paddingH;
  Colour border, background, chosen, chosenText;
};
struct Look {
  std::span<const PaletteColour> palette;
  Font font;
  Buttons buttons;
  GroupBoxes groupBoxes;
  Edits edits;
  Lists lists;
  ScrollBars scrollBars;
  Menus menus;
};

constexpr std::vector<std::uint8_t> Encode(const Look& look) {
  SkinWriter w;
  w.Begin(SKIN_TAG_PALETTE);
  for (const PaletteColour& c : look.palette)
    w.U8(static_cast<std::uint32_t>(c.role))
        .U8(static_cast<std::uint32_t>(c.group))
        .U16(0)
        .U32(c.colour);
  w.End();
  const Font& f = look.font;
  w.Begin(SKIN_TAG_FONT).U16(f.pixelSize).U16(f.weight).U8(f.family.size()).Text(f.family).End();
  const Buttons& b = look.buttons;
  w.Begin(SKIN_TAG_BUTTON).U8(b.radius).U8(b.borderWidth).U8(b.padding).U8(0);
  for (const ButtonLook& l : b.looks) w.U32(l.top).U32(l.bottom).U32(l.border);
  w.End();
  const GroupBoxes& g = look.groupBoxes;
  w.Begin(SKIN_TAG_GROUP_BOX).U8(g.radius).U8(g.borderWidth).U8(g.titleInset).U8(0);
  w.U32(g.border).U32(g.background).End();
  const Edits& e = look.edits;
  w.Begin(SKIN_TAG_EDIT).U8(e.radius).U8(e.borderWidth).U8(e.padding).U8(0);
  w.U32(e.border).U32(e.focusBorder).U32(e.background).End();
  const Lists& l = look.lists;
  w.Begin(SKIN_TAG_LIST).U8(l.borderWidth).U8(l.headerPadding).U16(0);
  w.U32(l.border).U32(l.background).U32(l.headerTop).U32(l.headerBottom).U32(l.headerSeparator);
  w.End();
  const ScrollBars& s = look.scrollBars;
  w.Begin(SKIN_TAG_SCROLL_BAR).U8(s.thickness).U8(s.handleRadius).U8(s.shortestHandle);
  w.U8(s.handleMargin).U32(s.groove).U32(s.handle).U32(s.handleHovered).End();
  const Menus& m = look.menus;
  w.Begin(SKIN_TAG_MENU).U8(m.borderWidth).U8(m.paddingV).U8(m.paddingH).U8(0);
  w.U32(m.border).U32(m.background).U32(m.chosen).U32(m.chosenText).End();
  return w.Finish();
}

}  // namespace zorvik::look::skin
