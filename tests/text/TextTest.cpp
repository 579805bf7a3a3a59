/*
 * Tests the text routines, which treat a byte string as single bytes mixed with two-byte
 * characters: a byte of 0x80 or more starts a pair, and the byte after it belongs to that pair.
 * Table-driven suites check that Find returns 1-based positions, with -1 for no match, and check
 * the marker extractions TextBetween and TextBetweenView. Single tests cover Split, ReplaceAll,
 * Mid, Trim, ReadNumber, the line lookups, URL encoding and URL parts. A long-text test checks
 * that many matches cost one pass. A seeded random test compares the searches with the slow
 * reference walk in the plain namespace.
 */
#include "text/Text.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <iterator>

namespace zorvik::text {
namespace {

// One row of the Find table: start is the 1-based byte to search from, and expected is the 1-based
// position of the match, or -1 when there is none.
struct FindCase {
  const char* name;
  std::string text, needle;
  int start;
  bool ignoreCase;
  int expected;
};

// Each FindCase becomes its own test, named by the lambda at the end of the instantiation.
class FindTest : public testing::TestWithParam<FindCase> {};

TEST_P(FindTest, Position) {
  const FindCase& c = GetParam();
  EXPECT_EQ(Find(c.text, c.needle, c.start, c.ignoreCase), c.expected);
}

// A start below 1 acts as 1, and a start past the end gives -1. An empty needle matches at the
// start, but an empty text matches nothing, not even an empty needle. Folding touches only single
// bytes, never a trail byte (TrailByteNotFolded). In PipeTrailByte the '|' inside the pair is
// skipped, so the match is the standalone '|' at 3.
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

// Each separator ends a piece, so "a,b,,c," gives four pieces: the empty piece between the commas
// stays, but nothing follows the last comma, so no fifth piece is made. The third argument makes
// the separator match regardless of case.
TEST(Text, SplitKeepsInnerEmptyPiecesButNotTheTrailingOne) {
  EXPECT_EQ(Split("a,b,,c,", ","), (std::vector<std::string>{"a", "b", "", "c"}));
  EXPECT_EQ(Split(",a", ","), (std::vector<std::string>{"", "a"}));
  EXPECT_EQ(Split("abc", ","), (std::vector<std::string>{"abc"}));
  EXPECT_TRUE(Split("", ",").empty());
  // The '|' that is the trail byte of a pair does not split; only the standalone one does.
  EXPECT_EQ(Split("\xB0\x7C|x", "|"), (std::vector<std::string>{"\xB0\x7C", "x"}));
  EXPECT_EQ(Split("a<BR>b<br>c", "<br>", true), (std::vector<std::string>{"a", "b", "c"}));
}

// In the first case the first 'A' is the trail byte of a pair and stays, so only the standalone
// 'A' after it is replaced.
TEST(Text, ReplaceAllStepsOverDoubleByteCharacters) {
  EXPECT_EQ(ReplaceAll("\xB0\x41"
                       "A",
                       "A", "x"),
            "\xB0\x41x");
  EXPECT_EQ(ReplaceAll("{Key}&{Key}", "{Key}", "%20"), "%20&%20");
  // The fourth argument ignores case, so "x" replaces the 'X'. An empty needle leaves the text as
  // it is.
  EXPECT_EQ(ReplaceAll("aXa", "x", "-", true), "a-a");
  EXPECT_EQ(ReplaceAll("abc", "", "-"), "abc");
}

// Mid takes a 1-based start and a byte count: start 2 with count 3 on "abcdef" gives bytes 2 to 4,
// "bcd". A count past the end is cut at the end ("ef"). A start of 0, a start past the end, or a
// count of 0 gives "".
TEST(Text, MidRules) {
  EXPECT_EQ(Mid("abcdef", 2, 3), "bcd");
  EXPECT_EQ(Mid("abcdef", 5, 10), "ef");
  EXPECT_EQ(Mid("abcdef", 0, 2), "");
  EXPECT_EQ(Mid("abcdef", 7, 1), "");
  EXPECT_EQ(Mid("abcdef", 1, 0), "");
}

// Trim steps by characters and strips ASCII spaces and ideographic spaces from both ends only.
// Tabs, CR and LF are not blanks.
TEST(Text, TrimRemovesOnlyBlanksAndIdeographicSpaces) {
  EXPECT_EQ(Trim("  \xA1\xA1"
                 "abc \xA1\xA1 "),
            "abc");
  EXPECT_EQ(Trim("\tabc\r\n"), "\tabc\r\n");
  EXPECT_EQ(Trim("\xB0\xA1\xA1\xA1"), "\xB0\xA1");  // 啊 then the ideographic space
  // A blank's bytes that belong to a double-byte character are no blank.
  EXPECT_EQ(Trim("\xB0 "), "\xB0 ");
  // The pairs here are B0 B0, then B0 with the space, so the space is a trail byte and stays. With
  // only two B0 bytes the space stands alone and is trimmed.
  EXPECT_EQ(Trim("\xB0\xB0\xB0 "), "\xB0\xB0\xB0 ");
  EXPECT_EQ(Trim("\xB0\xB0 "), "\xB0\xB0");
  // After 'a' comes the pair B0 A1, then a lone A1 at the end, so no ideographic space ends this
  // text.
  EXPECT_EQ(Trim("a\xB0\xA1\xA1"), "a\xB0\xA1\xA1");
  EXPECT_EQ(Trim(" \xA1\xA1 "), "");
  // RemoveBlanks removes blanks everywhere, inner ones included, and steps over the ideographic
  // space as well.
  EXPECT_EQ(RemoveBlanks(" 1 \xA1\xA1"
                         "2 "),
            "12");
}

// ReadNumber skips leading blanks, the ideographic space included, ignores blanks between digits
// ("1 0" is 10) and reads an optional sign, fraction and exponent. An exponent without digits
// stops the number ("5e" is 5). A text that does not start with a decimal number, such as "abc",
// "inf" or the "x" after "0x", contributes 0.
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
  // The text is streamed into the failure message so that a failing row names itself.
  for (const auto& c : cases) EXPECT_DOUBLE_EQ(ReadNumber(c.text), c.expected) << c.text;
}

// mode chooses which markers stay in the result: 0 keeps neither, 1 keeps both, 2 keeps the left
// one and 3 keeps the right one. Any other value acts as 0, as OtherModeIsZero shows.
struct BetweenCase {
  const char* name;
  std::string text, left, right;
  int mode;
  bool caseSensitive;
  std::string expected;
};

class TextBetweenTest : public testing::TestWithParam<BetweenCase> {};

// Both forms must give the same text for every row. scratch is passed to the view form and stays
// alive while its result is compared.
TEST_P(TextBetweenTest, Result) {
  const BetweenCase& c = GetParam();
  EXPECT_EQ(TextBetween(c.text, c.left, c.right, c.caseSensitive, c.mode), c.expected);
  std::string scratch;
  EXPECT_EQ(TextBetweenView(c.text, c.left, c.right, scratch, c.caseSensitive, c.mode), c.expected);
}

// The view form copies nothing where the result is a part of the text.
TEST(Text, TextBetweenViewIsAPartOfTheTextWhereItCanBe) {
  const std::string text = "x<b>Title</b>y";
  // True when the view lies wholly inside text's buffer, that is, when nothing was copied.
  auto inside = [&](std::string_view v) {
    return v.data() >= text.data() && v.data() + v.size() <= text.data() + text.size();
  };
  std::string scratch;
  for (int mode : {0, 1, 2, 3}) {
    EXPECT_TRUE(inside(TextBetweenView(text, "<b>", "</b>", scratch, false, mode))) << mode;
  }
  // The right marker is given in a different case than the text holds, so mode 1 appends the
  // marker as passed ("</B>"). The result therefore is not a slice of the text.
  EXPECT_EQ(TextBetweenView(text, "<b>", "</B>", scratch, false, 1), "<b>Title</B>");
  EXPECT_FALSE(inside(TextBetweenView(text, "<b>", "</B>", scratch, false, 1)));
  EXPECT_TRUE(inside(TextAfterLastBetweenView(text, "<", ">")));
  EXPECT_TRUE(inside(LineContaining(text, "title")));
  EXPECT_TRUE(inside(TrimView(text)));
}

// The results match this reading: take the text from the left marker's start up to the right
// marker, searched from that same start, then strip the left marker only if it matches exactly. In
// RightInsideLeft, "bc" lies inside "<abc>", so the slice is "<a"; it does not start with "<abc>",
// so it stays "<a". Modes 1 and 3 add the right marker even when a marker is missing (NoLeftMode1,
// NoRightMode3).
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

// This takes the text after the last left marker up to the first right marker after it. A left
// marker at the very end counts as absent, so the "[" before it is used. A missing right marker
// yields everything after the left one ("abc"). No left marker yields "".
TEST(Text, TextAfterLastBetween) {
  EXPECT_EQ(TextAfterLastBetween("a[1]b[2]c", "[", "]"), "2");
  EXPECT_EQ(TextAfterLastBetween("a[1]b[", "[", "]"), "1");  // a lone "[" at the end is absent
  EXPECT_EQ(TextAfterLastBetween("abc", "[", "]"), "");
  EXPECT_EQ(TextAfterLastBetween("[1][abc", "[", "]"), "abc");
  EXPECT_EQ(TextAfterLastBetween("[1][]", "[", "]"), "");
  // The markers can be several bytes long; the last "SearchKey=" decides, giving "b".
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
  EXPECT_EQ(LineContaining(text, "STILL"), "Three\nstill three");
  EXPECT_EQ(LineContaining(text, "STILL", true), "");
  EXPECT_EQ(LineContaining(text, ""), "one");
}

// A megabyte with a separator every eight bytes, in ASCII and with double-byte characters
// whose trail byte is the separator: one walk over the text, however many matches. Unbounded,
// each of these takes a minute or more: the test's time limit guards them, and
// zorvik_text_bench times the same routines on a mebibyte.
TEST(Text, LongTextsWithManyMatchesCostOneWalk) {
  // Each unit is 8 bytes, and 1 << 17 copies of it make 1048576 bytes. In the second unit, the ','
  // after B0 is a trail byte, so only its final ',' is a separator.
  struct {
    const char* name;
    std::string unit;  // 8 bytes; its "," at the end is a separator
  } texts[] = {{"Ascii", "abcdefg,"}, {"Gbk", "\xD6\xD0\xCE\xC4\xB0,a,"}};
  for (const auto& t : texts) {
    std::string text;
    for (int i = 0; i < (1 << 17); ++i) text += t.unit;
    // Each expected piece is the unit without its final separator.
    const std::string piece = t.unit.substr(0, 7);
    const std::vector<std::string> pieces = Split(text, ",");
    // Every unit ends in a separator, and no trailing piece follows the last one, so there is
    // exactly one piece per unit.
    ASSERT_EQ(pieces.size(), 1u << 17) << t.name;
    EXPECT_EQ(pieces.front(), piece) << t.name;
    EXPECT_EQ(pieces.back(), piece) << t.name;
    // The ASCII unit ends in "g,", which never matches "A," even ignoring case, so the whole text
    // stays one piece. The second unit ends in "a,", which matches once per unit.
    EXPECT_EQ(Split(text, "A,", true).size(), t.name == std::string("Ascii") ? 1u : 1u << 17);
    const std::string replaced = ReplaceAll(text, ",", "<br>");
    // Each of the 1 << 17 separators grows by three bytes, from ',' to "<br>". The trail-byte
    // comma is not replaced.
    EXPECT_EQ(replaced.size(), text.size() + 3 * (1u << 17)) << t.name;
    EXPECT_EQ(replaced.substr(0, 11), piece + "<br>") << t.name;
    // After the last ',' come "[x" and then the first "]", so the result is "[x".
    EXPECT_EQ(TextAfterLastBetween(text + "[x]", ",", "]"), "[x") << t.name;
    int found = 0;
    // Searching again from at + 1 after each match counts every separator once and skips the
    // trail-byte commas.
    for (int at = Find(text, ","); at != -1; at = Find(text, ",", at + 1)) ++found;
    EXPECT_EQ(found, 1 << 17) << t.name;
    std::string lines = ReplaceAll(text, ",", "\r\n");
    // Every separator became CR LF, so "last" sits on line (1 << 17) + 1 and is found ignoring
    // case.
    EXPECT_EQ(FindLineContaining(lines + "last", "LAST"), (1 << 17) + 1) << t.name;
    EXPECT_EQ(LineAt(lines, 1 << 17), piece) << t.name;
  }
}

// The searches decide locally whether a candidate starts a character, look at a text sixteen
// places at a time with shorter stretches at its ends, and look for a last marker from the end.
// Against a plain walk from the start, over texts of every length up to a few blocks, made of
// pieces whose trail bytes are the markers' bytes.
namespace plain {

// A byte of 0x80 or more starts a pair only if another byte follows it. A lone such byte at the
// end is a character of its own.
bool IsLead(std::string_view t, size_t i) {
  return static_cast<unsigned char>(t[i]) >= 0x80 && i + 1 < t.size();
}

// Compares the needle with the text at byte i, one character at a time. A pair in the needle must
// match both bytes exactly; single bytes fold A to Z when ignoreCase is set. The size check first
// keeps the substr calls inside t.
bool MatchAt(std::string_view t, size_t i, std::string_view n, bool ignoreCase) {
  if (t.size() - i < n.size()) return false;
  auto fold = [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c + 32) : c; };
  for (size_t j = 0; j < n.size(); ++j) {
    const bool pair = IsLead(n, j);
    if (pair         ? t.substr(i + j, 2) != n.substr(j, 2)
        : ignoreCase ? fold(t[i + j]) != fold(n[j])
                     : t[i + j] != n[j]) {
      return false;
    }
    // Skips the needle's trail byte, which was already compared together with its lead byte.
    j += pair;
  }
  return true;
}

// Walks the text from its first byte by whole characters, so a match can start only on a character
// boundary. It returns the first boundary at or after start, 1-based.
int Find(std::string_view t, std::string_view n, int start, bool ignoreCase) {
  // This check comes before the empty-needle check, so an empty needle in an empty text gives -1,
  // not 1.
  if (t.empty()) return -1;
  start = std::max(start, 1);
  if (static_cast<size_t>(start) > t.size()) return -1;
  if (n.empty()) return start;
  for (size_t i = 0; i < t.size(); i += IsLead(t, i) ? 2 : 1) {
    if (i + 1 >= static_cast<size_t>(start) && MatchAt(t, i, n, ignoreCase)) {
      return static_cast<int>(i + 1);
    }
  }
  return -1;
}

std::vector<std::string> Split(std::string_view t, std::string_view sep) {
  std::vector<std::string> pieces;
  size_t from = 0;
  // The next search starts just past the separator, so matches never overlap.
  for (int at = Find(t, sep, 1, false); at != -1;
       at = Find(t, sep, at + static_cast<int>(sep.size()), false)) {
    pieces.emplace_back(t.substr(from, static_cast<size_t>(at - 1) - from));
    from = static_cast<size_t>(at - 1) + sep.size();
  }
  // A last piece is added only when bytes follow the last separator, which is how a trailing empty
  // piece is dropped.
  if (from < t.size()) pieces.emplace_back(t.substr(from));
  return pieces;
}

// Splitting on left leaves fewer than two pieces when no left marker has text after it. The first
// piece of the last one, split on right, is the answer; an empty last piece gives "".
std::string AfterLastBetween(std::string_view t, std::string_view left, std::string_view right) {
  const std::vector<std::string> pieces = Split(t, left);
  if (pieces.size() < 2) return "";
  const std::vector<std::string> last = Split(pieces.back(), right);
  return last.empty() ? "" : last.front();
}

// Returns the first CR LF line that holds the needle, or "" when none does.
std::string Line(std::string_view t, std::string_view n, bool ignoreCase) {
  for (const std::string& line : Split(t, "\r\n")) {
    if (Find(line, n, 1, ignoreCase) != -1) return line;
  }
  return "";
}

// Steps by characters, so a blank, or the A1 A1 pair, whose bytes belong to another pair is never
// taken for a blank. begin and end mark the first kept byte and the byte just past the last one.
std::string Trim(std::string_view t) {
  size_t begin = std::string_view::npos, end = 0;
  for (size_t i = 0; i < t.size();) {
    const size_t n = IsLead(t, i) ? 2 : 1;
    if (t[i] != ' ' && t.substr(i, n) != "\xA1\xA1") {
      if (begin == std::string_view::npos) begin = i;
      end = i + n;
    }
    i += n;
  }
  return begin == std::string_view::npos ? "" : std::string(t.substr(begin, end - begin));
}

}  // namespace plain

