/*
 * Tests for the string helpers that take the site's pages apart and build its addresses. Positions
 * are 1-based, with -1 or 0 meaning not found. A lead byte and its trail byte are treated as one
 * character, so searches, splits, replacements and trims step over whole characters and never
 * start inside one. Table cases run as parameterised suites, each case named by its own name
 * field.
 */
#include "net/Text.h"

#include <gtest/gtest.h>

namespace zorvik::net {
namespace {

// One Find call: start is the 1-based position to search from, and expected is the 1-based match
// position, or -1.
struct FindCase {
  const char* name;
  std::string text, needle;
  int start;
  bool ignoreCase;
  int expected;
};

class FindTest : public testing::TestWithParam<FindCase> {};

TEST_P(FindTest, Position) {
  const FindCase& c = GetParam();
  EXPECT_EQ(Find(c.text, c.needle, c.start, c.ignoreCase), c.expected);
}

// A start below 1 is taken as 1, and a start past the end gives -1. An empty needle is found at
// the start position, but an empty text gives -1 even for an empty needle. ignoreCase folds
// single-byte letters only: the trail byte 0x61 is not folded to 0x41, so "TrailByteNotFolded"
// gives -1.
INSTANTIATE_TEST_SUITE_P(
    Text, FindTest,
    testing::Values(FindCase{"Plain", "abcabc", "bc", 1, false, 2},
                    FindCase{"FromStart", "abcabc", "bc", 3, false, 5},
                    FindCase{"StartBelowOneIsOne", "abc", "a", -5, false, 1},
                    FindCase{"StartBeyondEnd", "abc", "c", 4, false, -1},
                    FindCase{"EmptyText", "", "", 1, false, -1},
                    FindCase{"EmptyNeedle", "abc", "", 1, false, 1},
                    FindCase{"CaseExact", "ABC", "b", 1, false, -1},
                    FindCase{"CaseIgnored", "ABC", "b", 1, true, 2},
                    // 0xB0 0x41 is one character whose trail byte is 'A': no match may start there.
                    FindCase{"NotOnTrailByte", "\xB0\x41", "A", 1, false, -1},
                    FindCase{"AfterDoubleByte", "\xB0\x41\x41", "A", 1, false, 3},
                    FindCase{"TrailByteNotFolded", "\x81\x61", "\x81\x41", 1, true, -1},
                    FindCase{"DoubleByteNeedle", "x\xD6\xD0y", "\xD6\xD0", 1, true, 2},
                    FindCase{"PipeTrailByte", "\xB0\x7C|", "|", 1, false, 3}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(Text, SplitKeepsInnerEmptyPiecesButNotTheTrailingOne) {
  // Only a trailing empty piece is dropped: "a,b,,c," keeps the empty piece between b and c, a
  // leading separator gives a leading empty piece, and an empty text gives no pieces at all.
  EXPECT_EQ(Split("a,b,,c,", ","), (std::vector<std::string>{"a", "b", "", "c"}));
  EXPECT_EQ(Split(",a", ","), (std::vector<std::string>{"", "a"}));
  EXPECT_EQ(Split("abc", ","), (std::vector<std::string>{"abc"}));
  EXPECT_TRUE(Split("", ",").empty());
  // The '|' inside the double-byte character is its trail byte and does not split; only the lone
  // '|' after it does.
  EXPECT_EQ(Split("\xB0\x7C|x", "|"), (std::vector<std::string>{"\xB0\x7C", "x"}));
  // With the third argument true the separator is matched ignoring case, so "<BR>" and "<br>" both
  // split.
  EXPECT_EQ(Split("a<BR>b<br>c", "<br>", true), (std::vector<std::string>{"a", "b", "c"}));
}

TEST(Text, ReplaceAllStepsOverDoubleByteCharacters) {
  // The 'A' that is the trail byte of 0xB0 0x41 stays; only the separate 'A' after it is replaced.
  EXPECT_EQ(ReplaceAll("\xB0\x41"
                       "A",
                       "A", "x"),
            "\xB0\x41x");
  EXPECT_EQ(ReplaceAll("{Key}&{Key}", "{Key}", "%20"), "%20&%20");
  EXPECT_EQ(ReplaceAll("aXa", "x", "-", true), "a-a");
  // An empty search string leaves the text as it is instead of inserting the replacement between
  // characters.
  EXPECT_EQ(ReplaceAll("abc", "", "-"), "abc");
}

TEST(Text, MidRules) {
  // Mid takes a 1-based start and a length: from 2 for 3 in "abcdef" is "bcd", and a length
  // running past the end stops there, so from 5 gives "ef".
  EXPECT_EQ(Mid("abcdef", 2, 3), "bcd");
  EXPECT_EQ(Mid("abcdef", 5, 10), "ef");
  // A start of 0, a start past the end, or a length of 0 all give an empty string.
  EXPECT_EQ(Mid("abcdef", 0, 2), "");
  EXPECT_EQ(Mid("abcdef", 7, 1), "");
  EXPECT_EQ(Mid("abcdef", 1, 0), "");
}

TEST(Text, TrimRemovesOnlyBlanksAndIdeographicSpaces) {
  EXPECT_EQ(Trim("  \xA1\xA1"
                 "abc \xA1\xA1 "),
            "abc");
  // Tabs and line breaks are not blanks here and stay at both ends.
  EXPECT_EQ(Trim("\tabc\r\n"), "\tabc\r\n");
  EXPECT_EQ(Trim("\xB0\xA1\xA1\xA1"), "\xB0\xA1");  // 啊 then the ideographic space
  EXPECT_EQ(Trim(" \xA1\xA1 "), "");
  // RemoveBlanks removes spaces and ideographic spaces everywhere in the text, not only at the
  // ends.
  EXPECT_EQ(RemoveBlanks(" 1 \xA1\xA1"
                         "2 "),
            "12");
}

TEST(Text, ReadNumberTakesTheDecimalNumberAtTheStart) {
  struct {
    const char* text;
    double expected;
  } cases[] = {{"12", 12},
               {" 2.7 ", 2.7},
               {"1 0", 10},
               {"-3", -3},
               {"+4", 4},
               {"1e2x", 100},
               {"5e", 5},
               {"abc", 0},
               {"", 0},
               {"0x10", 0},
               {".5", 0.5},
               {"inf", 0},
               {"\xA1\xA1"
                "7",
                7},
               {"3abc", 3}};
  // Blanks anywhere are skipped, so "1 0" reads as 10. An exponent with digits counts ("1e2x" is
  // 100), but a bare 'e' is ignored ("5e" is 5). Reading stops at the first other character, so
  // "3abc" is 3 and "0x10" stops at the 'x'. Words such as "inf" give 0.
  for (const auto& c : cases) EXPECT_DOUBLE_EQ(ReadNumber(c.text), c.expected) << c.text;
}

struct BetweenCase {
  const char* name;
  std::string text, left, right;
  // mode chooses which markers stay in the result: 0 neither, 1 both, 2 the left one, 3 the right
  // one.
  int mode;
  bool caseSensitive;
  std::string expected;
};

class TextBetweenTest : public testing::TestWithParam<BetweenCase> {};

TEST_P(TextBetweenTest, Result) {
  const BetweenCase& c = GetParam();
  EXPECT_EQ(TextBetween(c.text, c.left, c.right, c.caseSensitive, c.mode), c.expected);
}

// A mode outside 0 to 3 acts as 0. Without a left marker, modes 0 and 2 give "", but modes 1 and 3
// still return the right marker alone, as "NoRightMode3" does when the right one is missing. In
// "RightInsideLeft", "bc" is already found inside "<abc>", so the cut is "<a", which is too short
// to hold the left marker and keeps it. Only the first left marker is used.
INSTANTIATE_TEST_SUITE_P(
    Text, TextBetweenTest,
    testing::Values(
        BetweenCase{"Mode0", "x<b>Title</b>y", "<b>", "</b>", 0, false, "Title"},
        BetweenCase{"Mode1", "x<b>Title</b>y", "<b>", "</b>", 1, false, "<b>Title</b>"},
        BetweenCase{"Mode2", "x<b>Title</b>y", "<b>", "</b>", 2, false, "<b>Title"},
        BetweenCase{"Mode3", "x<b>Title</b>y", "<b>", "</b>", 3, false, "Title</b>"},
        BetweenCase{"OtherModeIsZero", "x<b>Title</b>y", "<b>", "</b>", 7, false, "Title"},
        BetweenCase{"NoLeftMode0", "Title</b>", "<b>", "</b>", 0, false, ""},
        BetweenCase{"NoLeftMode2", "Title</b>", "<b>", "</b>", 2, false, ""},
        BetweenCase{"NoLeftMode1", "Title</b>", "<b>", "</b>", 1, false, "</b>"},
        BetweenCase{"NoRightMode3", "<b>Title", "<b>", "</b>", 3, false, "</b>"},
        BetweenCase{"IgnoresCase", "<B>Title</B>", "<b>", "</b>", 2, false, "<B>Title"},
        // The left marker is found ignoring case but removed only when it matches exactly.
        BetweenCase{"RemovalIsExact", "<B>Title</b>", "<b>", "</b>", 0, false, "<B>Title"},
        BetweenCase{"CaseSensitive", "<B>Title</b>", "<b>", "</b>", 0, true, ""},
        // The right marker is searched from the start of the left one.
        BetweenCase{"RightInsideLeft", "<abc>x</abc>", "<abc>", "bc", 0, false, "<a"},
        BetweenCase{"RightIsPrefixOfLeft", "<abc>x", "<abc>", "<a", 0, false, ""},
        BetweenCase{"FirstLeftDecides", "<b>1</b><b>2</b>", "<b>", "</b>", 0, false, "1"},
        BetweenCase{"GbkMarkers", "\xB5\xB1\xC7\xB0 5 / 9", "\xB5\xB1\xC7\xB0", "/", 0, false,
                    " 5 "}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(Text, TextAfterLastBetween) {
  // The last left marker that has a right marker after it decides the result.
  EXPECT_EQ(TextAfterLastBetween("a[1]b[2]c", "[", "]"), "2");
  EXPECT_EQ(TextAfterLastBetween("a[1]b[", "[", "]"), "1");  // a lone "[" at the end is absent
  EXPECT_EQ(TextAfterLastBetween("abc", "[", "]"), "");
  // When the last left marker has text but no right marker after it, the rest of the text is
  // returned. Only a marker at the very end counts as absent.
  EXPECT_EQ(TextAfterLastBetween("[1][abc", "[", "]"), "abc");
  EXPECT_EQ(TextAfterLastBetween("[1][]", "[", "]"), "");
  EXPECT_EQ(TextAfterLastBetween("SearchKey=a\">x SearchKey=b\">y", "SearchKey=", "\">"), "b");
}

TEST(Text, LinesSplitOnlyAtCarriageReturnLineFeed) {
  const std::string text = "one\r\n\r\nThree\nstill three\r\n";
  EXPECT_EQ(FindLineContaining(text, "three"), 3);
  EXPECT_EQ(FindLineContaining(text, "STILL"), 3);
  EXPECT_EQ(FindLineContaining(text, "STILL", true), 0);
  EXPECT_EQ(FindLineContaining(text, "absent"), 0);
  EXPECT_EQ(LineAt(text, 1), "one");
  EXPECT_EQ(LineAt(text, 2), "");
  EXPECT_EQ(LineAt(text, 3), "Three\nstill three");
  EXPECT_EQ(LineAt(text, 4), "");
  EXPECT_EQ(LineAt(text, 0), "");
}

TEST(Text, UrlEncode) {
  EXPECT_EQ(UrlEncode("a b"), "a%20b");
  EXPECT_EQ(UrlEncode("\xD6\xD0"), "%D6%D0");
  // Every byte that is not a letter or digit is escaped with upper-case hex, including '-', '_'
  // and '.', which many encoders leave alone.
  EXPECT_EQ(UrlEncode("Az09-_.&="), "Az09%2D%5F%2E%26%3D");
  EXPECT_EQ(UrlEncode(""), "");
}

// Each case checks the lower-cased host, the host with the port as written, and the numeric port:
// 80 when there is none, and 0 when the port is not a number. It also checks the path: '/' when
// there is none, with the query and fragment kept.
struct UrlCase {
  const char* name;
  std::string url, host, hostWithPort;
  int port;
  std::string path;
};

class UrlTest : public testing::TestWithParam<UrlCase> {};

TEST_P(UrlTest, Parts) {
  const UrlCase& c = GetParam();
  EXPECT_EQ(UrlHost(c.url), c.host);
  EXPECT_EQ(UrlHost(c.url, true), c.hostWithPort);
  EXPECT_EQ(UrlPort(c.url), c.port);
  EXPECT_EQ(UrlPath(c.url), c.path);
}

INSTANTIATE_TEST_SUITE_P(
    Text, UrlTest,
    testing::Values(
        UrlCase{"MixedCaseHostPortQuery", "http://WWW.Velto.COM:8080/Book/x.aspx?a=1&b=Q",
                "www.velto.com", "www.velto.com:8080", 8080, "/Book/x.aspx?a=1&b=Q"},
        UrlCase{"NoPath", "http://host.example", "host.example", "host.example", 80, "/"},
        UrlCase{"NoScheme", "host.example/abc/d", "host.example", "host.example", 80, "/abc/d"},
        UrlCase{"PortNoNumber", "http://h:abc/x", "h", "h:abc", 0, "/x"},
        UrlCase{"Fragment", "http://h/p#frag", "h", "h", 80, "/p#frag"},
        // A host that also occurs inside "http://" is still looked for after it.
        UrlCase{"HostInsideScheme", "http://tp:81/x", "tp", "tp:81", 81, "/x"}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace zorvik::net
