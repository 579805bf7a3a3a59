#pragma once
// The service host's ticker lists: one text file whose items are joined by "|".

#include <string>
#include <string_view>
#include <vector>

namespace zorvik::service {

// The body (text up to its first zero byte) split at every "|", in order. Items keep every
// byte (a final line break stays in the last item); an empty item between two separators
// stays; a "|" at the very end adds no item; a two-byte character is never split, also when
// its second byte is "|"; an empty body gives no items.
std::vector<std::string> SplitTickerList(std::string_view body);

}  // namespace zorvik::service
