#include "net/Patterns.h"

#include <boost/regex.hpp>
#include <cctype>
#include <cstring>
#include <optional>
#include <stdexcept>

namespace zorvik::net {
namespace {

// Longest span a single match may cover. Rows of the site's lists are a few hundred bytes to a
// few kilobytes; the bound keeps a page whose rows never close from costing more than a
// bounded amount of work per row start.
constexpr size_t kMaxMatchSpan = 64 * 1024;

constexpr std::string_view kLazyAny = "(.*?)";

bool IsRegexMeta(unsigned char c) { return c != 0 && std::strchr(".[]{}()\\*+?|^$", c) != nullptr; }

bool IsDoubleByteLead(std::string_view p, size_t i) {
  return static_cast<unsigned char>(p[i]) >= 0x80 && i + 1 < p.size();
}

// The pattern with every byte of its double-byte characters taken literally: some trail bytes
// are regex metacharacters ('\\', '[', '|', ...).
std::string QuoteDoubleByteText(std::string_view pattern) {
  std::string out;
  out.reserve(pattern.size() * 2);
  for (size_t i = 0; i < pattern.size(); ++i) {
    if (IsDoubleByteLead(pattern, i)) {
      out += pattern[i];
      unsigned char t = static_cast<unsigned char>(pattern[++i]);
      if (IsRegexMeta(t)) out += '\\';
      out += static_cast<char>(t);
    } else {
      out += pattern[i];
    }
  }
  return out;
}

// The fixed text every match starts with: the pattern's bytes up to its first metacharacter
// (double-byte characters are literal). Empty when the pattern holds an alternation, where a
// match need not start with it.
std::string LiteralPrefix(std::string_view pattern) {
  std::string prefix;
  size_t lastCharLen = 0;
  bool inPrefix = true;
  for (size_t i = 0; i < pattern.size(); ++i) {
    unsigned char c = static_cast<unsigned char>(pattern[i]);
    if (IsDoubleByteLead(pattern, i)) {
      if (inPrefix) prefix.append(pattern.substr(i, 2)), lastCharLen = 2;
      ++i;
    } else if (c == '\\') {
      // An escaped punctuation character is literal; any other escape ends the prefix.
      bool literal =
          i + 1 < pattern.size() && std::ispunct(static_cast<unsigned char>(pattern[i + 1]));
      if (literal && inPrefix) prefix += pattern[i + 1], lastCharLen = 1;
      if (!literal) inPrefix = false;
      ++i;
    } else if (c == '|') {
      return {};
    } else if (IsRegexMeta(c)) {
      // A quantifier applies to the last character, which then is no fixed text.
      if (inPrefix && std::strchr("*?{+", c) && lastCharLen)
        prefix.resize(prefix.size() - lastCharLen);
      inPrefix = false;
    } else if (inPrefix) {
      prefix += static_cast<char>(c);
      lastCharLen = 1;
    }
  }
  return prefix;
}

// Finds one fixed text again and again (Horspool): its skip table is made once, where memmem
// would set up its own on every call, which dominates on the short spans between row parts.
class Finder {
 public:
  Finder() = default;
  explicit Finder(std::string needle) : needle_(std::move(needle)) {
    const size_t n = needle_.size();
    for (size_t& s : skip_) s = n;
    for (size_t i = 0; i + 1 < n; ++i) skip_[static_cast<unsigned char>(needle_[i])] = n - 1 - i;
  }
  const std::string& Needle() const { return needle_; }

  // First place of the needle in [from, end), or nullptr.
  const char* In(const char* from, const char* end) const {
    const size_t n = needle_.size();
    if (n == 0) return from;
    if (static_cast<size_t>(end - from) < n) return nullptr;
    if (n == 1) return static_cast<const char*>(std::memchr(from, needle_[0], end - from));
    const char last = needle_[n - 1];
    for (const char* p = from; p + n <= end;) {
      const char c = p[n - 1];
      if (c == last && std::memcmp(p, needle_.data(), n - 1) == 0) return p;
      p += skip_[static_cast<unsigned char>(c)];
    }
    return nullptr;
  }

 private:
  std::string needle_;
  size_t skip_[256] = {};
};

// A piece of fixed length between two lazy "match anything" groups; '.' stands for any byte.
struct Segment {
  std::string bytes;
  std::string wild;  // 1 where bytes[i] is '.', any byte
  Finder anchor;     // its longest run of fixed bytes
  size_t anchorAt = 0;

  bool MatchesAt(const char* p) const {
    for (size_t i = 0; i < bytes.size(); ++i) {
      if (!wild[i] && p[i] != bytes[i]) return false;
    }
    return true;
  }

