#include "ui/GbkCheck.h"

#include "text/Gbk.h"

namespace zorvik::ui {

// A byte sequence that is not GBK does not survive the way to Unicode and back: the converters
// put a replacement character in its place.
bool IsWholeGbk(std::string_view bytes) { return text::Utf8ToGbk(text::GbkToUtf8(bytes)) == bytes; }

}  // namespace zorvik::ui
