#include "catalog/Paging.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "text/Gbk.h"
#include "text/Text.h"

namespace zorvik::catalog {
namespace {

// Numbers closer than this count as equal.
constexpr double kTolerance = 0.0000001;

PagingDecision Refuse(const char* utf8) { return {std::nullopt, text::Gbk(utf8), false}; }

constexpr double kHighestPage = std::numeric_limits<int>::max();
constexpr double kLowestPage = std::numeric_limits<int>::min();

// A page number truncated toward zero, held inside the range of a page.
int ToPage(double n) {
  if (n >= kHighestPage) return std::numeric_limits<int>::max();
  if (n <= kLowestPage) return std::numeric_limits<int>::min();
  return static_cast<int>(std::trunc(n));
}

PagingDecision OutOfRange(std::string_view lastPage) {
  return {std::nullopt,
          text::Gbk("输入的页码有误,一共才") + std::string(lastPage) + text::Gbk(",请重新输入!"),
          true};
}

}  // namespace

const std::string& PagingTitle() { return text::Gbk("Zorvik小说阅读器 V1.0版"); }

PagingDecision DecidePaging(PageAction action, int rowCount, int currentPage,
                            std::string_view lastPage, std::string_view typed) {
  if (rowCount <= 0) {
    return Refuse(action == PageAction::First || action == PageAction::Last
                      ? "现在不能输入,请搜索书籍后再选择跳转的页数"
                      : "现在不能对页数进行操作,请搜索书籍后重试!");
  }
  // A last page beyond the pages there can be is taken as the highest, so that no move
  // counts past it.
  const double last = std::clamp(text::ReadNumber(lastPage), kLowestPage, kHighestPage);
  const double current = currentPage;
  switch (action) {
    case PageAction::First:
      if (current > 1) return {1, {}, false};
      return Refuse("已经是首页了!");
    case PageAction::Previous:
      if (current > 1) return {currentPage - 1, {}, false};
      return Refuse("已经是首页了!");
    case PageAction::Next:
      if (last - current > kTolerance) return {currentPage + 1, {}, false};
      return Refuse("已经是尾页了!");
    case PageAction::Last:
      // A last page below 1 ("0", "-3", "0.5", no number) is no page: nothing to move to.
      if (std::fabs(current - last) > kTolerance && ToPage(last) >= 1)
        return {ToPage(last), {}, false};
      return Refuse("已经是尾页了!");
    case PageAction::Go: {
      const double n = text::ReadNumber(typed);
      if (n - 1 < -kTolerance || n - last > kTolerance) return OutOfRange(lastPage);
      // Within the tolerance of 1 but truncated to 0 ("0.99999999"): no page either.
      const int page = ToPage(n);
      if (page < 1) return OutOfRange(lastPage);
      return {page, {}, false};
    }
  }
  return {};
}

}  // namespace zorvik::catalog
