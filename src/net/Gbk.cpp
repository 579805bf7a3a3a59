/*
 * Converts text between UTF-8 and GBK with iconv, putting a replacement mark where input cannot be
 * converted, and keeps one GBK copy per literal address for Gbk. Convert opens a fresh descriptor
 * on every call, so conversions share no iconv state; only Gbk's cache is shared, behind its
 * mutex.
 */
#include "net/Gbk.h"

#include <iconv.h>

#include <cerrno>
#include <mutex>
#include <unordered_map>

namespace zorvik::net {
namespace {

// One conversion with iconv; an unconvertible input sequence becomes `replacement` and the
// input moves on by `skip` bytes (one character).
std::string Convert(const char* to, const char* from, std::string_view in,
                    std::string_view replacement) {
  iconv_t cd = iconv_open(to, from);
  // When iconv cannot open this pair of encodings, the input comes back as it is.
  if (cd == reinterpret_cast<iconv_t>(-1)) return std::string(in);
  std::string out;
  // The starting room is twice the input plus 16 bytes; on E2BIG below the buffer doubles and
  // keeps the bytes already written.
  out.resize(in.size() * 2 + 16);
  char* inp = const_cast<char*>(in.data());
  size_t inLeft = in.size();
  char* outp = out.data();
  size_t outLeft = out.size();
  while (inLeft > 0) {
    size_t r = iconv(cd, &inp, &inLeft, &outp, &outLeft);
    if (r != static_cast<size_t>(-1)) break;
    if (errno == E2BIG) {
      size_t used = outp - out.data();
      out.resize(out.size() * 2);
      outp = out.data() + used;
      outLeft = out.size() - used;
      continue;
    }
    // EILSEQ or EINVAL: replace one byte (or one UTF-8 sequence) and go on.
    size_t skip = 1;
    if (std::string_view(from) == "UTF-8") {
      unsigned char c = static_cast<unsigned char>(*inp);
      // From UTF-8 the whole sequence its lead byte announces is skipped (0xE4 gives 3 bytes),
      // clipped to what is left; from GBK one byte goes.
      skip = c >= 0xF0 ? 4 : c >= 0xE0 ? 3 : c >= 0xC0 ? 2 : 1;
      if (skip > inLeft) skip = inLeft;
    }
    inp += skip;
    inLeft -= skip;
    size_t used = outp - out.data();
    // The unused room is cut off before the replacement is appended, then room for the rest is
    // opened again at twice its size plus 16.
    out.resize(used);
    out += replacement;
    out.resize(out.size() + inLeft * 2 + 16);
    outp = out.data() + used + replacement.size();
    outLeft = out.size() - used - replacement.size();
  }
  out.resize(outp - out.data());
  iconv_close(cd);
  return out;
}

}  // namespace

std::string Utf8ToGbk(std::string_view utf8) { return Convert("GBK", "UTF-8", utf8, "?"); }

std::string GbkToUtf8(std::string_view gbk) { return Convert("UTF-8", "GBK", gbk, "\xEF\xBF\xBD"); }

const std::string& Gbk(const char* utf8Literal) {
  static std::mutex m;
  static std::unordered_map<const char*, std::string> cache;
  std::lock_guard lock(m);
  auto it = cache.find(utf8Literal);
  // The key is the pointer, not its text, so the same literal's address finds its entry;
  // references into an unordered_map survive rehashing, so the returned reference stays valid.
  if (it == cache.end()) it = cache.emplace(utf8Literal, Utf8ToGbk(utf8Literal)).first;
  return it->second;
}

}  // namespace zorvik::net
