#pragma once
// The search step shared by the text routines and the row matcher: the places where two chosen
// bytes of a needle both stand, sixteen places at a time. Each candidate is then compared whole
// by the caller. The two bytes are the needle's rarest in the site's pages (markup and GBK
// text) and the end of the needle farther from it, so that both rarely stand by chance.

#include <algorithm>
#include <array>
#include <bit>
#include <cstddef>
#include <cstdint>
#include <string_view>

#ifdef __SSE2__
#include <emmintrin.h>
#endif

namespace zorvik::text {

class BytePairScan {
 public:
  BytePairScan() = default;
  // ignoreCase: the ASCII letters of the needle stand in either case.
  BytePairScan(std::string_view needle, bool ignoreCase) {
    if (needle.empty()) return;
    size_t rarest = 0;
    int best = 4;
    for (size_t j = 0; j < needle.size(); ++j) {
      const int c = Commonness(needle[j]);
      if (c < best) {
        best = c, rarest = j;
        if (c == 0) break;
      }
    }
    first_ = Probe(needle, rarest, ignoreCase);
    second_ = Probe(needle, rarest >= needle.size() / 2 ? 0 : needle.size() - 1, ignoreCase);
  }

  // The first place in [p, last] at which both bytes stand, or nullptr. The needle must fit at
  // last: the bytes up to last + its length are readable.
  const char* First(const char* p, const char* last) const {
#ifdef __SSE2__
    const Vectors v = Splat();
    // Matches close together are common (lines, separators, the parts of a row): one block of
    // sixteen places first, then two at a time.
    if (last - p >= 15) {
      if (const unsigned mask = Both(v, p); mask != 0) return p + std::countr_zero(mask);
      p += 16;
    }
    for (; last - p >= 31; p += 32) {
      if (const unsigned mask = Both(v, p) | Both(v, p + 16) << 16; mask != 0) {
        return p + std::countr_zero(mask);
      }
    }
    for (; last - p >= 15; p += 16) {
      if (const unsigned mask = Both(v, p); mask != 0) return p + std::countr_zero(mask);
    }
#endif
    for (; p <= last; ++p) {
      if (first_.Holds(p) && second_.Holds(p)) return p;
    }
    return nullptr;
  }

  // The last place in [first, last] at which both bytes stand, or nullptr; the same bytes are
  // readable.
  const char* Last(const char* first, const char* last) const {
    size_t count = static_cast<size_t>(last - first) + 1;  // places left, from first on
#ifdef __SSE2__
    const Vectors v = Splat();
    for (; count >= 16; count -= 16) {
      if (const unsigned mask = Both(v, first + count - 16); mask != 0) {
        return first + count - 16 + (31 - std::countl_zero(mask));
      }
    }
#endif
    for (; count > 0; --count) {
      if (first_.Holds(first + count - 1) && second_.Holds(first + count - 1)) {
        return first + count - 1;
      }
    }
    return nullptr;
  }

 private:
  // How common each byte is in the site's pages: 0 rare to 3 common.
  static int Commonness(char ch) {
    static constexpr std::array<std::uint8_t, 256> kTable = [] {
      std::array<std::uint8_t, 256> table{};
      for (int c = 0; c < 256; ++c) {
        if ((c >= 'a' && c <= 'z') || c == ' ' || c == '<' || c == '>' || c == '"' || c == '=' ||
            c == '/') {
          table[c] = 3;
        } else if (c >= 0x80 || (c >= '0' && c <= '9')) {
          table[c] = 2;
        } else if (c >= 'A' && c <= 'Z') {
          table[c] = 1;
        }
      }
      return table;
    }();
    return kTable[static_cast<unsigned char>(ch)];
  }

  // One byte of the needle at its offset: (byte | fold) == value at every match.
  struct Probe {
    Probe() = default;
    Probe(std::string_view needle, size_t offset, bool ignoreCase) : at(offset) {
      const auto c = static_cast<std::uint8_t>(needle[at]);
      const bool letter = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
      fold = ignoreCase && letter ? 0x20 : 0;
      value = c | fold;
    }
    bool Holds(const char* place) const {
      return (static_cast<std::uint8_t>(place[at]) | fold) == value;
    }
    size_t at = 0;
    std::uint8_t fold = 0;
    std::uint8_t value = 0;
  };

#ifdef __SSE2__
  struct Vectors {
    __m128i fold1, value1, fold2, value2;
  };
  Vectors Splat() const {
    return {_mm_set1_epi8(static_cast<char>(first_.fold)),
            _mm_set1_epi8(static_cast<char>(first_.value)),
            _mm_set1_epi8(static_cast<char>(second_.fold)),
            _mm_set1_epi8(static_cast<char>(second_.value))};
  }
  // The places q .. q + 15 at which both bytes stand, as the low 16 bits.
  unsigned Both(const Vectors& v, const char* q) const {
    const __m128i at1 = _mm_loadu_si128(reinterpret_cast<const __m128i*>(q + first_.at));
    const __m128i at2 = _mm_loadu_si128(reinterpret_cast<const __m128i*>(q + second_.at));
    return static_cast<unsigned>(
        _mm_movemask_epi8(_mm_and_si128(_mm_cmpeq_epi8(_mm_or_si128(at1, v.fold1), v.value1),
                                        _mm_cmpeq_epi8(_mm_or_si128(at2, v.fold2), v.value2))));
  }
#endif

  Probe first_, second_;
};

}  // namespace zorvik::text
