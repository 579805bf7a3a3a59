#pragma once
// Test text as the site writes it: a UTF-8 literal in GBK.

#include <string>

#include "text/Gbk.h"

namespace zorvik::test_text {

inline std::string G(const char* utf8) { return text::Utf8ToGbk(utf8); }

}  // namespace zorvik::test_text
