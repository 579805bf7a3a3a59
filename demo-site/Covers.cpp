/*
 * Draws one tiled picture per seed and writes it in three file formats by hand. MakePalette turns
 * the seed into 16 colours and TileIndex picks a colour for each 8x8 tile, so all three encoders
 * read the same picture. The JPEG writes one flat block per tile with only DC coefficients, the
 * GIF sends each pixel's palette index as a literal LZW code, and the BMP writes raw 24-bit rows.
 * GIF and BMP fields are little-endian and JPEG lengths big-endian.
 */
#include "Covers.h"

#include <array>
#include <cmath>
#include <cstdint>
#include <vector>

namespace zorvik::demo {
namespace {

struct Rgb {
  uint8_t r, g, b;
};

using Palette = std::array<Rgb, 16>;

// Rounds to the nearest value and clamps to 0..255, since shade factors above 1 can push a channel
// past 255.
uint8_t Clamp(double v) { return static_cast<uint8_t>(v < 0 ? 0 : v > 255 ? 255 : v + 0.5); }

Palette MakePalette(unsigned long long seed) {
  // Three bytes of the seed give a base colour, each channel 40..209. Entry 0 is white, 1 is a
  // third of the base, 2 lies three quarters of the way to white, and 3..15 are shades from 0.55
  // to 1.27 times the base.
  const double r = 40 + seed % 170, g = 40 + (seed >> 8) % 170, b = 40 + (seed >> 16) % 170;
  Palette p{};
  p[0] = {255, 255, 255};
  p[1] = {Clamp(r / 3), Clamp(g / 3), Clamp(b / 3)};
  p[2] = {Clamp(r + (255 - r) * 0.75), Clamp(g + (255 - g) * 0.75), Clamp(b + (255 - b) * 0.75)};
  for (int i = 3; i < 16; ++i) {
    double f = 0.55 + 0.06 * (i - 3);
    p[i] = {Clamp(r * f), Clamp(g * f), Clamp(b * f)};
  }
  return p;
}

// Palette index of the tile (bx, by): a dark frame, a light band where a title would stand,
// and a pattern of shades.
int TileIndex(int bx, int by, unsigned long long seed) {
  // At 105x130 pixels the last tile column is 13 and the last row 16. Column 13 covers a single
  // pixel column and row 16 two pixel rows.
  const int lastX = (kCoverWidth - 1) / 8, lastY = (kCoverHeight - 1) / 8;
  if (bx == 0 || by == 0 || bx == lastX || by == lastY) return 1;
  // Rows 3..5 between the frame's inner columns form the band: row 4 is white, rows 3 and 5 the
  // light colour.
  if (by >= 3 && by <= 5 && bx >= 2 && bx <= lastX - 2) return by == 4 ? 0 : 2;
  // Indices 3..15, from a modulo-13 mix of the tile position and the seed.
  return 3 + static_cast<int>((bx * 3 + by * 5 + seed % 7 + (bx * by) % 4) % 13);
}

int PixelIndex(int x, int y, unsigned long long seed) { return TileIndex(x / 8, y / 8, seed); }

// Little-endian writers for GIF and BMP fields; PutBig16 writes JPEG's big-endian lengths.
void Put16(std::string& s, int v) {
  s += static_cast<char>(v & 0xFF);
  s += static_cast<char>((v >> 8) & 0xFF);
}
void Put32(std::string& s, uint32_t v) {
  Put16(s, static_cast<int>(v & 0xFFFF));
  Put16(s, static_cast<int>(v >> 16));
}
void PutBig16(std::string& s, int v) {
  s += static_cast<char>((v >> 8) & 0xFF);
  s += static_cast<char>(v & 0xFF);
}

// Entropy-coded bits of a JPEG scan, with the 0xFF byte stuffing.
class JpegBits {
 public:
  // Bits go in most significant first, and each byte is flushed as soon as it fills.
  void Put(uint32_t code, int length) {
    for (int i = length - 1; i >= 0; --i) {
      acc_ = (acc_ << 1) | ((code >> i) & 1);
      if (++n_ == 8) Flush();
    }
  }
  // Pads a partial byte with ones and moves the buffer out, so call it once, at the end.
  std::string Finish() {
    while (n_) Put(1, 1);  // pad with one-bits
    return std::move(out_);
  }

