#include "text/Gbk.h"

#include <gtest/gtest.h>

#include <string>

namespace zorvik::text {
namespace {

// Each unconvertible piece of the input is one replacement, and the text after it is kept.
TEST(Gbk, Utf8ToGbkReplacesEachBadPieceOnceAndGoesOn) {
  const struct {
    const char* name;
    std::string utf8, gbk;
  } cases[] = {
      {"Plain", "ab", "ab"},
      {"Chinese", "\xE4\xB8\xAD\xE6\x96\x87", "\xD6\xD0\xCE\xC4"},  // 中文
      {"InvalidByteFirst",
       "\xFF"
       "abc",
       "?abc"},
      {"ContinuationAlone",
       "a\x80"
       "b",
       "a?b"},
      {"TwoInvalidBytes",
       "\xFE\xFF"
       "c",
       "??c"},
      {"CutShortThenText",
       "\xE4\xB8"
       "x",
       "?x"},
      {"CutShortAtTheEnd", "a\xE4\xB8", "a?"},
      {"CutShortByACharacter", "\xE4\xB8\xE4\xB8\xAD", "?\xD6\xD0"},
      {"CharacterGbkLacks",
       "\xF0\x9F\x98\x80"
       "z",
       "?z"},  // U+1F600
      {"OverlongForm",
       "\xC0\xAF"
       "d",
       "??d"},
      {"Surrogate",
       "\xED\xA0\x80"
       "e",
       "???e"},
      {"AboveTheLastCodePoint", "\xF4\x90\x80\x80", "????"},
  };
  for (const auto& c : cases) EXPECT_EQ(Utf8ToGbk(c.utf8), c.gbk) << c.name;
}

TEST(Gbk, GbkToUtf8ReplacesEachByteThatIsNoCharacter) {
  EXPECT_EQ(GbkToUtf8("\xD6\xD0\xCE\xC4"), "\xE4\xB8\xAD\xE6\x96\x87");
  EXPECT_EQ(GbkToUtf8("\xFF"
                      "a"),
            "\xEF\xBF\xBD"
            "a");
  EXPECT_EQ(GbkToUtf8("\x81\x20"
                      "b"),
            "\xEF\xBF\xBD b");
}

// A long text of bad bytes costs one pass: every byte is one replacement.
TEST(Gbk, ManyBadBytes) {
  EXPECT_EQ(Utf8ToGbk(std::string(1 << 18, '\xFF')), std::string(1 << 18, '?'));
  EXPECT_EQ(GbkToUtf8(std::string(1 << 16, '\xFF')).size(), 3u << 16);
}

}  // namespace
}  // namespace zorvik::text
