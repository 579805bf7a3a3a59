#include "ui/ChevronPictures.h"

#include <array>
#include <cstdint>
#include <cstdlib>

namespace zorvik::ui {
namespace {

constexpr int kWidth = 16;
constexpr int kHeight = 13;

struct Rgb {
  std::uint8_t r, g, b;
  bool operator==(const Rgb&) const = default;
};
constexpr Rgb kGrey{212, 208, 200};
constexpr Rgb kRed{255, 0, 0};
constexpr Rgb kEdge{255, 160, 160};

using Pixels = std::array<std::array<Rgb, kWidth>, kHeight>;

// Each chevron is a two-pixel stroke from the top and bottom rows to its tip in the middle
// row; a grey neighbour on either side of the stroke takes the light-red edge.
Pixels Draw(bool pointLeft) {
  Pixels p;
  for (auto& row : p) row.fill(kGrey);
  for (int chevron = 0; chevron < 2; ++chevron) {
    for (int y = 0; y < kHeight; ++y) {
      const int depth = 6 - std::abs(y - 6);  // 0 at the ends, 6 at the tip
      const int x = 2 + chevron * 6 + (pointLeft ? 6 - depth : depth);
      p[y][x] = kRed;
      if (x + 1 < kWidth) p[y][x + 1] = kRed;
      if (x - 1 >= 0 && p[y][x - 1] == kGrey) p[y][x - 1] = kEdge;
      if (x + 2 < kWidth && p[y][x + 2] == kGrey) p[y][x + 2] = kEdge;
    }
  }
  return p;
}

void PutLittleEndian(std::string& out, std::uint32_t value, int bytes) {
  for (int i = 0; i < bytes; ++i) out.push_back(static_cast<char>((value >> (8 * i)) & 0xFF));
}

}  // namespace

std::string ChevronsBitmap(bool pointLeft) {
  const Pixels p = Draw(pointLeft);
  constexpr std::uint32_t rowBytes = kWidth * 3;  // a multiple of 4: no padding
  constexpr std::uint32_t headers = 14 + 40;
  std::string out;
  out.reserve(headers + rowBytes * kHeight);
  out += "BM";
  PutLittleEndian(out, headers + rowBytes * kHeight, 4);
  PutLittleEndian(out, 0, 4);
  PutLittleEndian(out, headers, 4);
  PutLittleEndian(out, 40, 4);  // BITMAPINFOHEADER
  PutLittleEndian(out, kWidth, 4);
  PutLittleEndian(out, kHeight, 4);  // positive: rows from the bottom up
  PutLittleEndian(out, 1, 2);
  PutLittleEndian(out, 24, 2);
  PutLittleEndian(out, 0, 4);  // no compression
  PutLittleEndian(out, rowBytes * kHeight, 4);
  PutLittleEndian(out, 2835, 4);  // 72 dpi
  PutLittleEndian(out, 2835, 4);
  PutLittleEndian(out, 0, 4);
  PutLittleEndian(out, 0, 4);
  for (int y = kHeight - 1; y >= 0; --y) {
    for (const Rgb& c : p[y]) {
      out.push_back(static_cast<char>(c.b));
      out.push_back(static_cast<char>(c.g));
      out.push_back(static_cast<char>(c.r));
    }
  }
  return out;
}

}  // namespace zorvik::ui
