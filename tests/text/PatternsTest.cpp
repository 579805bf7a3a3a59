#include "text/Patterns.h"

#include <gtest/gtest.h>

#include <boost/regex.hpp>
#include <cstring>

#include "net/PageFixtures.h"

namespace zorvik::text {
namespace {

// The pattern as the engine is to read it: each double-byte character literal (a trail byte
// may be a metacharacter).
std::string QuoteDoubleBytes(const std::string& pattern) {
  std::string out;
  for (size_t i = 0; i < pattern.size(); ++i) {
    out += pattern[i];
    if (static_cast<unsigned char>(pattern[i]) >= 0x80 && i + 1 < pattern.size()) {
      const char trail = pattern[++i];
      if (std::strchr(".[]{}()\\*+?|^$", trail) && trail != 0) out += '\\';
      out += trail;
    }
  }
  return out;
}

// The plain whole-text search: every match from the start, each continuing where the last ended.
// The engine's matches taken one search at a time: each from where the last ended, and one
// character on after an empty one.
std::vector<std::string> PlainSearch(const std::string& pattern, const std::string& text) {
  boost::regex re(QuoteDoubleBytes(pattern), boost::regex::perl | boost::regex::mod_s);
  std::vector<std::string> out;
  boost::smatch m;
  for (auto at = text.begin(); at <= text.end();) {
    const auto flags = at == text.begin() ? boost::match_default : boost::match_prev_avail;
    if (!boost::regex_search(at, text.end(), m, re, flags, text.begin())) break;
    out.push_back(m.str());
    at = m[0].second;
    if (m.length() > 0) continue;
    if (at == text.end()) break;
    at += static_cast<unsigned char>(*at) >= 0x81 && at + 1 != text.end() ? 2 : 1;
  }
  return out;
}

TEST(Patterns, RealisticPagesMatchLikeThePlainSearch) {
  struct {
    const char* pattern;
    std::string page;
    size_t rows;
  } cases[] = {
      {test::kCatalogRowPattern, test::CatalogPage(), 50},
      {test::kChapterRowPattern, test::ChapterList(2000), 2000},
      {"<ul class=\"x\">(.*?)</ul>\r\n",
       "<ul class=\"x\">a\r\nb</ul>\r\n<ul class=\"x\">c</ul>\r\n", 2},
  };
  for (const auto& c : cases) {
    std::vector<std::string> got = AllMatches(c.pattern, c.page);
    EXPECT_EQ(got.size(), c.rows);
    EXPECT_EQ(got, PlainSearch(c.pattern, c.page));
  }
}

TEST(Patterns, DotMatchesLineBreaksAndMatchesDoNotOverlap) {
  EXPECT_EQ(AllMatches("<a>(.*?)</a>", "<a>1\r\n2</a><a>3</a>"),
            (std::vector<std::string>{"<a>1\r\n2</a>", "<a>3</a>"}));
  EXPECT_EQ(AllMatches("aa", "aaaaa"), (std::vector<std::string>{"aa", "aa"}));
  EXPECT_TRUE(AllMatches("<A>(.*?)</A>", "<a>x</a>").empty());  // case-sensitive
}

TEST(Patterns, DoubleByteTextInThePatternIsLiteral) {
  // 0xB0 0x5C and 0xB0 0x7C carry '\' and '|' as trail bytes.
  const std::string pattern = "<b>\xB0\x5C\xB0\x7C(.*?)</b>";
  const std::string text = "<b>\xB0\x5C\xB0\x7Cx</b><b>\xB0\x5C\xB0\x7Cy</b>";
  EXPECT_EQ(AllMatches(pattern, text).size(), 2u);
  EXPECT_EQ(AllMatches("\xB5\xDA(.*?)\xD5\xC2",
                       "\xB5\xDA"
                       "12\xD5\xC2")
                .size(),
            1u);
}

TEST(Patterns, PatternsWithoutFixedOpeningStillWork) {
  EXPECT_EQ(AllMatches("(a|b)c", "acxbc"), (std::vector<std::string>{"ac", "bc"}));
  EXPECT_EQ(AllMatches(".x", "axbx"), (std::vector<std::string>{"ax", "bx"}));
}

TEST(Patterns, BrokenPageGivesTheRowsThatCloseWithoutGivingUp) {
  // A megabyte of rows that never close, then three good rows.
  std::string page = test::BrokenCatalogPage(1 << 20);
  for (int i = 0; i < 3; ++i) page += test::CatalogRow(900 + i);
  std::vector<std::string> got = AllMatches(test::kCatalogRowPattern, page);
  ASSERT_EQ(got.size(), 3u);
  EXPECT_EQ(got[0], test::CatalogRow(900).substr(0, got[0].size()));
}

TEST(Patterns, EmptyTextAndInvalidPage) {
  EXPECT_TRUE(AllMatches(test::kCatalogRowPattern, "").empty());
  EXPECT_TRUE(AllMatches(test::kCatalogRowPattern, "<html>nothing</html>").empty());
}

}  // namespace
}  // namespace zorvik::text

