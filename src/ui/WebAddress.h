#pragma once
// Which addresses the program hands to the default browser: web pages only. Addresses come
// from the site and the service host; a "file:", "javascript:" or program-specific scheme from
// there must never reach the desktop's opener.

#include <string_view>

namespace zorvik::ui {

// The address as a browser reads it: blanks and control bytes at either end dropped (the
// service host's files may end in a line break).
std::string_view TrimAddress(std::string_view url);

// True for "http://" or "https://" (any letter case) followed by a host, once trimmed.
bool IsWebAddress(std::string_view url);

}  // namespace zorvik::ui
