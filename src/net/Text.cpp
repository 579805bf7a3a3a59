/*
 * Byte-level text routines for GBK pages: searching, splitting, replacing, trimming, case folding,
 * number reading and pieces of URLs, with 1-based positions and -1 or 0 for not found. Searches
 * and blank tests walk a double-byte character grid through CharLen, so a match or blank counts
 * only where a character starts, never on a trail byte. FindOffset is the common search behind
 * Find, Split and ReplaceAll; the URL helpers build on Find and Mid, and ReadNumber builds on
 * ToText and RemoveBlanks.
 */
#include "net/Text.h"

#include <charconv>
#include <cstring>

namespace zorvik::net {
namespace {

using Byte = unsigned char;

// Length of the character that starts at i: a byte of 0x80 or above leads a two-byte
// character (a lead byte at the very end stands alone).
inline size_t CharLen(std::string_view s, size_t i) {
  return (static_cast<Byte>(s[i]) >= 0x80 && i + 1 < s.size()) ? 2 : 1;
}

// Only ASCII 'A' to 'Z' fold; every other byte, GBK bytes included, stays.
inline Byte Fold(Byte c) { return (c >= 'A' && c <= 'Z') ? static_cast<Byte>(c + 32) : c; }

// Does needle stand at text[i]? Ignoring case folds only single-byte letters; the two bytes of
// a double-byte character compare exactly.
bool MatchAt(std::string_view text, size_t i, std::string_view needle, bool ignoreCase) {
  // A needle that would reach past the end of the text is no match; the caller keeps i within the
  // text.
  if (text.size() - i < needle.size()) return false;
  if (!ignoreCase) return std::memcmp(text.data() + i, needle.data(), needle.size()) == 0;
  for (size_t j = 0; j < needle.size();) {
    Byte a = static_cast<Byte>(text[i + j]);
    Byte b = static_cast<Byte>(needle[j]);
    if (b >= 0x80) {
      size_t n = CharLen(needle, j);
      if (std::memcmp(text.data() + i + j, needle.data() + j, n) != 0) return false;
      j += n;
    } else {
      if (Fold(a) != Fold(b)) return false;
      ++j;
    }
  }
  return true;
}

// 0-based offset of the first match at a character boundary at or after `from`, or npos. The
// character grid is walked from `boundary`, a known character boundary at or before `from`
// (the start, or an earlier match): a loop over every occurrence then walks the text once.
size_t FindOffset(std::string_view text, std::string_view needle, size_t from, bool ignoreCase,
                  size_t boundary = 0) {
  // Every caller returns early on an empty needle, so needle[0] below exists.
  if (needle.size() > text.size()) return std::string_view::npos;
  const size_t last = text.size() - needle.size();
  const Byte first = static_cast<Byte>(needle[0]);
  // memchr may jump ahead only when the first byte has one form; under ignoreCase a letter could
  // also match its other case.
  const bool fastFirst =
      !ignoreCase || !((first >= 'A' && first <= 'Z') || (first >= 'a' && first <= 'z'));
  // Positions before `from` are still walked character by character, only to keep i on the grid.
  for (size_t i = boundary; i <= last;) {
    if (i >= from) {
      // Jump straight to the next byte that can start the needle, then realign to the
      // character grid by walking from where we are (pure ASCII runs make this cheap).
      if (fastFirst && static_cast<Byte>(text[i]) != first) {
        const void* p = std::memchr(text.data() + i, first, last - i + 1);
        if (!p) return std::string_view::npos;
        size_t hit = static_cast<const char*>(p) - text.data();
        // Walk to hit; stop at the character boundary at or just past it.
        while (i < hit) i += CharLen(text, i);
        // With text "\xB0A" and needle "A", memchr hits offset 1, but the walk from 0 steps 2 to
        // offset 2, past the hit: that "A" is a trail byte and is skipped.
        if (i > hit) continue;  // the byte was a trail byte
      }
      if (MatchAt(text, i, needle, ignoreCase)) return i;
    }
    i += CharLen(text, i);
  }
  return std::string_view::npos;
}

// Blanks are the ASCII space and the double-byte 0xA1 0xA1; len receives the width.
bool IsBlankAt(std::string_view s, size_t i, size_t* len) {
  if (s[i] == ' ') {
    *len = 1;
    return true;
  }
  if (static_cast<Byte>(s[i]) == 0xA1 && i + 1 < s.size() && static_cast<Byte>(s[i + 1]) == 0xA1) {
    *len = 2;
    return true;
  }
  return false;
}

// Removes only the first occurrence, compared with case; TextBetween uses it to strip the left
// marker.
std::string ReplaceFirst(std::string_view text, std::string_view needle) {
  if (needle.empty() || text.empty()) return std::string(text);
  size_t at = FindOffset(text, needle, 0, false);
  if (at == std::string_view::npos) return std::string(text);
  std::string out(text.substr(0, at));
  out += text.substr(at + needle.size());
  return out;
}

}  // namespace

std::string ToText(std::string_view bytes) {
  // Cutting at the first zero byte turns FetchPageBytes's all-zero failure result into the empty
  // text.
  size_t z = bytes.find('\0');
  return std::string(z == std::string_view::npos ? bytes : bytes.substr(0, z));
}

int Find(std::string_view text, std::string_view needle, int start, bool ignoreCase) {
  if (text.empty()) return -1;
  // Find("abcab", "ab", 2) searches from offset 1 and returns 4; a start below 1 counts as 1.
  if (start < 1) start = 1;
  if (static_cast<size_t>(start) > text.size()) return -1;
  if (needle.empty()) return start;
  size_t at = FindOffset(text, needle, static_cast<size_t>(start - 1), ignoreCase);
  return at == std::string_view::npos ? -1 : static_cast<int>(at + 1);
}

std::vector<std::string> Split(std::string_view text, std::string_view separator, bool ignoreCase) {
  std::vector<std::string> pieces;
  if (text.empty()) return pieces;
  if (separator.empty()) {
    pieces.emplace_back(text);
    return pieces;
  }
  // boundary holds the last match's offset, a known character start, so each search resumes the
  // grid there instead of at 0. A text ending in the separator gives no empty last piece: "a,b,"
  // splits into "a" and "b".
  size_t pos = 0, boundary = 0;
  while (pos < text.size()) {
    size_t at = FindOffset(text, separator, pos, ignoreCase, boundary);
    if (at == std::string_view::npos) {
      pieces.emplace_back(text.substr(pos));
      break;
    }
    pieces.emplace_back(text.substr(pos, at - pos));
    pos = at + separator.size();
    boundary = at;
  }
  return pieces;
}

std::string ReplaceAll(std::string_view text, std::string_view needle, std::string_view replacement,
                       bool ignoreCase) {
  if (needle.empty() || text.empty()) return std::string(text);
  std::string out;
  out.reserve(text.size());
  size_t pos = 0, boundary = 0;
  for (;;) {
    // Matches never overlap: the search resumes after the needle it replaced, so "aaa" with "aa"
    // replaced by "b" gives "ba".
    size_t at = FindOffset(text, needle, pos, ignoreCase, boundary);
    if (at == std::string_view::npos) break;
    out.append(text.substr(pos, at - pos));
    out.append(replacement);
    pos = at + needle.size();
    boundary = at;
  }
  out.append(text.substr(pos));
  return out;
}

std::string Mid(std::string_view text, int p, int n) {
  // Positions and lengths count bytes, not characters; a length past the end is clipped by substr.
  if (p < 1 || n <= 0 || static_cast<size_t>(p) > text.size()) return {};
  return std::string(text.substr(static_cast<size_t>(p - 1), static_cast<size_t>(n)));
}

std::string Trim(std::string_view text) {
  // The span runs from the first non-blank character to the end of the last one; blanks inside it
  // stay, and all-blank text gives the empty text.
  size_t begin = std::string_view::npos, end = 0;
  for (size_t i = 0; i < text.size();) {
    size_t n;
    if (IsBlankAt(text, i, &n)) {
      i += n;
      continue;
    }
    n = CharLen(text, i);
    if (begin == std::string_view::npos) begin = i;
    end = i + n;
    i += n;
  }
  if (begin == std::string_view::npos) return {};
  return std::string(text.substr(begin, end - begin));
}

std::string RemoveBlanks(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (size_t i = 0; i < text.size();) {
    size_t n;
    if (IsBlankAt(text, i, &n)) {
      i += n;
      continue;
    }
    n = CharLen(text, i);
    out.append(text.substr(i, n));
    i += n;
  }
  return out;
}

std::string AsciiLower(std::string_view text) {
  std::string out(text);
  for (size_t i = 0; i < out.size();) {
    size_t n = CharLen(out, i);
    // Only single-byte characters fold: a trail byte that falls in 'A' to 'Z' stays as it is.
    if (n == 1) out[i] = static_cast<char>(Fold(static_cast<Byte>(out[i])));
    i += n;
  }
  return out;
}

std::string AsciiUpper(std::string_view text) {
  std::string out(text);
  for (size_t i = 0; i < out.size();) {
    size_t n = CharLen(out, i);
    if (n == 1 && out[i] >= 'a' && out[i] <= 'z') out[i] = static_cast<char>(out[i] - 32);
    i += n;
  }
  return out;
}

double ReadNumber(std::string_view text) {
  std::string s = RemoveBlanks(ToText(text));
  // Sign, digits, decimal point, exponent: the decimal form of C's conversion; no hex,
  // infinity or NaN.
  size_t i = 0;
  bool negative = false;
  // Blanks anywhere are gone by now, so " 1 2.5" reads as 12.5; reading stops at the first byte
  // that fits no number.
  if (i < s.size() && (s[i] == '+' || s[i] == '-')) negative = s[i++] == '-';
  size_t start = i;
  auto digits = [&] {
    size_t d = 0;
    while (i < s.size() && s[i] >= '0' && s[i] <= '9') ++i, ++d;
    return d;
  };
  size_t intDigits = digits();
  size_t fracDigits = 0;
  if (i < s.size() && s[i] == '.') {
    ++i;
    fracDigits = digits();
  }
  // Text with no digit at all, such as "-" or ".", reads as 0.
  if (intDigits + fracDigits == 0) return 0;
  size_t end = i;
  if (i < s.size() && (s[i] == 'e' || s[i] == 'E')) {
    size_t j = i + 1;
    if (j < s.size() && (s[j] == '+' || s[j] == '-')) ++j;
    size_t k = j;
    while (k < s.size() && s[k] >= '0' && s[k] <= '9') ++k;
    // An exponent counts only with at least one digit: "3e" reads as 3.
    if (k > j) end = k;
  }
  double value = 0;
  // The sign has been taken off already; from_chars itself accepts no leading '+'.
  std::from_chars(s.data() + start, s.data() + end, value);
  return negative ? -value : value;
}

std::string TextBetween(std::string_view text, std::string_view left, std::string_view right,
                        bool caseSensitive, int mode) {
  const bool ignoreCase = !caseSensitive;
  int b = Find(text, left, 1, ignoreCase);
  int c = Find(text, right, b, ignoreCase);
  std::string piece;
  // c is the first right at or after left's place b, and the piece runs from left up to right,
  // left included. "x[ab]y" with "[" and "]" gives b=2, c=5 and piece "[ab", which the default
  // mode makes "ab". With either marker missing the piece is empty, and modes 1 and 3 give right
  // alone.
  if (b != -1 && c != -1 && c > b) piece = Mid(text, b, c - b);
  switch (mode) {
    case 1:
      return piece + std::string(right);
    case 2:
      return piece;
    case 3:
      return ReplaceFirst(piece, left) + std::string(right);
    default:
      return ReplaceFirst(piece, left);
  }
}

std::string TextAfterLastBetween(std::string_view text, std::string_view left,
                                 std::string_view right) {
  // The last piece is the text after the last left; a left only at the very end, or none at all,
  // gives fewer than two pieces and the empty text.
  std::vector<std::string> pieces = Split(text, left);
  if (pieces.size() < 2) return {};
  std::vector<std::string> inner = Split(pieces.back(), right);
  return inner.empty() ? std::string() : inner.front();
}

int FindLineContaining(std::string_view text, std::string_view needle, bool caseSensitive) {
  // Lines split at "\r\n" only; the result is a 1-based line number, 0 when no line holds the
  // needle.
  std::vector<std::string> lines = Split(text, "\r\n");
  for (size_t i = 0; i < lines.size(); ++i) {
    if (Find(lines[i], needle, 1, !caseSensitive) != -1) return static_cast<int>(i + 1);
  }
  return 0;
}

std::string LineAt(std::string_view text, int n) {
  std::vector<std::string> lines = Split(text, "\r\n");
  if (n < 1 || static_cast<size_t>(n) > lines.size()) return {};
  return lines[static_cast<size_t>(n - 1)];
}

std::string UrlEncode(std::string_view text) {
  static const char* hex = "0123456789ABCDEF";
  std::string out;
  out.reserve(text.size() * 3);
  for (char ch : text) {
    Byte c = static_cast<Byte>(ch);
    // Every byte but an ASCII letter or digit becomes %XX in upper-case hex, '-', '.', '_' and '~'
    // included: a space gives "%20".
    if ((c >= '0' && c <= '9') || (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z')) {
      out += ch;
    } else {
      out += '%';
      out += hex[c >> 4];
      out += hex[c & 15];
    }
  }
  return out;
}

std::string UrlHost(std::string_view url, bool withPort) {
  int scheme = Find(url, "http://");
  int start = scheme == -1 ? 1 : scheme + 7;
  int slash = Find(url, "/", start);
  std::string host = slash == -1 ? Mid(url, start, static_cast<int>(url.size()) - start + 1)
                                 : Mid(url, start, slash - start);
  if (!withPort) {
    int colon = Find(host, ":");
    if (colon != -1) host = host.substr(0, static_cast<size_t>(colon - 1));
  }
  return AsciiLower(host);
}

int UrlPort(std::string_view url) {
  std::string host = UrlHost(url, true);
  int colon = Find(host, ":");
  if (colon == -1) return 80;
  // substr at the colon's 1-based place starts just past the colon; a colon with no digits gives
  // port 0.
  return static_cast<int>(ReadNumber(host.substr(static_cast<size_t>(colon))));
}

std::string UrlPath(std::string_view url) {
  std::string host = UrlHost(url, false);
  // The host is looked for where it starts, after any "http://": a host such as "h" or "tp"
  // would otherwise be found inside the scheme.
  int scheme = Find(url, "http://");
  int at = Find(url, host, scheme == -1 ? 1 : scheme + 7, true);
  int slash = Find(url, "/", at);
  if (slash == -1) return "/";
  return std::string(url.substr(static_cast<size_t>(slash - 1)));
}

}  // namespace zorvik::net