  // First place at or after `from` where the segment stands wholly before `end`.
  const char* FindIn(const char* from, const char* end) const {
    if (static_cast<size_t>(end - from) < bytes.size()) return nullptr;
    if (anchor.Needle().empty()) return from;
    const char* anchorEnd = end - (bytes.size() - anchorAt - anchor.Needle().size());
    for (const char* p = from + anchorAt;;) {
      const char* hit = anchor.In(p, anchorEnd);
      if (!hit) return nullptr;
      if (MatchesAt(hit - anchorAt)) return hit - anchorAt;
      p = hit + 1;
    }
  }
};

Segment MakeSegment(std::string bytes, std::string wild) {
  Segment s{std::move(bytes), std::move(wild), {}, 0};
  size_t bestAt = 0, bestLen = 0;
  for (size_t i = 0; i < s.bytes.size();) {
    size_t j = i;
    while (j < s.bytes.size() && !s.wild[j]) ++j;
    if (j - i > bestLen) bestAt = i, bestLen = j - i;
    i = j + 1;
  }
  s.anchor = Finder(s.bytes.substr(bestAt, bestLen));
  s.anchorAt = bestAt;
  return s;
}

// A pattern made only of fixed text, '.' and lazy "(.*?)" groups, split at the groups. For
// such a pattern the leftmost, laziest match from a start is found by taking each segment at
// its first place after the one before: if the rest fits after a later place it fits after an
// earlier one too, so the backtracking engine ends on the same match.
std::optional<std::vector<Segment>> SimpleSegments(std::string_view pattern) {
  std::vector<Segment> segments;
  std::string bytes, wild;
  for (size_t i = 0; i < pattern.size(); ++i) {
    unsigned char c = static_cast<unsigned char>(pattern[i]);
    if (pattern.substr(i, kLazyAny.size()) == kLazyAny) {
      segments.push_back(MakeSegment(std::move(bytes), std::move(wild)));
      bytes.clear(), wild.clear();
      i += kLazyAny.size() - 1;
    } else if (IsDoubleByteLead(pattern, i)) {
      bytes.append(pattern.substr(i, 2)), wild.append(2, '\0');
      ++i;
    } else if (c == '\\' && i + 1 < pattern.size() &&
               std::ispunct(static_cast<unsigned char>(pattern[i + 1]))) {
      bytes += pattern[++i], wild += '\0';
    } else if (c == '.') {
      bytes += '.', wild += '\1';
    } else if (IsRegexMeta(c)) {
      return std::nullopt;
    } else {
      bytes += static_cast<char>(c), wild += '\0';
    }
  }
  segments.push_back(MakeSegment(std::move(bytes), std::move(wild)));
  if (segments.front().bytes.empty() || segments.front().wild[0]) return std::nullopt;
  return segments;
}

}  // namespace

struct Pattern::Impl {
  std::optional<boost::regex> re;  // empty when the pattern does not compile
  Finder prefix;
  std::optional<std::vector<Segment>> segments;

  // The match anchored at start inside [start, end), or nullptr.
  const char* MatchAt(const char* start, const char* end) const {
    if (segments) {
      const Segment& first = segments->front();
      if (static_cast<size_t>(end - start) < first.bytes.size() || !first.MatchesAt(start)) {
        return nullptr;
      }
      const char* pos = start + first.bytes.size();
      for (size_t k = 1; k < segments->size(); ++k) {
        const char* at = (*segments)[k].FindIn(pos, end);
        if (!at) return nullptr;
        pos = at + (*segments)[k].bytes.size();
      }
      return pos;
    }
    boost::cmatch m;
    try {
      if (boost::regex_search(start, end, m, *re, boost::match_continuous)) return m[0].second;
    } catch (const std::runtime_error&) {
      // Too complex for the engine: no match here.
    }
    return nullptr;
  }
};

Pattern::Pattern(std::string_view gbkPattern, Engine engine) : impl_(std::make_unique<Impl>()) {
  try {
    impl_->re.emplace(QuoteDoubleByteText(gbkPattern),
                      boost::regex::perl | boost::regex::mod_s | boost::regex::nosubs);
  } catch (const std::runtime_error&) {
    return;  // a pattern that does not compile matches nothing
  }
  impl_->prefix = Finder(LiteralPrefix(gbkPattern));
  if (!impl_->prefix.Needle().empty() && engine == Engine::Auto) {
    impl_->segments = SimpleSegments(gbkPattern);
  }
}

Pattern::~Pattern() = default;
Pattern::Pattern(Pattern&&) noexcept = default;
Pattern& Pattern::operator=(Pattern&&) noexcept = default;

std::vector<std::string> Pattern::AllMatches(std::string_view text) const {
  std::vector<std::string> matches;
  if (!impl_->re) return matches;
  const char* const begin = text.data();
  const char* const end = text.data() + text.size();

  if (impl_->prefix.Needle().empty()) {
    // No fixed opening text: the plain search, each continuing where the last match ended.
    boost::cmatch m;
    const char* pos = begin;
    try {
      while (pos <= end && boost::regex_search(pos, end, m, *impl_->re)) {
        matches.emplace_back(m[0].first, m[0].second);
        pos = m[0].second == m[0].first ? m[0].second + 1 : m[0].second;
      }
    } catch (const std::runtime_error&) {
      // Too complex for the engine: no further match.
    }
    return matches;
  }

  // Every match starts with the prefix: find each row start and match there,
  // anchored, inside the slice up to the next row start (a row that never closes then costs
  // only its own bytes). On a page whose rows all close this gives exactly the plain search's
  // matches.
  const Finder& prefix = impl_->prefix;
  const size_t prefixSize = prefix.Needle().size();
  auto next = [&](const char* from) -> const char* {
    return from >= end ? nullptr : prefix.In(from, end);
  };
  const char* start = next(begin);
  while (start) {
    const char* following = next(start + 1);
    const char* sliceEnd = following ? following : end;
    if (static_cast<size_t>(sliceEnd - start) > kMaxMatchSpan) sliceEnd = start + kMaxMatchSpan;
    if (sliceEnd - start < static_cast<std::ptrdiff_t>(prefixSize)) sliceEnd = start + prefixSize;
    if (const char* matchEnd = impl_->MatchAt(start, sliceEnd)) {
      matches.emplace_back(start, matchEnd);
      const char* after = matchEnd == start ? start + 1 : matchEnd;
      start = following && following >= after ? following : next(after);
    } else {
      start = following;
    }
  }
  return matches;
}

std::vector<std::string> AllMatches(std::string_view gbkPattern, std::string_view text) {
  return Pattern(gbkPattern).AllMatches(text);
}

}  // namespace zorvik::net
