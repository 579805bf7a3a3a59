#include "net/FetchResult.h"

#include "net/Fetch.h"
#include "text/Text.h"

namespace zorvik::net {

using namespace text;

FetchedPage FetchSitePage(std::string_view url) {
  FetchResult r = Fetch(url);
  // A connection that closed with no status line and no body brought nothing: no page.
  const bool answered = r.status == FetchStatus::kAnswered &&
                        (HeaderBlock(r).starts_with("HTTP/") || !r.body.empty());
  return FetchedPage{ToText(r.body), !answered};
}

}  // namespace zorvik::net
