#include "service/TickerList.h"

#include "text/Text.h"

namespace zorvik::service {

std::vector<std::string> SplitTickerList(std::string_view body) {
  return text::Split(text::ToText(body), "|");
}

}  // namespace zorvik::service
