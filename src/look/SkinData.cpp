/*
 * Defines the program's look as one constexpr skin::Look: a palette, a font, and the measures and
 * colours of buttons, group boxes, edits and lists. skin::Encode turns it into a fixed byte array
 * during compilation. ProgramLook returns the structure and SkinData the encoded bytes, both of
 * static storage, so callers may keep the reference and the span for the whole run.
 */
#include "look/SkinData.h"

#include <algorithm>
#include <array>

namespace zorvik::look {
namespace {

using skin::Rgb;
using ui::SkinGroup;
using ui::SkinRole;

// Cool blue-grey windows with white fields, one blue for focus and selection, and the pale
// blue of the striped lists. Text stays near black for reading.
constexpr skin::PaletteColour kPalette[] = {
    {SkinRole::Window, SkinGroup::All, Rgb(0xE9, 0xF0, 0xF8)},
    {SkinRole::WindowText, SkinGroup::All, Rgb(0x1B, 0x25, 0x33)},
    {SkinRole::Base, SkinGroup::All, Rgb(0xFF, 0xFF, 0xFF)},
    {SkinRole::AlternateBase, SkinGroup::All, Rgb(0xEC, 0xF6, 0xFF)},
    {SkinRole::Text, SkinGroup::All, Rgb(0x1B, 0x25, 0x33)},
    {SkinRole::Button, SkinGroup::All, Rgb(0xE3, 0xEC, 0xF6)},
    {SkinRole::ButtonText, SkinGroup::All, Rgb(0x1B, 0x25, 0x33)},
    {SkinRole::Highlight, SkinGroup::All, Rgb(0x3A, 0x7B, 0xCB)},
    {SkinRole::HighlightedText, SkinGroup::All, Rgb(0xFF, 0xFF, 0xFF)},
    {SkinRole::Highlight, SkinGroup::Inactive, Rgb(0x9C, 0xBC, 0xE3)},
    {SkinRole::HighlightedText, SkinGroup::Inactive, Rgb(0x10, 0x1A, 0x28)},
    {SkinRole::Link, SkinGroup::All, Rgb(0x1F, 0x5E, 0xB0)},
    {SkinRole::ToolTipBase, SkinGroup::All, Rgb(0xFF, 0xFF, 0xFF)},
    {SkinRole::ToolTipText, SkinGroup::All, Rgb(0x1B, 0x25, 0x33)},
    {SkinRole::PlaceholderText, SkinGroup::All, Rgb(0x88, 0x96, 0xA8)},
    {SkinRole::Light, SkinGroup::All, Rgb(0xFF, 0xFF, 0xFF)},
    {SkinRole::Midlight, SkinGroup::All, Rgb(0xF2, 0xF6, 0xFB)},
    {SkinRole::Mid, SkinGroup::All, Rgb(0xB6, 0xC6, 0xD9)},
    {SkinRole::Dark, SkinGroup::All, Rgb(0x84, 0x98, 0xB1)},
    {SkinRole::Shadow, SkinGroup::All, Rgb(0x5A, 0x6E, 0x87)},
    {SkinRole::WindowText, SkinGroup::Disabled, Rgb(0x8C, 0x98, 0xA8)},
    {SkinRole::Text, SkinGroup::Disabled, Rgb(0x8C, 0x98, 0xA8)},
    {SkinRole::ButtonText, SkinGroup::Disabled, Rgb(0x8C, 0x98, 0xA8)},
};

// Designated initialisers must name the members of skin::Look in their declared order, and any
// member left out is value-initialised.
constexpr skin::Look kLook{
    .palette = kPalette,
    // The layouts were drawn for a 12-pixel CJK font.
    .font = {"WenQuanYi Micro Hei", 12, 400},
    .button = {.radius = 3,
               .borderWidth = 1,
               .faces = {{
                   {Rgb(0xFF, 0xFF, 0xFF), Rgb(0xDA, 0xE6, 0xF4), Rgb(0x86, 0xA3, 0xC8)},
                   {Rgb(0xFF, 0xFF, 0xFF), Rgb(0xCC, 0xE0, 0xF7), Rgb(0x4A, 0x84, 0xC8)},
                   {Rgb(0xC6, 0xD9, 0xF0), Rgb(0xE2, 0xEC, 0xF8), Rgb(0x35, 0x6B, 0xAB)},
                   {Rgb(0xF1, 0xF4, 0xF8), Rgb(0xE6, 0xEB, 0xF1), Rgb(0xC2, 0xCC, 0xD8)},
               }}},
    .groupBox = {.radius = 4,
                 .borderWidth = 1,
                 .titleInset = 8,
                 .border = Rgb(0xB1, 0xC5, 0xDD),
                 .background = Rgb(0xF6, 0xF9, 0xFD)},
    .edit = {.radius = 2,
             .borderWidth = 1,
             .border = Rgb(0xA5, 0xB9, 0xD2),
             .focusBorder = Rgb(0x3A, 0x7B, 0xCB)},
    .list = {.borderWidth = 1,
             .border = Rgb(0xA5, 0xB9, 0xD2),
             .headerTop = Rgb(0xFB, 0xFC, 0xFE),
             .headerBottom = Rgb(0xE0, 0xEA, 0xF5),
             .headerSeparator = Rgb(0xC3, 0xD2, 0xE4)},
};

// This first encoding only measures. A vector's memory cannot outlive constant evaluation, so the
// length is taken here and the bytes are copied below into an array of that length.
constexpr std::size_t kSkinLength = skin::Encode(kLook).size();

// Encoded by the compiler: the program carries the bytes, never builds them.
constexpr std::array<std::uint8_t, kSkinLength> kSkin = [] {
  // Zeroed first; the copy then overwrites every byte, because encoded has exactly kSkinLength
  // bytes.
  std::array<std::uint8_t, kSkinLength> bytes{};
  // The same input is encoded again, so the length matches kSkinLength.
  const std::vector<std::uint8_t> encoded = skin::Encode(kLook);
  std::copy(encoded.begin(), encoded.end(), bytes.begin());
  return bytes;
}();

}  // namespace

// Returns the constant itself, so the reference never dangles.
const skin::Look& ProgramLook() { return kLook; }

// The span covers all kSkinLength bytes of kSkin.
std::span<const std::uint8_t> SkinData() { return kSkin; }

}  // namespace zorvik::look