TEST(Text, SearchesAgreeWithAPlainWalk) {
  // Pieces: markup, letters in either case, blanks, line breaks and double-byte characters
  // whose trail byte is '<', '/', 'l', ' ' or the first byte of an ideographic space.
  const std::string pieces[] = {"<",     "/",        "li",       "LI",       ">",     " ",
                                "\r\n",  "a",        "x",        "\xB0<",    "\xB0/", "\xB0l",
                                "\xB0 ", "\xA1\xA1", "\xD5\xC2", "\xB0\xA1", "</li>", "<li class="};
  const std::string needles[] = {"</li>",    "<li",      "li>",        "l",     "</LI>",
                                 "\xD5\xC2", "\xA1\xA1", "<li class=", "/\xB0", "li\xD5\xC2</li>"};
  // A fixed seed makes every run build the same 400 texts, so any failure repeats.
  std::uint32_t seed = 12345;
  // The low bits of this linear congruential generator repeat with short periods, so they are
  // shifted away.
  auto next = [&] { return seed = seed * 1103515245u + 12345u, seed >> 8; };
  for (int round = 0; round < 400; ++round) {
    std::string text;
    // Texts run up to 329 bytes, and the last piece may push one a few bytes past length.
    const size_t length = next() % 330;
    while (text.size() < length) text += pieces[next() % std::size(pieces)];
    // Every seventh text ends in a lone lead byte, which counts as a character of its own.
    if (round % 7 == 0) text += "\xB0";  // a lead byte alone at the end
    for (const std::string& n : needles) {
      for (bool ignoreCase : {false, true}) {
        // Starts 33 and 65 are 1-based, so in 0-based terms they fall on multiples of sixteen. The
        // middle of the text varies from round to round.
        for (int start : {1, 2, 33, 65, static_cast<int>(text.size() / 2)}) {
          ASSERT_EQ(Find(text, n, start, ignoreCase), plain::Find(text, n, start, ignoreCase))
              << n << " " << start << " in " << text;
        }
        // LineContaining's flag means case-sensitive, so it is passed as the negation of the
        // reference's ignoreCase.
        ASSERT_EQ(LineContaining(text, n, !ignoreCase), plain::Line(text, n, ignoreCase))
            << n << " in " << text;
      }
      ASSERT_EQ(TextAfterLastBetween(text, n, ">"), plain::AfterLastBetween(text, n, ">"))
          << n << " in " << text;
      // The view form is compared against the same reference, with a different right marker.
      ASSERT_EQ(TextAfterLastBetweenView(text, n, "</li>"),
                plain::AfterLastBetween(text, n, "</li>"))
          << n << " in " << text;
      ASSERT_EQ(Split(text, n), plain::Split(text, n)) << n << " in " << text;
    }
    ASSERT_EQ(Trim(text), plain::Trim(text)) << text;
  }
}

