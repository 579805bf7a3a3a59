// The ticker list files split at "|", byte for byte.
#include "service/TickerList.h"

#include <gtest/gtest.h>

#include "text/Gbk.h"

namespace zorvik::service {
namespace {

using Items = std::vector<std::string>;

// One case: the name gtest prints, the raw bytes of a list file, and the items SplitTickerList
// must return, in order.
struct SplitCase {
  const char* name;
  std::string body;
  Items items;
};

// GBK characters whose second byte is "|" (0x7C): 億 83 7C, 東 96 7C, 縷 BF 7C.
const std::string kYi = "\x83\x7C", kDong = "\x96\x7C", kLv = "\xBF\x7C";

class SplitTickerListTest : public testing::TestWithParam<SplitCase> {};

// Whole vectors are compared, so a stray trailing empty item or a lost inner one fails as surely
// as a wrong byte.
TEST_P(SplitTickerListTest, Items) {
  EXPECT_EQ(SplitTickerList(GetParam().body), GetParam().items);
}

// An empty body gives no items; a final "|" adds none, but a leading or doubled one gives an empty
// item; nothing is trimmed; a "|" that is a GBK trail byte does not split; a zero byte ends the
// text.
INSTANTIATE_TEST_SUITE_P(
    Cases, SplitTickerListTest,
    testing::Values(SplitCase{"Empty", "", {}}, SplitCase{"OneItem", "A", {"A"}},
                    SplitCase{"ThreeItems", "A|B|C", {"A", "B", "C"}},
                    SplitCase{"SeparatorAtEndAddsNoItem", "A|B|", {"A", "B"}},
                    SplitCase{"EmptyInnerItemStays", "A||C", {"A", "", "C"}},
                    SplitCase{"SeparatorAtStartGivesEmptyFirst", "|A", {"", "A"}},
                    SplitCase{"OnlySeparator", "|", {""}},
                    SplitCase{"TwoSeparators", "||", {"", ""}},
                    SplitCase{"FinalLineBreakStays", "A|B\r\n", {"A", "B\r\n"}},
                    SplitCase{"NoTrimming",
                              " A |\xA1\xA1"
                              "B\t",
                              {" A ",
                               "\xA1\xA1"
                               "B\t"}},
                    SplitCase{"TrailBytesAreNoSeparator",
                              kYi + "|" + kDong + kLv + "|x" + kYi,
                              {kYi, kDong + kLv, "x" + kYi}},
                    SplitCase{"OnlyTrailBytes", kYi + kDong + kLv, {kYi + kDong + kLv}},
                    SplitCase{"TextEndsAtZeroByte", std::string("A|B\0|C", 6), {"A", "B"}},
                    SplitCase{"ZeroByteFirst", std::string("\0A|B", 4), {}}),
    [](const testing::TestParamInfo<SplitCase>& info) { return info.param.name; });

TEST(SplitTickerList, OneMegabyteOfTexts) {
  const std::string item = text::Gbk("文字广告位招租") + kYi;
  std::string body;
  int count = 0;
  // Stops on the first body of at least 1 << 20 bytes. Each item ends in a trail byte "|" followed
  // by a real "|", so exactly count items must return, with no empty one after the last.
  while (body.size() < (1 << 20)) {
    body += item + "|";
    ++count;
  }
  const Items items = SplitTickerList(body);
  ASSERT_EQ(static_cast<int>(items.size()), count);
  EXPECT_EQ(items.front(), item);
  EXPECT_EQ(items.back(), item);
}

}  // namespace
}  // namespace zorvik::service
