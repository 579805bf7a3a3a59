#pragma once
// Whether bytes are GBK text throughout: what a control's text must be before the program
// sends it to the site exactly as the user gave it.

#include <string_view>

namespace zorvik::ui {

// True when the bytes are whole GBK characters (no stray byte, no four-byte GB18030 form).
bool IsWholeGbk(std::string_view bytes);

}  // namespace zorvik::ui