namespace zorvik::text {
namespace {

// The engine's matches under the row rule of the linear matcher: at each place where the row
// opening (the pattern before its first group) stands, the engine's match anchored there and
// ending before the next opening that does not overlap this one; the next search goes on after
// the match, or one byte after a place without one.
std::vector<std::string> EngineByRows(const std::string& pattern, const std::string& text) {
  const std::string opening = pattern.substr(0, pattern.find("(.*?)"));
  const boost::regex re(QuoteDoubleBytes(pattern), boost::regex::perl | boost::regex::mod_s);
  const boost::regex open(QuoteDoubleBytes(opening), boost::regex::perl | boost::regex::mod_s);
  std::vector<std::string> out;
  const char* const end = text.data() + text.size();
  boost::cmatch at, next, m;
  for (const char* from = text.data(); boost::regex_search(from, end, at, open);) {
    const char* start = at[0].first;
    const char* rowEnd = boost::regex_search(at[0].second, end, next, open) ? next[0].first : end;
    if (boost::regex_search(start, rowEnd, m, re, boost::match_continuous)) {
      out.push_back(m.str());
      from = m[0].second;
    } else {
      from = start + 1;
    }
  }
  return out;
}

// Patterns of fixed text and lazy groups run on the linear matcher and end on the engine's
// matches under the row rule; every other pattern (escapes, assertions, double-byte
// characters after a backslash) is the engine's over the whole text, on any text.
TEST(Patterns, EachMatcherAgreesWithTheEngine) {
  const struct {
    const char* pattern;
    bool linear;
  } patterns[] = {
      {"<a>(.*?)</a>", true},
      {"<a>(.*?)(.*?)</a>x", true},
      {"<ul a.b>(.*?)</ul>\r\n", true},
      {"<a>(.*?)", true},
      {"ab(.*?)b(.*?)ba", true},
      {"<\\(>(.*?)\\)", true},
      {"a\\.b(.*?)\\|", true},
      {"aa", true},
      {"\xB0\x5C(.*?)\xB0\x7C", true},  // '\\' and '|' as trail bytes
      {test::kChapterRowPattern, true},
      // Assertions
      {"ab$", false},
      {"^<a>(.*?)</a>", false},
      {"\\bab", false},
      {"\\Bb", false},
      {"<a>(?=x)", false},
      {"(?<=x)<a>(.*?)</a>", false},
      {"(?!<a>)a", false},
      // Escapes of every kind
      {"\\<a", false},
      {"a\\>", false},
      {"\\`<a>", false},
      {"a\\'", false},
      {"\\Aa", false},
      {"b\\z", false},
      {"\\x61b", false},
      {"\\d|\\w\\s", false},
      {"\\r\\n<", false},
      {"\\Q<a>\\E(.*?)a", false},
      {"<\\/a>", false},
      // Double-byte characters after a backslash: the character is one unit, the '|' after it
      // stands at the top level.
      {"a\\\xB0\x7C|x", false},
      {"\\\xB0\x5C(.*?)y", false},
      {"\\\xB5\xDA|b", false},
      // Other syntax
      {"(a|b)c", false},
      {"<a>(.*)</a>", false},
      {"[ab]+", false},
      {"a{2}", false},
      {"x*", false},
  };
  const char* pieces[] = {"<a>",          "</a>",      "x",        "a",    "b",    "ba",
                          "<ul a.b>",     "<ul aXb>",  "</ul>",    "\r\n", "<(>",  ")",
                          "<dd><a href=", "</a></dd>", "\xB0\x7C", "y",    " ",    "\n",
                          "\xB0\x5C",     "a.b|",      "\xB5\xDA", "1",    "<td>", "<b>"};
  unsigned seed = 12345;
  auto rand = [&] { return (seed = seed * 1103515245u + 12345u) >> 16; };
  for (const auto& p : patterns) {
    Pattern auto_(p.pattern), engine(p.pattern, Pattern::Engine::Backtracking);
    ASSERT_EQ(auto_.Linear(), p.linear) << p.pattern;
    EXPECT_FALSE(engine.Linear());
    for (int round = 0; round < 2000; ++round) {
      std::string text;
      for (unsigned n = rand() % 14; n > 0; --n) text += pieces[rand() % std::size(pieces)];
      const std::vector<std::string> plain = PlainSearch(p.pattern, text);
      ASSERT_EQ(engine.AllMatches(text), plain) << p.pattern << " on " << text;
      ASSERT_EQ(auto_.AllMatches(text), p.linear ? EngineByRows(p.pattern, text) : plain)
          << p.pattern << " on " << text;
    }
  }
}

// The reproducers of a matcher that read escapes, anchors and double-byte characters after a
// backslash as plain text, with the engine's answers.
TEST(Patterns, CasesGiveTheEnginesAnswers) {
  using V = std::vector<std::string>;
  const struct {
    const char* name;
    std::string pattern, text;
    V expected;
  } cases[] = {
      {"WordStart", "\\<td", "<td> td", V{"td", "td"}},
      {"WordEnd", "td\\>", "<td> tdx td", V{"td", "td"}},
      {"TextStart", "\\`ab", "abab", V{"ab"}},
      {"TextEnd", "ab\\'", "abab", V{"ab"}},
      {"DollarAtTheEnd", "ab$", "abab", V{"ab"}},
      {"DollarAtLineEnds", "ab$", "ab\nab", V{"ab", "ab"}},
      {"WordBoundary", "\\bab", "ab xab ab", V{"ab", "ab"}},
      {"LookAhead", "<a>(?=x)", "<a>x<a>y", V{"<a>"}},
      {"LookBehind", "(?<=x)<a>", "x<a>y<a>", V{"<a>"}},
      {"EscapedDoubleByteThenAlternation", "a\\\xB0\x7C|x", "x a\xB0\x7C", V{"x", "a\xB0\x7C"}},
      {"EmptyMatchesStepOn", "a*", "baab", V{"", "aa", "", ""}},
      // After an empty match the next search starts one character on: the "a" that a lazy
      // alternative could take at the same place is not a match of its own.
      {"EmptyMatchThenNothingAtItsPlace", "(a??|11b)", "a??cxbc", V(8, "")},
      {"EmptyMatchStepsOverADoubleByteCharacter", "x*", "\xB0\xA1x", V{"", "x", ""}},
      // The row rule: a row that never closes gives nothing, the row after it is found.
      {"RowRule", "<a>(.*?)</a>", "<a><a>x</a>", V{"<a>x</a>"}},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(AllMatches(c.pattern, c.text), c.expected) << c.name;
    if (c.name != std::string("RowRule")) {
      EXPECT_EQ(PlainSearch(c.pattern, c.text), c.expected) << c.name;
    }
  }
  EXPECT_EQ(Pattern("<a>(.*?)</a>", Pattern::Engine::Backtracking).AllMatches("<a><a>x</a>"),
            V{"<a><a>x</a>"});
}

// Where the engine gives up, the walk ends with the matches found before, at once: nothing is
// thrown, and many searches that each come close to the limit share one budget. Unbounded,
// these take minutes: the test's time limit guards them, and zorvik_net_bench
// (BM_EngineLimit) times them.
TEST(Patterns, EngineLimitGivesTheMatchesSoFar) {
  using V = std::vector<std::string>;
  EXPECT_EQ(AllMatches("z|(x+x+)+y", "z" + std::string(40, 'x')), V{"z"});
  EXPECT_EQ(AllMatches("(.*?)*y", std::string(100000, 'x')), V{});
  // Every match comes after a run that costs the engine dearly.
  std::string text;
  for (int i = 0; i < 2000; ++i) text += std::string(18, 'y') + "x";
  const V got = AllMatches("x|(y+y+)+z", text);
  EXPECT_LT(got.size(), 2000u);
  EXPECT_EQ(got, V(got.size(), "x"));
}

TEST(Patterns, PatternThatDoesNotCompileMatchesNothing) {
  EXPECT_TRUE(AllMatches("<a>(.*?", "<a>x</a>").empty());
}

}  // namespace
}  // namespace zorvik::text
