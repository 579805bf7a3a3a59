#include "net/Patterns.h"

#include <boost/regex.hpp>
#include <cctype>
#include <cstring>
#include <stdexcept>

namespace zorvik::net {
namespace {

// Longest span a single match may cover. Rows of the site's lists are a few hundred bytes to a
// few kilobytes; the bound keeps a page whose rows never close from costing more than a
// bounded amount of work per row start.
constexpr size_t kMaxMatchSpan = 64 * 1024;

bool IsRegexMeta(unsigned char c) { return std::strchr(".[]{}()\\*+?|^$", c) != nullptr && c != 0; }

// The pattern with every byte of its double-byte characters taken literally: some trail bytes
// are regex metacharacters ('\\', '[', '|', ...).
std::string QuoteDoubleByteText(std::string_view pattern) {
  std::string out;
  out.reserve(pattern.size() * 2);
  for (size_t i = 0; i < pattern.size(); ++i) {
    unsigned char c = static_cast<unsigned char>(pattern[i]);
    if (c >= 0x80 && i + 1 < pattern.size()) {
      out += pattern[i];
      unsigned char t = static_cast<unsigned char>(pattern[++i]);
      if (t < 0x80 && IsRegexMeta(t)) out += '\\';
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
  bool alternation = false;
  bool inPrefix = true;
  for (size_t i = 0; i < pattern.size(); ++i) {
    unsigned char c = static_cast<unsigned char>(pattern[i]);
    if (c >= 0x80 && i + 1 < pattern.size()) {
      if (inPrefix) prefix.append(pattern.substr(i, 2));
      ++i;
      continue;
    }
    if (c == '\\') {
      // An escaped punctuation character is literal; any other escape ends the prefix.
      if (i + 1 < pattern.size() && std::ispunct(static_cast<unsigned char>(pattern[i + 1]))) {
        if (inPrefix) prefix += pattern[i + 1];
        ++i;
        continue;
      }
      inPrefix = false;
      ++i;
      continue;
    }
    if (c == '|') alternation = true;
    if (IsRegexMeta(c)) {
      // A quantifier applies to the last literal character, which then is no fixed text.
      if (inPrefix && (c == '*' || c == '?' || c == '{' || c == '+') && !prefix.empty()) {
        prefix.pop_back();
      }
      inPrefix = false;
      continue;
    }
    if (inPrefix) prefix += static_cast<char>(c);
  }
  return alternation ? std::string() : prefix;
}

}  // namespace

struct Pattern::Impl {
  boost::regex re;
  std::string prefix;
};

Pattern::Pattern(std::string_view gbkPattern) : impl_(std::make_unique<Impl>()) {
  impl_->re.assign(QuoteDoubleByteText(gbkPattern),
                   boost::regex::perl | boost::regex::mod_s | boost::regex::nosubs);
  impl_->prefix = LiteralPrefix(gbkPattern);
}

Pattern::~Pattern() = default;
Pattern::Pattern(Pattern&&) noexcept = default;
Pattern& Pattern::operator=(Pattern&&) noexcept = default;

std::vector<std::string> Pattern::AllMatches(std::string_view text) const {
  std::vector<std::string> matches;
  const char* const begin = text.data();
  const char* const end = text.data() + text.size();
  boost::cmatch m;

  if (impl_->prefix.empty()) {
    // No fixed opening text: the plain search, each continuing where the last match ended.
    const char* pos = begin;
    try {
      while (pos <= end && boost::regex_search(pos, end, m, impl_->re)) {
        matches.emplace_back(m[0].first, m[0].second);
        pos = m[0].second == m[0].first ? m[0].second + 1 : m[0].second;
      }
    } catch (const std::runtime_error&) {
      // Too complex for the engine: no further match.
    }
    return matches;
  }

  // Every match starts with the prefix: find each row start with memmem and match there,
  // anchored, inside the slice up to the next row start (a row that never closes then costs
  // only its own bytes). On a page whose rows all close this gives exactly the plain search's
  // matches.
  const std::string& prefix = impl_->prefix;
  auto next = [&](const char* from) -> const char* {
    if (from >= end || static_cast<size_t>(end - from) < prefix.size()) return nullptr;
    return static_cast<const char*>(memmem(from, end - from, prefix.data(), prefix.size()));
  };
  const char* start = next(begin);
  while (start) {
    const char* following = next(start + 1);
    const char* sliceEnd = following ? following : end;
    if (static_cast<size_t>(sliceEnd - start) > kMaxMatchSpan) sliceEnd = start + kMaxMatchSpan;
    if (sliceEnd - start < static_cast<std::ptrdiff_t>(prefix.size())) {
      sliceEnd = start + prefix.size();
    }
    bool found = false;
    try {
      found = boost::regex_search(start, sliceEnd, m, impl_->re,
                                  boost::match_continuous);
    } catch (const std::runtime_error&) {
      found = false;
    }
    if (found) {
      matches.emplace_back(m[0].first, m[0].second);
      const char* after = m[0].second == start ? start + 1 : m[0].second;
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
