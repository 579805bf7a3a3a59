#pragma once
// "All matches of a pattern": Perl syntax, case-sensitive, '.' matching line breaks, lazy
// quantifiers; every non-overlapping match from the start, each search continuing where the
// previous match ended; the whole text of each match.

#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace zorvik::net {

class Pattern {
 public:
  enum class Engine {
    Auto,          // patterns of fixed text and lazy "(.*?)" groups run on a linear matcher
    Backtracking,  // always the regular expression engine (for comparisons)
  };

  // The pattern text is GBK; its GBK characters are taken literally (quoted inside). A pattern
  // that does not compile matches nothing.
  explicit Pattern(std::string_view gbkPattern, Engine engine = Engine::Auto);
  ~Pattern();
  Pattern(Pattern&&) noexcept;
  Pattern& operator=(Pattern&&) noexcept;

  // Whole match texts, in order. A text on which the engine gives up (too complex) yields
  // the matches found before that point; this never throws and its cost is bounded.
  std::vector<std::string> AllMatches(std::string_view text) const;

 private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
};

// One-off form of Pattern(p).AllMatches(text).
std::vector<std::string> AllMatches(std::string_view gbkPattern, std::string_view text);

}  // namespace zorvik::net
