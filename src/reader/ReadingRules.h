#pragma once
// The rules of the reader's memory: when a chapter shown moves the kept position, and the
// steps of the text's size.

#include <optional>

#include "reader/BookWindowHandlers.h"

namespace zorvik::reader {

// How a chapter came to be shown.
enum class ChapterCause {
  kMove,      // the reader's own move on: the next or previous chapter (keys, labels, menu)
  kList,      // a row chosen in the chapter list (double click, "重新下载")
  kContinue,  // the kept position itself ("继续阅读")
};

// Whether showing the chapter in that row moves the kept position there. The reader's own
// moves do; a row chosen in the list does unless it lies before the kept chapter (looking
// back does not lose the place: reading there, scrolling, does); the kept place itself does
// not write again.
bool ShowingMovesPosition(const std::optional<ReadingPosition>& kept, int row, ChapterCause cause);

// The text's size after a step: 1 larger, -1 smaller, 0 back to 100, through the sizes that
// browsers offer, within 30 to 300.
int NextTextPercent(int current, int step);

}  // namespace zorvik::reader
