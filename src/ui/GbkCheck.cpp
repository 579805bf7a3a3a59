#include "ui/GbkCheck.h"

#include "net/Gbk.h"

namespace zorvik::ui {

// A byte sequence that is not GBK does not survive the way to Unicode and back: the converters
// put a replacement character in its place.
bool IsWholeGbk(std::string_view bytes) { return net::Utf8ToGbk(net::GbkToUtf8(bytes)) == bytes; }

}  // namespace zorvik::ui
