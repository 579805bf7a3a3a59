#include "service/TickerList.h"

#include "net/Text.h"

namespace zorvik::service {

std::vector<std::string> SplitTickerList(std::string_view body) {
  return net::Split(net::ToText(body), "|");
}

}  // namespace zorvik::service
