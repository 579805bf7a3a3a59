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
    // Grown byte by byte: every compiler evaluates that at compile time.
    std::vector<std::uint8_t> skin;
    skin.reserve(SKIN_HEADER_LENGTH + body_.size());
    for (std::size_t i = 0; i < SKIN_HEADER_LENGTH; ++i) skin.push_back(0);
    for (int i = 0; i < 4; ++i) skin[i] = static_cast<std::uint8_t>(SKIN_MAGIC[i]);
    skin[4] = SKIN_VERSION;
    skin[6] = static_cast<std::uint8_t>(sections_);
    skin[7] = static_cast<std::uint8_t>(sections_ >> 8);
    for (std::uint8_t b : body_) skin.push_back(b);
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
struct Look {
  std::span<const PaletteColour> palette;
  Font font;
  ui::ButtonLook button;
  ui::GroupBoxLook groupBox;
  ui::EditLook edit;
  ui::ListLook list;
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
  const ui::ButtonLook& b = look.button;
  w.Begin(SKIN_TAG_BUTTON).U8(b.radius).U8(b.borderWidth).U16(0);
  for (const ui::ButtonFace& face : b.faces) w.U32(face.top).U32(face.bottom).U32(face.border);
  w.End();
  const ui::GroupBoxLook& g = look.groupBox;
  w.Begin(SKIN_TAG_GROUP_BOX).U8(g.radius).U8(g.borderWidth).U8(g.titleInset).U8(0);
  w.U32(g.border).U32(g.background).End();
  const ui::EditLook& e = look.edit;
  w.Begin(SKIN_TAG_EDIT).U8(e.radius).U8(e.borderWidth).U16(0);
  w.U32(e.border).U32(e.focusBorder).End();
  const ui::ListLook& l = look.list;
  w.Begin(SKIN_TAG_LIST).U8(l.borderWidth).U8(0).U16(0);
  w.U32(l.border).U32(l.headerTop).U32(l.headerBottom).U32(l.headerSeparator).End();
  return w.Finish();
}

}  // namespace zorvik::look::skin