 private:
  void Flush() {
    out_ += static_cast<char>(acc_);
    // A 0xFF data byte is followed by 0x00 so that decoders do not read it as a marker.
    if (acc_ == 0xFF) out_ += '\0';
    acc_ = 0;
    n_ = 0;
  }
  std::string out_;
  uint32_t acc_ = 0;
  int n_ = 0;
};

// The standard luminance DC table of the JPEG standard's annex K.
constexpr uint8_t kDcBits[16] = {0, 1, 5, 1, 1, 1, 1, 1, 1, 0, 0, 0, 0, 0, 0, 0};
constexpr uint8_t kDcValues[12] = {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11};

struct HuffCode {
  uint32_t code;
  int length;
};

// Builds canonical codes: within one length the codes count up by one, and each move to the next
// length doubles the next code. Counts of {0,1,2} would give 00 to the first value and 010, 011 to
// the next two.
std::array<HuffCode, 12> DcCodes() {
  std::array<HuffCode, 12> codes{};
  uint32_t code = 0;
  int k = 0;
  for (int len = 1; len <= 16; ++len) {
    for (int i = 0; i < kDcBits[len - 1]; ++i) codes[kDcValues[k++]] = {code++, len};
    code <<= 1;
  }
  return codes;
}

// The category is the bit length of |diff| and is sent as its Huffman code, followed by that many
// bits of the value; a negative diff sends diff + 2^category - 1. Example: diff 5 sends category 3
// and then 101, diff -5 category 3 and then 010, and diff 0 only its category.
void PutDc(JpegBits& bits, const std::array<HuffCode, 12>& table, int diff) {
  int magnitude = diff < 0 ? -diff : diff;
  int category = 0;
  while (magnitude >> category) ++category;
  bits.Put(table[category].code, table[category].length);
  if (category) {
    uint32_t v = diff < 0 ? static_cast<uint32_t>(diff + (1 << category) - 1) : diff;
    bits.Put(v & ((1u << category) - 1), category);
  }
}

}  // namespace

std::string CoverJpeg(unsigned long long seed) {
  const Palette pal = MakePalette(seed);
  // DC values are divided by 8. The AC entries of 16 never come into play, because every block
  // holds only an end-of-block.
  constexpr int kQuantDc = 8;
  std::string s = "\xFF\xD8";
  // JFIF header.
  s += "\xFF\xE0";
  PutBig16(s, 16);
  s += std::string("JFIF\0\x01\x01\0", 8);
  PutBig16(s, 1);
  PutBig16(s, 1);
  s += std::string("\0\0", 2);
  // One quantisation table for all components.
  s += "\xFF\xDB";
  PutBig16(s, 67);
  s += '\0';
  s += static_cast<char>(kQuantDc);
  s += std::string(63, '\x10');
  // Baseline frame, three components, no subsampling, all on table 0.
  s += "\xFF\xC0";
  PutBig16(s, 17);
  s += '\x08';
  PutBig16(s, kCoverHeight);
  PutBig16(s, kCoverWidth);
  s += '\x03';
  for (int c = 1; c <= 3; ++c) s += std::string({static_cast<char>(c), '\x11', '\0'});
  // Huffman tables: the standard DC table, and an AC table whose only symbol is end-of-block.
  s += "\xFF\xC4";
  PutBig16(s, 2 + 17 + 12 + 17 + 1);
  s += '\x00';
  for (uint8_t b : kDcBits) s += static_cast<char>(b);
  for (uint8_t v : kDcValues) s += static_cast<char>(v);
  // AC table 0 holds one code of length 1, whose symbol 0 is end-of-block, so each block ends with
  // the single bit 0.
  s += '\x10';
  s += '\x01';
  s += std::string(15, '\0');
  s += '\0';
  // Scan header.
  s += "\xFF\xDA";
  PutBig16(s, 12);
  s += '\x03';
  for (int c = 1; c <= 3; ++c) s += std::string({static_cast<char>(c), '\0'});
  s += std::string("\0\x3F\0", 3);

  const auto dc = DcCodes();
  JpegBits bits;
  // Each component's DC is coded as the difference from that component's previous block, starting
  // from 0.
  int previous[3] = {0, 0, 0};
  const int blocksX = (kCoverWidth + 7) / 8, blocksY = (kCoverHeight + 7) / 8;
  // With one sample per component per block, blocks go out as Y, Cb, Cr in raster order over 14x17
  // blocks.
  for (int by = 0; by < blocksY; ++by) {
    for (int bx = 0; bx < blocksX; ++bx) {
      Rgb p = pal[TileIndex(bx, by, seed)];
      double y = 0.299 * p.r + 0.587 * p.g + 0.114 * p.b;
      double cb = 128 - 0.168736 * p.r - 0.331264 * p.g + 0.5 * p.b;
      double cr = 128 + 0.5 * p.r - 0.418688 * p.g - 0.081312 * p.b;
      const double comp[3] = {y, cb, cr};
      for (int c = 0; c < 3; ++c) {
        // The DC coefficient of a flat block is 8 times its level-shifted value.
        int q = static_cast<int>(std::lround((comp[c] - 128) * 8 / kQuantDc));
        // A level of 200 gives q = (200 - 128) * 8 / 8 = 72.
        PutDc(bits, dc, q - previous[c]);
        previous[c] = q;
        bits.Put(0, 1);  // end of block
      }
    }
  }
  s += bits.Finish();
  s += "\xFF\xD9";
  return s;
}

std::string CoverGif(unsigned long long seed) {
  const Palette pal = MakePalette(seed);
  std::string s = "GIF89a";
  Put16(s, kCoverWidth);
  Put16(s, kCoverHeight);
  s += '\xF3';  // global colour table of 16 entries
  s += '\0';
  s += '\0';
  for (const Rgb& c : pal)
    s += std::string({static_cast<char>(c.r), static_cast<char>(c.g), static_cast<char>(c.b)});
  s += '\x2C';
  Put16(s, 0);
  Put16(s, 0);
  Put16(s, kCoverWidth);
  Put16(s, kCoverHeight);
  s += '\0';
  // LZW with a clear code every few pixels keeps every code 5 bits wide and the encoder
  // trivial: each pixel is sent as its own literal code.
  constexpr int kMinCodeSize = 4, kClear = 16, kEnd = 17, kWidth = 5, kRun = 12;
  s += static_cast<char>(kMinCodeSize);
  std::string data;
  uint32_t acc = 0;
  int n = 0;
  // Packs codes least significant bit first, as GIF requires, and emits whole bytes as they fill.
  auto put = [&](int code) {
    acc |= static_cast<uint32_t>(code) << n;
    n += kWidth;
    while (n >= 8) {
      data += static_cast<char>(acc & 0xFF);
      acc >>= 8;
      n -= 8;
    }
  };
  // After a clear, a decoder adds a table entry for each code after the first. 12 literals add 11
  // entries to the 18 reserved codes, reaching 29, which stays below 32, where the width would
  // grow to 6 bits.
  int run = 0;
  put(kClear);
  for (int y = 0; y < kCoverHeight; ++y) {
    for (int x = 0; x < kCoverWidth; ++x) {
      if (run == kRun) {
        put(kClear);
        run = 0;
      }
      put(PixelIndex(x, y, seed));
      ++run;
    }
  }
  put(kEnd);
  // Writes out the last partial byte.
  if (n) data += static_cast<char>(acc & 0xFF);
  // The image data goes out in sub-blocks of at most 255 bytes, each led by its length; a
  // zero-length block ends the data and 0x3B ends the file.
  for (size_t i = 0; i < data.size(); i += 255) {
    size_t len = data.size() - i < 255 ? data.size() - i : 255;
    s += static_cast<char>(len);
    s.append(data, i, len);
  }
  s += '\0';
  s += '\x3B';
  return s;
}

std::string CoverBmp(unsigned long long seed) {
  const Palette pal = MakePalette(seed);
  // Rows are padded to a multiple of 4 bytes: 105 pixels * 3 = 315 bytes become 316, so the image
  // takes 316 * 130 = 41,080 bytes.
  const int rowSize = (kCoverWidth * 3 + 3) & ~3;
  const uint32_t imageSize = static_cast<uint32_t>(rowSize * kCoverHeight);
  std::string s = "BM";
  Put32(s, 54 + imageSize);
  Put32(s, 0);
  // Pixel data starts after the 14-byte file header and the 40-byte info header.
  Put32(s, 54);
  Put32(s, 40);
  Put32(s, kCoverWidth);
  Put32(s, kCoverHeight);  // positive: rows bottom-up
  Put16(s, 1);
  Put16(s, 24);
  Put32(s, 0);
  Put32(s, imageSize);
  // 2835 pixels per metre is about 72 dpi.
  Put32(s, 2835);
  Put32(s, 2835);
  Put32(s, 0);
  Put32(s, 0);
  for (int y = kCoverHeight - 1; y >= 0; --y) {
    std::string row;
    for (int x = 0; x < kCoverWidth; ++x) {
      Rgb c = pal[PixelIndex(x, y, seed)];
      // BMP stores each pixel as blue, green, red.
      row += std::string({static_cast<char>(c.b), static_cast<char>(c.g), static_cast<char>(c.r)});
    }
    row.resize(rowSize, '\0');
    s += row;
  }
  return s;
}

}  // namespace zorvik::demo
