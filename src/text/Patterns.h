#pragma once
// "All matches of a pattern": Perl syntax, case-sensitive, '.' matching line breaks, lazy
// quantifiers; every non-overlapping match from the start, each search continuing where the
// previous match ended, and after an empty match one character further on (so "(a??|11b)" over
// "a??cxbc" gives eight empty matches, never the "a" at the first one's place); the whole text
// of each match.
//
// Two matchers serve this, and which one serves a pattern is fixed when it is made:
//
// - Patterns made only of fixed text, '.' and lazy "(.*?)" groups (the site's row patterns)
//   run on a linear matcher, under one rule of their own: a match never runs past the next
//   row opening. The row opening is the pattern's text before its first group; a match that
//   starts at one opening must end before the next place where that text stands (one that
//   does not overlap it). The site's rows all close before the next one opens, so on its pages
//   this gives exactly the engine's matches. Where a row never closes (a page cut off, broken
//   markup), the engine would run on into the following rows and give one match that joins
//   two rows into one garbled record and swallows the next; under the rule the broken row
//   gives nothing and the rows after it are still found, and each byte of the page is looked
//   at a bounded number of times, however the rows are broken. Example: "<a>(.*?)</a>" over
//   "<a><a>x</a>" gives "<a>x</a>", where the engine gives the whole text.
// - Every other pattern (escapes other than of the metacharacters themselves, classes,
//   alternation, anchors, assertions, look-arounds, greedy or counted repetition) runs on the
//   regular expression engine over the whole text, with exactly its answers. Its cost is held
//   by the engine's own complexity limit: where the engine gives up, the result is the
//   matches found before that point.

#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace zorvik::text {

class Pattern {
 public:
  enum class Engine {
    Auto,          // the linear matcher where it understands the pattern, else the engine
    Backtracking,  // always the regular expression engine over the whole text (comparisons)
  };

  // The pattern text is GBK; its GBK characters are taken literally (quoted inside). A pattern
  // that does not compile matches nothing.
  explicit Pattern(std::string_view gbkPattern, Engine engine = Engine::Auto);
  ~Pattern();
  Pattern(Pattern&&) noexcept;
  Pattern& operator=(Pattern&&) noexcept;

  // Whole match texts, in order. Never throws.
  std::vector<std::string> AllMatches(std::string_view text) const;
  // The same as parts of text, valid as long as text is.
  std::vector<std::string_view> AllMatchViews(std::string_view text) const;

  // Whether the linear matcher (and its row rule) serves this pattern.
  bool Linear() const;

 private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
};

// One-off form of Pattern(p).AllMatches(text).
std::vector<std::string> AllMatches(std::string_view gbkPattern, std::string_view text);

}  // namespace zorvik::text
