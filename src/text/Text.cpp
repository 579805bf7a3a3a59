#include "text/Text.h"

#include <algorithm>
#include <charconv>
#include <cstdint>
#include <cstring>
#include <optional>

#include "text/BytePairScan.h"

namespace zorvik::text {
namespace {

using Byte = unsigned char;

// Length of the character that starts at i: a byte of 0x80 or above leads a two-byte
// character (a lead byte at the very end stands alone).
inline size_t CharLen(std::string_view s, size_t i) {
  return (static_cast<Byte>(s[i]) >= 0x80 && i + 1 < s.size()) ? 2 : 1;
}

inline Byte Fold(Byte c) { return (c >= 'A' && c <= 'Z') ? static_cast<Byte>(c + 32) : c; }

inline bool IsLetter(Byte c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); }

// Below this many bytes a text is searched byte by byte.
constexpr size_t kShortText = 64;

// Does needle stand at text[i]? Ignoring case folds only single-byte letters; the two bytes of
// a double-byte character compare exactly.
bool MatchAt(std::string_view text, size_t i, std::string_view needle, bool ignoreCase) {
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

// The matches of one needle in one text, in order, each at the start of a character. One
// searcher serves every search of a split or a replacement, so the whole walk costs one pass:
// candidates come from a byte search, and whether a candidate starts a character is settled by
// looking back over the run of bytes >= 0x80 before it, no further than the last place known
// to start one (any byte after a byte below 0x80 starts a character).
class Searcher {
 public:
  Searcher(std::string_view text, std::string_view needle, bool ignoreCase)
      : text_(text),
        needle_(needle),
        ignoreCase_(ignoreCase),
        scan_(text.size() < kShortText ? BytePairScan() : BytePairScan(needle, ignoreCase)) {}

  // 0-based offset of the first match at or after from, or npos. Calls come in rising order of
  // from (a call for an earlier place starts the look-back again from the start of the text).
  size_t Next(size_t from) {
    if (needle_.empty()) return from < text_.size() ? from : std::string_view::npos;
    while (from < text_.size() && text_.size() - from >= needle_.size()) {
      const size_t at = Candidate(from);
      if (at == std::string_view::npos) break;
      // A one-byte needle found as it is needs no second look.
      const bool found =
          (needle_.size() == 1 && !ignoreCase_) || MatchAt(text_, at, needle_, ignoreCase_);
      if (found && StartsCharacter(at)) return at;
      from = at + 1;
    }
    return std::string_view::npos;
  }

 private:
  // The first place at or after from (where the needle still fits) that may hold a match.
  size_t Candidate(size_t from) const {
    const char* const data = text_.data();
    const char* p = data + from;
    const char* const last = data + (text_.size() - needle_.size());  // the last place it fits
    const char c = needle_[0];
    if (needle_.size() == 1 && !(ignoreCase_ && IsLetter(static_cast<Byte>(c)))) {
      // Matches close together are common (a separator every few bytes): look at the next
      // few bytes before paying for a call.
      for (const char* near = std::min(p + 16, last + 1); p < near; ++p) {
        if (*p == c) return static_cast<size_t>(p - data);
      }
      const void* hit = std::memchr(p, c, static_cast<size_t>(last + 1 - p));
      return hit ? static_cast<size_t>(static_cast<const char*>(hit) - data)
                 : std::string_view::npos;
    }
    if (text_.size() < kShortText) {
      // A short text (a field, a line) is not worth the byte pair's choice.
      const Byte fold = ignoreCase_ && IsLetter(static_cast<Byte>(c)) ? 0x20 : 0;
      for (; p <= last; ++p) {
        if ((static_cast<Byte>(*p) | fold) == (static_cast<Byte>(c) | fold)) {
          return static_cast<size_t>(p - data);
        }
      }
      return std::string_view::npos;
    }
    const char* hit = scan_.First(p, last);
    return hit ? static_cast<size_t>(hit - data) : std::string_view::npos;
  }

  bool StartsCharacter(size_t at) {
    if (at < known_) known_ = 0;
    size_t j = at;
    while (j > known_ && static_cast<Byte>(text_[j - 1]) >= 0x80) --j;
    // From j, a place that starts a character, to at every byte leads or trails a pair.
    const bool starts = (at - j) % 2 == 0;
    known_ = starts ? at : at + 1;
    return starts;
  }

  std::string_view text_;
  std::string_view needle_;
  bool ignoreCase_;
  BytePairScan scan_;
  size_t known_ = 0;  // a place known to start a character
};

// Whether two matches of needle can overlap: a proper start of it is also its end.
bool CanOverlap(std::string_view needle) {
  const size_t n = needle.size();
  // A start that is also an end begins with the first byte: most markers hold it once.
  if (n < 2 || std::memchr(needle.data() + 1, needle[0], n - 1) == nullptr) return false;
  for (size_t k = 1; k < n; ++k) {
    if (needle[n - k] == needle[0] && needle[k - 1] == needle[n - 1] &&
        std::memcmp(needle.data(), needle.data() + n - k, k) == 0) {
      return true;
    }
  }
  return false;
}

// The matches of one needle (compared exactly) from the end of a text backwards, each at the
// start of a character. Whether a candidate starts one is settled as going forward, by the run
// of bytes >= 0x80 before it; the run last looked at is kept, so no byte is looked at twice.
class BackwardSearcher {
 public:
  BackwardSearcher(std::string_view text, std::string_view needle)
      : text_(text), needle_(needle), scan_(needle, false) {}

  // 0-based offset of the last match that starts before `before`, or npos. Calls come in
  // falling order of before.
  size_t Before(size_t before) {
    if (needle_.size() > text_.size()) return std::string_view::npos;
    for (size_t top = std::min(before, text_.size() - needle_.size() + 1); top > 0;) {
      const char* hit = scan_.Last(text_.data(), text_.data() + top - 1);
      if (hit == nullptr) break;
      const size_t at = static_cast<size_t>(hit - text_.data());
      if (std::memcmp(hit, needle_.data(), needle_.size()) == 0 && StartsCharacter(at)) return at;
      top = at;
    }
    return std::string_view::npos;
  }

 private:
  bool StartsCharacter(size_t at) {
    if (runStart_ == std::string_view::npos || at < runStart_ || at > runEnd_) {
      runStart_ = at;
      while (runStart_ > 0 && static_cast<Byte>(text_[runStart_ - 1]) >= 0x80) --runStart_;
      runEnd_ = at;
    }
    // From runStart_, a place that starts a character, to at every byte leads or trails a pair.
    return (at - runStart_) % 2 == 0;
  }

  std::string_view text_;
  std::string_view needle_;
  BytePairScan scan_;
  // [runStart_, runEnd_): bytes >= 0x80 after a place that starts a character.
  size_t runStart_ = std::string_view::npos, runEnd_ = 0;
};

// How often the byte c occurs in text, eight bytes at a time.
size_t CountByte(std::string_view text, Byte c) {
  constexpr std::uint64_t kLow7 = 0x7F7F7F7F7F7F7F7Full;
  const std::uint64_t pattern = 0x0101010101010101ull * c;
  size_t count = 0, i = 0;
  for (; i + 8 <= text.size(); i += 8) {
    std::uint64_t word;
    std::memcpy(&word, text.data() + i, 8);
    const std::uint64_t x = word ^ pattern;  // a zero byte where c stands
    // The high bit set exactly in the zero bytes of x.
    const std::uint64_t zero = ~(((x & kLow7) + kLow7) | x | kLow7);
    count += static_cast<size_t>(((zero >> 7) * 0x0101010101010101ull) >> 56);  // bits summed
  }
  for (; i < text.size(); ++i) count += static_cast<Byte>(text[i]) == c;
  return count;
}

// At least as many as the matches of needle in text: each starts with its first byte (in
// either case when case is ignored).
size_t MatchBound(std::string_view text, std::string_view needle, bool ignoreCase) {
  const Byte first = static_cast<Byte>(needle[0]);
  size_t bound = CountByte(text, first);
  if (ignoreCase && IsLetter(first)) bound += CountByte(text, first ^ 0x20);
  return bound;
}

// Calls piece(view) for each piece of text split at separator, as Split gives them, until it
// answers false.
template <class Piece>
void ForEachPiece(std::string_view text, std::string_view separator, bool ignoreCase,
                  Piece&& piece) {
  if (text.empty()) return;
  if (separator.empty()) {
    piece(text);
    return;
  }
  Searcher searcher(text, separator, ignoreCase);
  size_t pos = 0;
  while (pos < text.size()) {
    const size_t at = searcher.Next(pos);
    if (at == std::string_view::npos) {
      piece(text.substr(pos));
      return;
    }
    if (!piece(text.substr(pos, at - pos))) return;
    pos = at + separator.size();
  }
}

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

}  // namespace

std::string ToText(std::string_view bytes) {
  size_t z = bytes.find('\0');
  return std::string(z == std::string_view::npos ? bytes : bytes.substr(0, z));
}

int Find(std::string_view text, std::string_view needle, int start, bool ignoreCase) {
  if (text.empty()) return -1;
  if (start < 1) start = 1;
  if (static_cast<size_t>(start) > text.size()) return -1;
  if (needle.empty()) return start;
  size_t at = Searcher(text, needle, ignoreCase).Next(static_cast<size_t>(start - 1));
  return at == std::string_view::npos ? -1 : static_cast<int>(at + 1);
}

std::vector<std::string> Split(std::string_view text, std::string_view separator, bool ignoreCase) {
  std::vector<std::string> pieces;
  if (!separator.empty()) {
    // Every piece but the last ends at a separator.
    pieces.reserve(
        std::min(MatchBound(text, separator, ignoreCase) + 1, text.size() / separator.size() + 1));
  }
  ForEachPiece(text, separator, ignoreCase, [&](std::string_view piece) {
    pieces.emplace_back(piece);
    return true;
  });
  return pieces;
}

std::string ReplaceAll(std::string_view text, std::string_view needle, std::string_view replacement,
                       bool ignoreCase) {
  if (needle.empty() || text.empty()) return std::string(text);
  std::string out;
  size_t room = text.size();
  if (replacement.size() > needle.size()) {
    // Room for every match the needle's first byte allows, so the text is copied once.
    room += std::min(MatchBound(text, needle, ignoreCase), text.size() / needle.size()) *
            (replacement.size() - needle.size());
  }
  out.reserve(room);
  Searcher searcher(text, needle, ignoreCase);
  size_t pos = 0;
  for (;;) {
    size_t at = searcher.Next(pos);
    if (at == std::string_view::npos) break;
    out.append(text.substr(pos, at - pos));
    out.append(replacement);
    pos = at + needle.size();
  }
  out.append(text.substr(pos));
  return out;
}

std::string Mid(std::string_view text, int p, int n) {
  if (p < 1 || n <= 0 || static_cast<size_t>(p) > text.size()) return {};
  return std::string(text.substr(static_cast<size_t>(p - 1), static_cast<size_t>(n)));
}

std::string_view TrimView(std::string_view text) {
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
  return text.substr(begin, end - begin);
}

std::string Trim(std::string_view text) { return std::string(TrimView(text)); }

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
  if (intDigits + fracDigits == 0) return 0;
  size_t end = i;
  if (i < s.size() && (s[i] == 'e' || s[i] == 'E')) {
    size_t j = i + 1;
    if (j < s.size() && (s[j] == '+' || s[j] == '-')) ++j;
    size_t k = j;
    while (k < s.size() && s[k] >= '0' && s[k] <= '9') ++k;
    if (k > j) end = k;
  }
  double value = 0;
  std::from_chars(s.data() + start, s.data() + end, value);
  return negative ? -value : value;
}

