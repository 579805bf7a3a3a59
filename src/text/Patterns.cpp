#include "text/Patterns.h"

#include <algorithm>
#include <boost/regex.hpp>
#include <cstddef>
#include <cstring>
#include <optional>
#include <stdexcept>
#include <utility>

#include "text/BytePairScan.h"

namespace zorvik::text {
namespace {

// The engine's character traits under a name of our own, so that its matcher is made here and
// can draw on the walk's budget below.
struct PatternTraits : boost::regex_traits<char> {};
using Regex = boost::basic_regex<char, PatternTraits>;

// The engine bounds each search by the states it may visit: about the square of the text's
// length, or of the pattern's size times the length, whichever is larger. A walk of many
// searches would pay that for every match, and with a large pattern even one search may take
// minutes. So all the searches of one walk share one budget: the engine's bound for one search
// over the whole text, held to a base plus a few states per byte. An ordinary search visits
// less than one state per byte.
constexpr std::ptrdiff_t kBaseStates = 2'000'000;
constexpr std::ptrdiff_t kStatesPerByte = 16;

// States the searches of the walk running on this thread may still visit; negative before its
// first search.
thread_local std::ptrdiff_t tStatesLeft = -1;

}  // namespace
}  // namespace zorvik::text

namespace boost::BOOST_REGEX_DETAIL_NS {

// Every search of a walk (regex_search) comes through here.
template <>
bool perl_matcher<const char*, std::allocator<boost::sub_match<const char*>>,
                  zorvik::text::PatternTraits>::find() {
  using zorvik::text::tStatesLeft;
  if (tStatesLeft < 0) {
    // The first search starts at the start of the text: its bound is the whole text's.
    tStatesLeft = std::min(
        max_state_count, zorvik::text::kBaseStates + zorvik::text::kStatesPerByte * (last - base));
  }
  max_state_count = std::min(max_state_count, tStatesLeft);
  const bool found = find_imp();  // throws once it has visited more than max_state_count
  tStatesLeft -= state_count;
  return found;
}

}  // namespace boost::BOOST_REGEX_DETAIL_NS

namespace zorvik::text {
namespace {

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

// Finds one fixed text again and again, with what its search needs made once (memmem would
// set it up on every call, which dominates on the short spans between row parts): a long text
// by Horspool's skips, which pass over many bytes at a step, a short one by its byte pair.
class Finder {
 public:
  Finder() = default;
  explicit Finder(std::string needle) : needle_(std::move(needle)), pair_(needle_, false) {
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
    if (n < kLongNeedle) {
      for (const char* last = end - n;; ++from) {
        from = pair_.First(from, last);
        if (!from || std::memcmp(from, needle_.data(), n) == 0) return from;
      }
    }
    const char last = needle_[n - 1];
    for (const char* p = from; p + n <= end;) {
      const char c = p[n - 1];
      if (c == last && std::memcmp(p, needle_.data(), n - 1) == 0) return p;
      p += skip_[static_cast<unsigned char>(c)];
    }
    return nullptr;
  }

 private:
  // From this length on, Horspool's skips pass over more bytes at a step than the pair scan.
  static constexpr size_t kLongNeedle = 24;

  std::string needle_;
  BytePairScan pair_;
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
      if (anchor.Needle().size() == bytes.size() || MatchesAt(hit - anchorAt))
        return hit - anchorAt;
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

// A pattern made only of fixed text, '.' and lazy "(.*?)" groups, split at the groups; nothing
// when it holds anything else. The pattern is read as the engine reads it once its double-byte
// characters are quoted: such a character is fixed text, a backslash takes only a
// metacharacter literally here (any other escape, a backslash before a double-byte character
// included, is the engine's), and the first segment must hold fixed text to find rows by.
// For such a pattern the leftmost, laziest match from a start is found by taking each segment
// at its first place after the one before: if the rest fits after a later place it fits after
// an earlier one too, so the backtracking engine ends on the same match.
std::optional<std::vector<Segment>> SimpleSegments(std::string_view pattern) {
  std::vector<Segment> segments;
  std::string bytes, wild;
  for (size_t i = 0; i < pattern.size(); ++i) {
    const unsigned char c = static_cast<unsigned char>(pattern[i]);
    if (IsDoubleByteLead(pattern, i)) {
      bytes.append(pattern.substr(i, 2)), wild.append(2, '\0');
      ++i;
    } else if (c == '\\') {
      if (i + 1 >= pattern.size() || !IsRegexMeta(static_cast<unsigned char>(pattern[i + 1]))) {
        return std::nullopt;
      }
      bytes += pattern[++i], wild += '\0';
    } else if (pattern.substr(i, kLazyAny.size()) == kLazyAny) {
      segments.push_back(MakeSegment(std::move(bytes), std::move(wild)));
      bytes.clear(), wild.clear();
      i += kLazyAny.size() - 1;
    } else if (c == '.') {
      bytes += '.', wild += '\1';
    } else if (c == 0 || IsRegexMeta(c)) {
      return std::nullopt;
    } else {
      bytes += static_cast<char>(c), wild += '\0';
    }
  }
  segments.push_back(MakeSegment(std::move(bytes), std::move(wild)));
  if (segments.front().anchor.Needle().empty()) return std::nullopt;
  return segments;
}

// Every match of a pattern of segments, under the row rule (see the header).
class LinearMatcher {
 public:
  explicit LinearMatcher(std::vector<Segment> segments) : segments_(std::move(segments)) {}

