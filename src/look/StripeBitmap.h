#pragma once
// The stripe image of a list: one pixel wide and two rows tall, the upper row's height in the
// first colour and the lower in the second, as the bytes of a 24-bit BMP file.

#include <string>

#include "ui/WindowLayer.h"

namespace zorvik::look {

// Row heights beyond this are no list's: they give no image.
inline constexpr int kMaxStripeRowHeight = 1024;

// The BMP file: a 14-byte file header ("BM"), a 40-byte information header and the pixel
// rows, bottom row first, each 4 bytes (blue, green, red, padding). Empty for a row height
// of 0 or less (or beyond kMaxStripeRowHeight): a canvas of no height has no image.
std::string StripeBitmap(int rowHeight, ui::Colour first, ui::Colour second);

}  // namespace zorvik::look