std::string_view TextBetweenView(std::string_view text, std::string_view left,
                                 std::string_view right, std::string& scratch, bool caseSensitive,
                                 int mode) {
  const bool ignoreCase = !caseSensitive;
  // piece: from the left marker up to the right one, searched from the left marker's start.
  std::string_view piece;
  if (int b = Find(text, left, 1, ignoreCase); b != -1) {
    int c = Find(text, right, b, ignoreCase);
    if (c != -1 && c > b)
      piece = text.substr(static_cast<size_t>(b - 1), static_cast<size_t>(c - b));
  }
  if (mode == 2) return piece;
  std::string_view kept = piece;
  if (mode != 1) {
    // Without the first occurrence of left, compared exactly.
    const size_t at = left.empty() || piece.empty() ? std::string_view::npos
                                                    : Searcher(piece, left, false).Next(0);
    if (at != std::string_view::npos && at != 0) {
      scratch.assign(piece.substr(0, at));
      scratch.append(piece.substr(at + left.size()));
      if (mode == 3) scratch.append(right);
      return scratch;
    }
    if (at == 0) kept = piece.substr(left.size());
    if (mode != 3) return kept;
  }
  // Modes 1 and 3: followed by right; a part of text when text holds right there as it is.
  const size_t pieceEnd =
      piece.empty() ? 0 : static_cast<size_t>(piece.data() - text.data()) + piece.size();
  if (!piece.empty() && text.substr(pieceEnd).starts_with(right)) {
    return text.substr(pieceEnd - kept.size(), kept.size() + right.size());
  }
  scratch.assign(kept);
  scratch.append(right);
  return scratch;
}

