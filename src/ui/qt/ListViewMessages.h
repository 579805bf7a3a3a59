#pragma once
// The few list-view messages the handlers send, answered by a QTreeWidget: item position,
// text background colour and the background image (the striped rows).

#include <cstdint>

class QTreeWidget;

namespace zorvik::ui::qt {

inline constexpr unsigned kLvmGetItemPosition = 0x1010;  // wparam item, lparam POINT*
inline constexpr unsigned kLvmSetTextBkColor = 0x1026;   // lparam colour
inline constexpr unsigned kLvmSetBkImageA = 0x1044;      // lparam LVBKIMAGEA*

// The records as the messages carry them.
struct ListPoint {
  std::int32_t x = 0;
  std::int32_t y = 0;
};
struct ListBackgroundImage {
  std::uint32_t flags = 0;  // 0 none, 2 from a file, +16 tiled
  void* bitmap = nullptr;
  const char* image = nullptr;  // the file's path
  std::uint32_t imageMax = 0;
  std::int32_t xOffsetPercent = 0;
  std::int32_t yOffsetPercent = 0;
};

// The message's result; 0 for a message the list does not know.
std::intptr_t SendListMessage(QTreeWidget& list, unsigned message, std::uintptr_t wparam,
                              std::intptr_t lparam);

// The height of one row of the list, whether it holds rows or not.
int ListRowHeight(QTreeWidget& list);

}  // namespace zorvik::ui::qt