  void AllMatches(const char* begin, const char* end, std::vector<std::string_view>& out) const {
    const Segment& opening = segments_.front();
    const size_t size = opening.bytes.size();
    const char* start = opening.FindIn(begin, end);
    while (start) {
      // The next opening; the row ends at the first one that does not overlap this one.
      const char* following = opening.FindIn(start + 1, end);
      const char* rowEnd = following;
      if (following && following < start + size) rowEnd = opening.FindIn(start + size, end);
      if (const char* matchEnd = MatchAt(start, rowEnd ? rowEnd : end)) {
        out.emplace_back(start, static_cast<size_t>(matchEnd - start));
        if (following && following < matchEnd) following = opening.FindIn(matchEnd, end);
      }
      start = following;
    }
  }

 private:
  // The end of the match that starts with the opening at start, inside [start, rowEnd).
  const char* MatchAt(const char* start, const char* rowEnd) const {
    const char* pos = start + segments_.front().bytes.size();
    for (size_t k = 1; k < segments_.size(); ++k) {
      const char* at = segments_[k].FindIn(pos, rowEnd);
      if (!at) return nullptr;
      pos = at + segments_[k].bytes.size();
    }
    return pos;
  }

  std::vector<Segment> segments_;
};

}  // namespace

struct Pattern::Impl {
  std::optional<Regex> re;  // empty when the pattern does not compile
  std::optional<LinearMatcher> linear;
};

Pattern::Pattern(std::string_view gbkPattern, Engine engine) : impl_(std::make_unique<Impl>()) {
  try {
    impl_->re.emplace(QuoteDoubleByteText(gbkPattern),
                      boost::regex::perl | boost::regex::mod_s | boost::regex::nosubs);
  } catch (const std::exception&) {
    return;  // a pattern that does not compile matches nothing
  }
  if (engine == Engine::Auto) {
    if (auto segments = SimpleSegments(gbkPattern)) impl_->linear.emplace(std::move(*segments));
  }
}

Pattern::~Pattern() = default;
Pattern::Pattern(Pattern&&) noexcept = default;
Pattern& Pattern::operator=(Pattern&&) noexcept = default;

bool Pattern::Linear() const { return impl_->linear.has_value(); }

std::vector<std::string_view> Pattern::AllMatchViews(std::string_view text) const {
  std::vector<std::string_view> matches;
  if (!impl_->re) return matches;
  const char* const begin = text.data();
  const char* const end = text.data() + text.size();
  if (impl_->linear) {
    impl_->linear->AllMatches(begin, end, matches);
    return matches;
  }
  // The engine's walk: each search continues where the last match ended and sees the text
  // before it (for \b, ^ and look-behinds). After an empty match the next search starts one
  // character further on, so no match, empty or not, starts where an empty one did.
  tStatesLeft = -1;
  try {
    boost::match_results<const char*> m;
    for (const char* at = begin; at <= end;) {
      const auto flags = at == begin ? boost::match_default : boost::match_prev_avail;
      if (!boost::regex_search(at, end, m, *impl_->re, flags, begin)) break;
      const char* const from = m[0].first;
      const char* next = m[0].second;
      matches.emplace_back(from, static_cast<size_t>(next - from));
      if (next == from) {
        if (next == end) break;
        // A double-byte character is stepped over whole.
        next += static_cast<unsigned char>(*next) >= 0x81 && next + 1 < end ? 2 : 1;
      }
      at = next;
    }
  } catch (const std::exception&) {
    // The budget spent, too complex for the engine or out of memory: the matches found so far.
  }
  tStatesLeft = -1;
  return matches;
}

std::vector<std::string> Pattern::AllMatches(std::string_view text) const {
  std::vector<std::string_view> views = AllMatchViews(text);
  return std::vector<std::string>(views.begin(), views.end());
}

std::vector<std::string> AllMatches(std::string_view gbkPattern, std::string_view text) {
  return Pattern(gbkPattern).AllMatches(text);
}

}  // namespace zorvik::text