std::string TextBetween(std::string_view text, std::string_view left, std::string_view right,
                        bool caseSensitive, int mode) {
  std::string scratch;
  return std::string(TextBetweenView(text, left, right, scratch, caseSensitive, mode));
}

std::string_view TextAfterLastBetweenView(std::string_view text, std::string_view left,
                                          std::string_view right) {
  if (text.empty() || left.empty()) return {};  // a single piece
  // The last piece of the split at left: after the last marker, or between the last two when
  // the text ends with a marker (the empty piece after it is not produced).
  size_t count = 0, previousEnd = 0, lastAt = 0;
  if (CanOverlap(left)) {
    // The split's markers are the ones a walk from the start meets.
    Searcher searcher(text, left, false);
    for (size_t pos = 0; pos < text.size();) {
      const size_t at = searcher.Next(pos);
      if (at == std::string_view::npos) break;
      ++count;
      previousEnd = count > 1 ? lastAt + left.size() : 0;
      lastAt = at;
      pos = at + left.size();
    }
  } else {
    // No two markers overlap, so every one is the split's: the last ones are looked for from
    // the end, and the text before them is not read.
    BackwardSearcher searcher(text, left);
    lastAt = searcher.Before(text.size());
    count = lastAt == std::string_view::npos ? 0 : 1;
    if (count == 1 && lastAt + left.size() == text.size()) {
      const size_t previous = searcher.Before(lastAt);
      if (previous != std::string_view::npos) count = 2, previousEnd = previous + left.size();
    }
  }
  std::string_view last;
  const size_t lastEnd = lastAt + left.size();
  if (count >= 1 && lastEnd < text.size()) {
    last = text.substr(lastEnd);
  } else if (count >= 2) {
    last = text.substr(previousEnd, lastAt - previousEnd);
  } else {
    return {};
  }
  // Its first piece at right.
  if (last.empty() || right.empty()) return last;
  const size_t at = Searcher(last, right, false).Next(0);
  return at == std::string_view::npos ? last : last.substr(0, at);
}