// Every byte except ASCII letters and digits becomes %XX in upper-case hex. That includes '-', '_'
// and '.', and each byte of a pair is encoded on its own.
TEST(Text, UrlEncode) {
  EXPECT_EQ(UrlEncode("a b"), "a%20b");
  EXPECT_EQ(UrlEncode("\xD6\xD0"), "%D6%D0");
  EXPECT_EQ(UrlEncode("Az09-_.&="), "Az09%2D%5F%2E%26%3D");
  EXPECT_EQ(UrlEncode(""), "");
}

// port is the value UrlPort must return. host and hostWithPort are UrlHost's results without and
// with the port.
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

// The host is lower-cased, and its port part is kept only when asked for. A URL without a port
// gives 80. A port part that is not a number from 0 to 65535 gives 0, and a fraction is cut
// (8080.9 gives 8080). A missing path gives "/", and a fragment stays in the path.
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
        UrlCase{"HostInsideScheme", "http://tp:81/x", "tp", "tp:81", 81, "/x"},
        // A number no port can have is no port.
        UrlCase{"PortHighest", "http://h:65535/x", "h", "h:65535", 65535, "/x"},
        UrlCase{"PortTruncated", "http://h:8080.9/x", "h", "h:8080.9", 8080, "/x"},
        UrlCase{"PortTooLarge", "http://h:65536/x", "h", "h:65536", 0, "/x"},
        UrlCase{"PortBeyondInt", "http://h:99999999999/x", "h", "h:99999999999", 0, "/x"},
        UrlCase{"PortNegative", "http://h:-8080/x", "h", "h:-8080", 0, "/x"},
        UrlCase{"PortBeyondDouble", "http://h:1e400/x", "h", "h:1e400", 0, "/x"},
        UrlCase{"PortOfManyDigits", "http://h:" + std::string(400, '9'), "h",
                "h:" + std::string(400, '9'), 0, "/"}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace zorvik::text
