#pragma once
// Which addresses the program hands to the default browser: web pages only. Addresses come
// from the site and the service host; a "file:", "javascript:" or program-specific scheme from
// there must never reach the desktop's opener.

#include <string_view>

namespace zorvik::ui {

// True for "http://" or "https://" (any letter case) followed by a host.
bool IsWebAddress(std::string_view url);

}  // namespace zorvik::ui
