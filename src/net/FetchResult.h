#pragma once
// A site page with the word on whether the fetch itself failed, for callers that tell the user
// so. FetchPage gives the empty text both for a failure and for a page the site sent empty.

#include <string>
#include <string_view>

namespace zorvik::net {

struct FetchedPage {
  std::string text;     // as FetchPage gives it
  bool failed = false;  // no connection, no answer within the time limits, or the fetch
                        // routine's failure result; a page the site sent, however empty or
                        // cut off, is no failure
};

// FetchPage of url as a GET with no proxy, no extra headers and no body. An answer whose
// header block is too large to keep (the routine then gives blanks for it) and whose body is
// empty cannot be told from no answer, and counts as failed.
FetchedPage FetchSitePage(std::string_view url);

}  // namespace zorvik::net
