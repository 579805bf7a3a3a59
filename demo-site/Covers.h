#pragma once
// Book covers, 105x130 pixels, as JPEG, GIF or BMP bytes. The picture is a mosaic of
// 8x8-pixel tiles in a palette derived from the book, so the three formats encode the very
// same picture and the JPEG needs only the flat (DC) part of each block.

#include <string>

namespace zorvik::demo {

inline constexpr int kCoverWidth = 105;
inline constexpr int kCoverHeight = 130;

std::string CoverJpeg(unsigned long long seed);
std::string CoverGif(unsigned long long seed);
std::string CoverBmp(unsigned long long seed);

}  // namespace zorvik::demo
