/*
 * Checks DecidePaging, which takes a paging action, the number of rows on screen, the page shown,
 * the site's last page as printed and the typed page, and returns an optional new page, a GBK
 * message and whether to clear the page box. Each Case row runs through the parameterised Decision
 * test, which also works out from the row alone whether the box should be cleared. A separate Go
 * test covers typed pages that are out of range and the message that repeats the last page exactly
 * as printed.
 */
#include "catalog/Paging.h"

#include <gtest/gtest.h>

#include <limits>

#include "text/Gbk.h"

namespace zorvik::catalog {
namespace {

// One table entry. rows is the list rows on screen, and 0 stands for nothing searched or listed.
// last and typed are raw strings as the site prints them and the user types them. page is the
// expected move, or nullopt when the move is refused.
struct Case {
  const char* name;
  PageAction action;
  int rows;
  int current;
  std::string last;
  std::string typed;
  std::optional<int> page;
  const char* message;  // UTF-8; "" when it moves
};

class PagingTest : public testing::TestWithParam<Case> {};

// The page box should be cleared only by a refused Go while rows are on screen, so each entry also
// checks that every other outcome leaves the box alone.
TEST_P(PagingTest, Decision) {
  const Case& c = GetParam();
  PagingDecision d = DecidePaging(c.action, c.rows, c.current, c.last, c.typed);
  EXPECT_EQ(d.newPage, c.page);
  // Decisions carry GBK text, so the UTF-8 table text is converted first; for a move, the message
  // must equal the converted empty text.
  EXPECT_EQ(d.message, text::Utf8ToGbk(c.message));
  EXPECT_EQ(d.clearPageBox, c.action == PageAction::Go && !c.page && c.rows > 0);
}

// The int limits. Entries at them check that Next counted from the current page never goes past
// kHighest, and that a last page printed beyond int range is taken as kHighest.
constexpr int kHighest = std::numeric_limits<int>::max();
constexpr int kLowest = std::numeric_limits<int>::min();
const char* kFirst = "已经是首页了!";
const char* kLast = "已经是尾页了!";
// With no rows, First and Last answer kEmptyA, while Previous, Next and Go answer kEmptyB, as the
// Empty entries list.
const char* kEmptyA = "现在不能输入,请搜索书籍后再选择跳转的页数";
const char* kEmptyB = "现在不能对页数进行操作,请搜索书籍后重试!";

// Instance names come from Case::name, so a failure reads e.g.
// Catalog/PagingTest.Decision/GoTruncates. Worked entries: LastTruncates reads "7.9" as page 7,
// GoBlanksRemoved turns " 1 2 " into page 12, and NextOnLast reads the last page " 9 " around its
// blanks.
INSTANTIATE_TEST_SUITE_P(
    Catalog, PagingTest,
    testing::Values(
        Case{"EmptyFirst", PageAction::First, 0, 2, "9", "", {}, kEmptyA},
        Case{"EmptyLast", PageAction::Last, 0, 2, "9", "", {}, kEmptyA},
        Case{"EmptyPrevious", PageAction::Previous, 0, 2, "9", "", {}, kEmptyB},
        Case{"EmptyNext", PageAction::Next, 0, 2, "9", "", {}, kEmptyB},
        Case{"EmptyGo", PageAction::Go, 0, 2, "9", "3", {}, kEmptyB},
        Case{"FirstMoves", PageAction::First, 5, 3, "9", "", 1, ""},
        Case{"FirstOnFirst", PageAction::First, 5, 1, "9", "", {}, kFirst},
        Case{"PreviousMoves", PageAction::Previous, 5, 3, "9", "", 2, ""},
        Case{"PreviousOnFirst", PageAction::Previous, 5, 1, "9", "", {}, kFirst},
        Case{"NextMoves", PageAction::Next, 5, 3, "9", "", 4, ""},
        Case{"NextOnLast", PageAction::Next, 5, 9, " 9 ", "", {}, kLast},
        Case{"NextEmptyLastPage", PageAction::Next, 5, 1, "", "", {}, kLast},
        Case{"LastMoves", PageAction::Last, 5, 3, "9", "", 9, ""},
        Case{"LastOnLast", PageAction::Last, 5, 9, "9", "", {}, kLast},
        Case{"LastBackwards", PageAction::Last, 5, 12, "9", "", 9, ""},
        // A last page below 1 is no page to go to: the user is told it is the last.
        Case{"LastRefusedWhenNoNumber", PageAction::Last, 5, 1, "abc", "", {}, kLast},
        Case{"LastRefusedAtZero", PageAction::Last, 5, 1, "0", "", {}, kLast},
        Case{"LastRefusedBelowZero", PageAction::Last, 5, 1, "-3", "", {}, kLast},
        Case{"LastRefusedAtAHalf", PageAction::Last, 5, 1, "0.5", "", {}, kLast},
        Case{"LastRefusedFromAFarPage", PageAction::Last, 5, 7, "0", "", {}, kLast},
        Case{"NextRefusedAtZero", PageAction::Next, 5, 1, "0.5", "", {}, kLast},
        Case{"LastTruncates", PageAction::Last, 5, 1, "7.9", "", 7, ""},
        Case{"RankingRefusesNext", PageAction::Next, 5, 1, "1", "", {}, kLast},
        Case{"GoOne", PageAction::Go, 5, 1, "1", "1", 1, ""},
        Case{"GoTruncates", PageAction::Go, 5, 1, "20", "2.7", 2, ""},
        Case{"GoBlanksRemoved", PageAction::Go, 5, 1, "20", " 1 2 ", 12, ""},
        Case{"GoLastPage", PageAction::Go, 5, 1, "20", "20", 20, ""},
        // A site that claims more pages than there can be: its last page is the
        // highest page, and no move counts past it.
        Case{"NextAtTheHighestPage", PageAction::Next, 5, kHighest, "99999999999", "", {}, kLast},
        Case{"NextToTheHighestPage", PageAction::Next, 5, kHighest - 1, "99999999999", "", kHighest,
             ""},
        Case{"LastOfTooManyPages", PageAction::Last, 5, 1, "99999999999", "", kHighest, ""},
        Case{"LastAtTheHighestPage", PageAction::Last, 5, kHighest, "99999999999", "", {}, kLast},
        Case{"GoToTheHighestPage", PageAction::Go, 5, 1, "99999999999", "2147483647", kHighest, ""},
        Case{"LastOfTooFewPages", PageAction::Last, 5, 1, "-99999999999", "", {}, kLast},
        Case{"NextAtTheLowestPage", PageAction::Next, 5, kLowest, "-99999999999", "", {}, kLast},
        Case{"PreviousAtTheLowestPage", PageAction::Previous, 5, kLowest, "9", "", {}, kFirst}),
    [](const auto& info) { return std::string(info.param.name); });

// Each typed value is refused for a last page printed " 20". It is below 1 once truncated
// ("0.99999999" gives 0), or not a number, or empty, or above 20. The message keeps the leading
// blank of " 20" byte for byte.
TEST(Paging, GoOutOfRangeNamesTheLastPageAsPrinted) {
  // Pages that truncate to 0 are no pages, though within the tolerance of 1; a number beyond
  // the highest page is beyond the last page the site claims.
  for (const char* typed : {"0", "-3", "abc", "21", "20.5", "", "0.99999999", "0.9999999999"}) {
    PagingDecision d = DecidePaging(PageAction::Go, 5, 1, " 20", typed);
    EXPECT_FALSE(d.newPage) << typed;
    // Rows are 5 here, so every refused Go must clear the box.
    EXPECT_TRUE(d.clearPageBox);
    EXPECT_EQ(d.message, text::Gbk("输入的页码有误,一共才") + " 20" + text::Gbk(",请重新输入!"));
  }
  // The printed last page lies beyond int range, so typed pages of 2147483648 and up, 1e300
  // included, are refused even though they are below 99999999999. The message still names the last
  // page as printed.
  for (const char* typed : {"2147483648", "99999999999", "1e300"}) {
    PagingDecision d = DecidePaging(PageAction::Go, 5, 1, "99999999999", typed);
    EXPECT_FALSE(d.newPage) << typed;
    EXPECT_EQ(d.message,
              text::Gbk("输入的页码有误,一共才") + "99999999999" + text::Gbk(",请重新输入!"));
  }
}

}  // namespace
}  // namespace zorvik::catalog
