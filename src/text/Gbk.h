#pragma once
// Conversion between the UTF-8 of our source files and the GBK text the system works in.

#include <string>
#include <string_view>

namespace zorvik::text {

// UTF-8 to GBK (code page 936). A character GBK lacks becomes one '?', and so does each invalid
// byte and each character cut short; the text after it is kept.
std::string Utf8ToGbk(std::string_view utf8);

// GBK to UTF-8; bytes that are no GBK character become U+FFFD.
std::string GbkToUtf8(std::string_view gbk);

// A fixed text of the program, written in UTF-8 in the source, as GBK. Converted once per
// distinct literal and kept for the program's life; safe from any thread.
const std::string& Gbk(const char* utf8Literal);

}  // namespace zorvik::text
