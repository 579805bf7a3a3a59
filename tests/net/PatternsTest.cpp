/*
 * Tests for AllMatches. Its results are checked against a plain Boost regex search in Perl mode
 * where '.' also matches line breaks. The inputs are realistic catalogue and chapter pages from
 * the fixtures, small hand-made texts, and random texts built from pieces. A linear matcher is
 * compared with the backtracking engine of the same Pattern class. Further cases cover double-byte
 * literals inside a pattern, patterns with no fixed opening, a megabyte of rows that never close,
 * and a pattern that does not compile.
 */
#include "net/Patterns.h"

#include <gtest/gtest.h>

#include <boost/regex.hpp>

#include "net/PageFixtures.h"

namespace zorvik::net {
namespace {

// The plain whole-text search: every match from the start, each continuing where the last ended.
std::vector<std::string> PlainSearch(const std::string& pattern, const std::string& text) {
  // mod_s lets '.' cross "\r\n", as AllMatches must for rows broken over lines, and perl syntax
  // gives the lazy "(.*?)" groups.
  boost::regex re(pattern, boost::regex::perl | boost::regex::mod_s);
  std::vector<std::string> out;
  // sregex_iterator starts each search where the previous match ended, so the reference never
  // returns overlapping matches.
  for (boost::sregex_iterator it(text.begin(), text.end(), re), end; it != end; ++it) {
    out.push_back(it->str());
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
    // The row count is checked as well as the comparison with the reference, so a matcher and a
    // reference that both found nothing still fail.
    EXPECT_EQ(got.size(), c.rows);
    EXPECT_EQ(got, PlainSearch(c.pattern, c.page));
  }
}

TEST(Patterns, DotMatchesLineBreaksAndMatchesDoNotOverlap) {
  EXPECT_EQ(AllMatches("<a>(.*?)</a>", "<a>1\r\n2</a><a>3</a>"),
            (std::vector<std::string>{"<a>1\r\n2</a>", "<a>3</a>"}));
  // "aaaaa" gives two matches, not four: each search resumes after the last match, and the fifth
  // 'a' is left over.
  EXPECT_EQ(AllMatches("aa", "aaaaa"), (std::vector<std::string>{"aa", "aa"}));
  EXPECT_TRUE(AllMatches("<A>(.*?)</A>", "<a>x</a>").empty());  // case-sensitive
}

TEST(Patterns, DoubleByteTextInThePatternIsLiteral) {
  // 0xB0 0x5C and 0xB0 0x7C carry '\' and '|' as trail bytes.
  const std::string pattern = "<b>\xB0\x5C\xB0\x7C(.*?)</b>";
  const std::string text = "<b>\xB0\x5C\xB0\x7Cx</b><b>\xB0\x5C\xB0\x7Cy</b>";
  // Two matches are found only if the trail bytes are matched as plain bytes and not read as an
  // escape and an alternation.
  EXPECT_EQ(AllMatches(pattern, text).size(), 2u);
  EXPECT_EQ(AllMatches("\xB5\xDA(.*?)\xD5\xC2",
                       "\xB5\xDA"
                       "12\xD5\xC2")
                .size(),
            1u);
}

TEST(Patterns, PatternsWithoutFixedOpeningStillWork) {
  // Neither pattern begins with a literal, one opening with an alternation and the other with '.',
  // so these cover matching with no fixed opening to look for.
  EXPECT_EQ(AllMatches("(a|b)c", "acxbc"), (std::vector<std::string>{"ac", "bc"}));
  EXPECT_EQ(AllMatches(".x", "axbx"), (std::vector<std::string>{"ax", "bx"}));
}

TEST(Patterns, BrokenPageGivesTheRowsThatCloseWithoutGivingUp) {
  // A megabyte of rows that never close, then three good rows.
  std::string page = test::BrokenCatalogPage(1 << 20);
  for (int i = 0; i < 3; ++i) page += test::CatalogRow(900 + i);
  std::vector<std::string> got = AllMatches(test::kCatalogRowPattern, page);
  ASSERT_EQ(got.size(), 3u);
  // Only a prefix is compared because the pattern ends at "</font></li>", while CatalogRow adds a
  // "\r\n" that no match includes.
  EXPECT_EQ(got[0], test::CatalogRow(900).substr(0, got[0].size()));
}

TEST(Patterns, EmptyTextAndInvalidPage) {
  EXPECT_TRUE(AllMatches(test::kCatalogRowPattern, "").empty());
  EXPECT_TRUE(AllMatches(test::kCatalogRowPattern, "<html>nothing</html>").empty());
}

}  // namespace
}  // namespace zorvik::net

namespace zorvik::net {
namespace {

// The linear matcher must end on the same matches as the backtracking engine, on any text.
TEST(Patterns, LinearMatcherAgreesWithTheEngine) {
  const char* patterns[] = {
      "<a>(.*?)</a>",    "<a>(.*?)(.*?)</a>x", "<ul a.b>(.*?)</ul>\r\n", "<a>(.*?)",
      "ab(.*?)b(.*?)ba", "<\\(>(.*?)\\)",      test::kChapterRowPattern};
  const char* pieces[] = {"<a>",          "</a>",      "x",        "a",    "b",   "ba",
                          "<ul a.b>",     "<ul aXb>",  "</ul>",    "\r\n", "<(>", ")",
                          "<dd><a href=", "</a></dd>", "\xB0\x7C", "y"};
  unsigned seed = 12345;
  // A linear congruential generator with a fixed seed makes the same texts on every run, so a
  // failure can be repeated. The shift drops the weak low bits.
  auto rand = [&] { return (seed = seed * 1103515245u + 12345u) >> 16; };
  for (const char* p : patterns) {
    // The default construction is the matcher under test; Engine::Backtracking is the reference it
    // must agree with.
    Pattern fast(p), engine(p, Pattern::Engine::Backtracking);
    for (int round = 0; round < 3000; ++round) {
      std::string text;
      // Each text has 0 to 13 pieces. The pieces are the patterns' own markers and neighbours such
      // as "<ul aXb>", which the '.' in "<ul a.b>" accepts, so partial and competing matches are
      // common.
      for (unsigned n = rand() % 14; n > 0; --n) text += pieces[rand() % std::size(pieces)];
      ASSERT_EQ(fast.AllMatches(text), engine.AllMatches(text)) << p << " on " << text;
    }
  }
}

TEST(Patterns, PatternThatDoesNotCompileMatchesNothing) {
  // "<a>(.*?" leaves a group open, and AllMatches returns an empty list instead of throwing, which
  // would fail the test.
  EXPECT_TRUE(AllMatches("<a>(.*?", "<a>x</a>").empty());
}

}  // namespace
}  // namespace zorvik::net
