// The side-panel switch's pictures, read back from their BMP bytes pixel by pixel.
#include "ui/ChevronPictures.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <set>
#include <tuple>

namespace zorvik::ui {
namespace {

using Rgb = std::tuple<int, int, int>;

struct Bitmap {
  int width = 0, height = 0, bits = 0;
  std::string bytes;
  std::uint32_t At(std::size_t i, int n) const {
    std::uint32_t v = 0;
    for (int k = n - 1; k >= 0; --k) v = v << 8 | static_cast<unsigned char>(bytes.at(i + k));
    return v;
  }
  // Top-left origin; the rows are stored bottom up, each 3 bytes a pixel in B, G, R order.
  Rgb Pixel(int x, int y) const {
    const std::size_t row = At(10, 4) + static_cast<std::size_t>(height - 1 - y) * width * 3;
    const std::size_t i = row + static_cast<std::size_t>(x) * 3;
    return {static_cast<unsigned char>(bytes[i + 2]), static_cast<unsigned char>(bytes[i + 1]),
            static_cast<unsigned char>(bytes[i])};
  }
  int FirstRed(int y) const {
    for (int x = 0; x < width; ++x)
      if (Pixel(x, y) == Rgb{255, 0, 0}) return x;
    return -1;
  }
};

Bitmap Read(bool pointLeft) {
  Bitmap b;
  b.bytes = ChevronsBitmap(pointLeft);
  b.width = static_cast<int>(b.At(18, 4));
  b.height = static_cast<int>(b.At(22, 4));
  b.bits = static_cast<int>(b.At(28, 2));
  return b;
}

TEST(ChevronPictures, SixteenByThirteenRedChevronsOnGrey) {
  for (bool left : {true, false}) {
    SCOPED_TRACE(left ? "left" : "right");
    const Bitmap b = Read(left);
    ASSERT_EQ(b.bytes.substr(0, 2), "BM");
    ASSERT_EQ(b.At(2, 4), b.bytes.size());
    EXPECT_EQ(b.width, 16);
    EXPECT_EQ(b.height, 13);
    EXPECT_EQ(b.bits, 24);
    std::set<Rgb> colours;
    for (int y = 0; y < b.height; ++y)
      for (int x = 0; x < b.width; ++x) colours.insert(b.Pixel(x, y));
    EXPECT_EQ(colours, (std::set<Rgb>{{212, 208, 200}, {255, 0, 0}, {255, 160, 160}}));
    // Two strokes in every row, the tip in the middle row on the pointing side.
    for (int y = 0; y < b.height; ++y) {
      int runs = 0;
      for (int x = 0; x < b.width; ++x)
        runs += b.Pixel(x, y) == Rgb{255, 0, 0} && (x == 0 || b.Pixel(x - 1, y) != Rgb{255, 0, 0});
      EXPECT_EQ(runs, 2) << y;
    }
    if (left) {
      EXPECT_LT(b.FirstRed(6), b.FirstRed(0));
    } else {
      EXPECT_GT(b.FirstRed(6), b.FirstRed(0));
    }
    EXPECT_EQ(b.FirstRed(0), b.FirstRed(12)) << "symmetric about the middle row";
  }
}

}  // namespace
}  // namespace zorvik::ui
