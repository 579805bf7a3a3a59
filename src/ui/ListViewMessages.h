#pragma once
// The list-view messages that handlers send through WindowLayer::SendMessage, with the
// records they carry: item position, text background colour and the background image (the
// striped rows).

#include <cstdint>

namespace zorvik::ui {

inline constexpr unsigned kLvmGetItemPosition = 0x1010;  // wparam item, lparam ListPoint*
inline constexpr unsigned kLvmSetTextBkColor = 0x1026;   // lparam colour, kClrNone: none
inline constexpr unsigned kLvmSetBkImageA = 0x1044;      // lparam ListBackgroundImage*

inline constexpr std::intptr_t kClrNone = 0xFFFFFFFF;

// ListBackgroundImage flags.
inline constexpr std::uint32_t kLvbkifSourceNone = 0;  // no image
inline constexpr std::uint32_t kLvbkifSourceUrl = 2;   // the image from the file at `image`
inline constexpr std::uint32_t kLvbkifStyleTile = 16;  // tiled over the rows

struct ListPoint {
  std::int32_t x = 0;
  std::int32_t y = 0;
};

struct ListBackgroundImage {
  std::uint32_t flags = kLvbkifSourceNone;
  void* bitmap = nullptr;
  const char* image = nullptr;  // the file's path, as the file system names it
  std::uint32_t imageMax = 0;
  std::int32_t xOffsetPercent = 0;
  std::int32_t yOffsetPercent = 0;
};

}  // namespace zorvik::ui
