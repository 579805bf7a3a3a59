#include "net/FetchResult.h"

#include "net/Fetch.h"
#include "net/Text.h"

namespace zorvik::net {
namespace {

// The fetch routine's failure result.
bool IsFailureBlock(std::string_view bytes) {
  return bytes.size() == kFailureBytes && bytes.find_first_not_of('\0') == std::string_view::npos;
}

}  // namespace

FetchedPage FetchSitePage(std::string_view url) {
  // The routine fills the header block whenever a connection was made: the status line and
  // headers as received, or blanks when none arrived (or they did not fit). A failure leaves
  // it untouched.
  std::string headers;
  std::string bytes = FetchPageBytes(url, {}, {}, {}, {}, &headers);
  const bool answered = headers.starts_with("HTTP/") || !bytes.empty();
  FetchedPage page;
  page.failed = IsFailureBlock(bytes) || headers.empty() || !answered;
  page.text = ToText(bytes);
  return page;
}

}  // namespace zorvik::net
