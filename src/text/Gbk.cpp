#include "text/Gbk.h"

#include <iconv.h>

#include <cerrno>
#include <mutex>
#include <unordered_map>

namespace zorvik::text {
namespace {

using Byte = unsigned char;

// How many bytes at the start of an unconvertible UTF-8 input stand for one replacement: a
// whole, well-formed character (one that the target lacks), or else the longest start of one
// that is there (at least one byte), so that an invalid byte never takes valid text after it
// with it.
size_t Utf8Unit(const char* in, size_t left) {
  const auto* s = reinterpret_cast<const Byte*>(in);
  size_t length;
  Byte low = 0x80, high = 0xBF;  // the range of the second byte
  if (s[0] >= 0xC2 && s[0] <= 0xDF) {
    length = 2;
  } else if (s[0] >= 0xE0 && s[0] <= 0xEF) {
    length = 3;
    if (s[0] == 0xE0) low = 0xA0;   // no overlong forms
    if (s[0] == 0xED) high = 0x9F;  // no surrogates
  } else if (s[0] >= 0xF0 && s[0] <= 0xF4) {
    length = 4;
    if (s[0] == 0xF0) low = 0x90;   // no overlong forms
    if (s[0] == 0xF4) high = 0x8F;  // nothing above U+10FFFF
  } else {
    return 1;  // a continuation byte, or a byte that starts nothing
  }
  size_t n = 1;
  for (; n < length && n < left; ++n) {
    const Byte lo = n == 1 ? low : 0x80, hi = n == 1 ? high : 0xBF;
    if (s[n] < lo || s[n] > hi) break;
  }
  return n;
}

// One GBK byte that is no character is one replacement.
size_t GbkUnit(const char*, size_t) { return 1; }

// One conversion with iconv; each unconvertible unit of the input (see the unit functions)
// becomes `replacement` and the conversion goes on after it.
std::string Convert(const char* to, const char* from, std::string_view in,
                    std::string_view replacement, size_t (*unit)(const char*, size_t)) {
  iconv_t cd = iconv_open(to, from);
  if (cd == reinterpret_cast<iconv_t>(-1)) return std::string(in);
  std::string out(in.size() * 2 + 16, '\0');
  char* inp = const_cast<char*>(in.data());
  size_t inLeft = in.size();
  size_t used = 0;
  while (inLeft > 0) {
    char* outp = out.data() + used;
    size_t outLeft = out.size() - used;
    const size_t r = iconv(cd, &inp, &inLeft, &outp, &outLeft);
    used = static_cast<size_t>(outp - out.data());
    if (r != static_cast<size_t>(-1)) break;
    if (errno == E2BIG) {
      out.resize(out.size() * 2);
      continue;
    }
    // EILSEQ or EINVAL (cut off at the end): one replacement for the unit, then go on.
    const size_t skip = unit(inp, inLeft);
    inp += skip;
    inLeft -= skip;
    if (out.size() - used < replacement.size()) out.resize(out.size() * 2 + replacement.size());
    out.replace(used, replacement.size(), replacement);
    used += replacement.size();
  }
  out.resize(used);
  iconv_close(cd);
  return out;
}

}  // namespace

std::string Utf8ToGbk(std::string_view utf8) {
  return Convert("GBK", "UTF-8", utf8, "?", Utf8Unit);
}

std::string GbkToUtf8(std::string_view gbk) {
  return Convert("UTF-8", "GBK", gbk, "\xEF\xBF\xBD", GbkUnit);
}

const std::string& Gbk(const char* utf8Literal) {
  static std::mutex m;
  static std::unordered_map<const char*, std::string> cache;
  std::lock_guard lock(m);
  auto it = cache.find(utf8Literal);
  if (it == cache.end()) it = cache.emplace(utf8Literal, Utf8ToGbk(utf8Literal)).first;
  return it->second;
}

}  // namespace zorvik::text
