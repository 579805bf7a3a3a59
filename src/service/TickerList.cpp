#include "service/TickerList.h"

#include "net/Text.h"

namespace zorvik::service {

// One walk over the characters: a list of a megabyte splits as fast as it reads.
std::vector<std::string> SplitTickerList(std::string_view body) {
  const std::string text = net::ToText(body);
  std::vector<std::string> items;
  size_t start = 0;
  for (size_t i = 0; i < text.size();) {
    const auto byte = static_cast<unsigned char>(text[i]);
    if (byte == '|') {
      items.push_back(text.substr(start, i - start));
      start = ++i;
    } else {
      i += byte >= 0x80 && i + 1 < text.size() ? 2 : 1;  // a two-byte character is one unit
    }
  }
  if (start < text.size()) items.push_back(text.substr(start));
  return items;
}

}  // namespace zorvik::service
