/*
 * Two stateless rules for the reader: whether showing a chapter rewrites the kept reading
 * position, judged by how the chapter was reached, and the next text size on a fixed ladder.
 */
#include "reader/ReadingRules.h"

#include <algorithm>
#include <array>

namespace zorvik::reader {

bool ShowingMovesPosition(const std::optional<ReadingPosition>& kept, int row, ChapterCause cause) {
  switch (cause) {
    case ChapterCause::kMove:
      return true;
    case ChapterCause::kContinue:
      return false;
    case ChapterCause::kList:
      // With kept chapter 5, choosing row 3 leaves the position and row 5 or 7 moves it; nothing
      // kept, or a negative index on either side, also moves it.
      return !kept || kept->chapterIndex < 0 || row < 0 || row >= kept->chapterIndex;
  }
  return false;
}

int NextTextPercent(int current, int step) {
  static constexpr std::array kSizes = {30,  50,  67,  75,  80,  90,  100,
                                        110, 125, 150, 175, 200, 250, 300};
  if (step == 0) return 100;
  if (step > 0) {
    const auto* next = std::upper_bound(kSizes.begin(), kSizes.end(), current);
    return next == kSizes.end() ? kSizes.back() : *next;
  }
  // A size off the ladder snaps: 105 steps up to 110 and down to 100; 300 up and 30 down stay put.
  const auto* at = std::lower_bound(kSizes.begin(), kSizes.end(), current);
  return at == kSizes.begin() ? kSizes.front() : *(at - 1);
}

}  // namespace zorvik::reader
