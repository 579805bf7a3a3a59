#pragma once
// The side-panel switch's two pictures, drawn by the program: 16x13 pixels, 24 bits, two pure
// red chevrons (255,0,0) with light-red edge pixels (255,160,160) on grey (212,208,200).

#include <string>

namespace zorvik::ui {

// The picture as the bytes of a BMP file; the chevrons point left or right.
std::string ChevronsBitmap(bool pointLeft);

}  // namespace zorvik::ui
