#pragma once
// What the window layer's tests name: controls by their GBK names, and the windows.

#include <string>

#include "text/Gbk.h"

namespace zorvik::ui::testing {

// A control's name, written in UTF-8 in the test, as the layouts hold it (GBK).
inline const std::string& G(const char* utf8) { return text::Gbk(utf8); }

inline constexpr const char* kMain = "MainWindow";
inline constexpr const char* kBook = "BookWindow";

}  // namespace zorvik::ui::testing