std::string TextAfterLastBetween(std::string_view text, std::string_view left,
                                 std::string_view right) {
  return std::string(TextAfterLastBetweenView(text, left, right));
}

namespace {

// The first "\r\n" line that contains needle, as a part of text; nothing when none does. The
// lines start on the text's character grid, so a match inside a line is what a search of that
// line alone finds, and one that runs into the line's break is no match of its line (nor is a
// later one in that line). So the needle is looked for in the whole text, and only the breaks
// on either side of a match are looked for: a text of many lines is not walked line by line.
std::optional<std::string_view> FirstLineContaining(std::string_view text, std::string_view needle,
                                                    bool ignoreCase) {
  constexpr std::string_view kBreak = "\r\n";
  if (needle.empty()) {
    // Found in every line but an empty one.
    std::optional<std::string_view> found;
    ForEachPiece(text, kBreak, false, [&](std::string_view line) {
      if (!line.empty()) found = line;
      return !found;
    });
    return found;
  }
  Searcher match(text, needle, ignoreCase);
  Searcher nextBreak(text, kBreak, false);
  for (size_t at = match.Next(0); at != std::string_view::npos;) {
    BackwardSearcher previousBreak(text, kBreak);
    const size_t before = at >= 1 ? previousBreak.Before(at) : std::string_view::npos;
    if (before != std::string_view::npos && before + kBreak.size() > at) {
      at = match.Next(at + 1);  // the match starts inside a line break
      continue;
    }
    const size_t start = before == std::string_view::npos ? 0 : before + kBreak.size();
    const size_t breakAt = nextBreak.Next(at);
    const size_t end = breakAt == std::string_view::npos ? text.size() : breakAt;
    if (at + needle.size() <= end) return text.substr(start, end - start);
    if (breakAt == std::string_view::npos) break;
    at = match.Next(breakAt + kBreak.size());
  }
  return std::nullopt;
}

}  // namespace

int FindLineContaining(std::string_view text, std::string_view needle, bool caseSensitive) {
  const std::optional<std::string_view> line = FirstLineContaining(text, needle, !caseSensitive);
  if (!line) return 0;
  // Its number: the breaks before it, and one.
  int number = 1;
  const size_t start = static_cast<size_t>(line->data() - text.data());
  Searcher breaks(text.substr(0, start), "\r\n", false);
  for (size_t at = breaks.Next(0); at != std::string_view::npos; at = breaks.Next(at + 2)) ++number;
  return number;
}

std::string_view LineContaining(std::string_view text, std::string_view needle,
                                bool caseSensitive) {
  return FirstLineContaining(text, needle, !caseSensitive).value_or(std::string_view());
}

std::string LineAt(std::string_view text, int n) {
  std::string_view found;
  int number = 0;
  if (n >= 1) {
    ForEachPiece(text, "\r\n", false, [&](std::string_view line) {
      if (++number == n) found = line;
      return number < n;
    });
  }
  return std::string(found);
}

std::string UrlEncode(std::string_view text) {
  static const char* hex = "0123456789ABCDEF";
  std::string out;
  out.reserve(text.size() * 3);
  for (char ch : text) {
    Byte c = static_cast<Byte>(ch);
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
  // A number no port can have (negative, too large, too long to convert) is no port.
  const double port = ReadNumber(host.substr(static_cast<size_t>(colon)));
  return port > -1 && port < 65536 ? static_cast<int>(port) : 0;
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

}  // namespace zorvik::text
