#include "look/StripeBitmap.h"

#include <cstdint>

namespace zorvik::look {
namespace {

constexpr std::uint32_t kFileHeaderLength = 14;
constexpr std::uint32_t kInfoHeaderLength = 40;
constexpr std::uint32_t kRowLength = 4;  // 3 bytes of one pixel, padded to 4

void PutU16(std::string& to, std::uint32_t value) {
  to += static_cast<char>(value & 0xFF);
  to += static_cast<char>((value >> 8) & 0xFF);
}

void PutU32(std::string& to, std::uint32_t value) {
  PutU16(to, value & 0xFFFF);
  PutU16(to, value >> 16);
}

void PutPixelRows(std::string& to, int rows, ui::Colour colour) {
  for (int i = 0; i < rows; ++i) {
    to += static_cast<char>((colour >> 16) & 0xFF);  // blue
    to += static_cast<char>((colour >> 8) & 0xFF);   // green
    to += static_cast<char>(colour & 0xFF);          // red
    to += '\0';
  }
}

}  // namespace

std::string StripeBitmap(int rowHeight, ui::Colour first, ui::Colour second) {
  if (rowHeight <= 0 || rowHeight > kMaxStripeRowHeight) return {};
  const std::uint32_t height = 2 * static_cast<std::uint32_t>(rowHeight);
  const std::uint32_t pixelBytes = height * kRowLength;
  const std::uint32_t offset = kFileHeaderLength + kInfoHeaderLength;
  std::string bmp;
  bmp.reserve(offset + pixelBytes);
  bmp += "BM";
  PutU32(bmp, offset + pixelBytes);  // file size
  PutU32(bmp, 0);                    // two reserved words
  PutU32(bmp, offset);
  PutU32(bmp, kInfoHeaderLength);
  PutU32(bmp, 1);       // width
  PutU32(bmp, height);  // positive: the bottom row comes first
  PutU16(bmp, 1);       // planes
  PutU16(bmp, 24);      // bits per pixel
  PutU32(bmp, 0);       // no compression
  PutU32(bmp, pixelBytes);
  PutU32(bmp, 0);  // no resolution given
  PutU32(bmp, 0);
  PutU32(bmp, 0);  // no colour table
  PutU32(bmp, 0);
  PutPixelRows(bmp, rowHeight, second);
  PutPixelRows(bmp, rowHeight, first);
  return bmp;
}

}  // namespace zorvik::look
