#include "ui/WebAddress.h"

namespace zorvik::ui {
namespace {

// Only the text's letters are folded to lower case, so the prefix must already be written in lower
// case.
bool StartsWithIgnoringCase(std::string_view text, std::string_view prefix) {
  if (text.size() < prefix.size()) return false;
  for (std::size_t i = 0; i < prefix.size(); ++i) {
    char c = text[i];
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    if (c != prefix[i]) return false;
  }
  return true;
}

}  // namespace

std::string_view TrimAddress(std::string_view url) {
  while (!url.empty() && static_cast<unsigned char>(url.front()) <= 0x20) url.remove_prefix(1);
  while (!url.empty() && static_cast<unsigned char>(url.back()) <= 0x20) url.remove_suffix(1);
  return url;
}

bool IsWebAddress(std::string_view url) {
  url = TrimAddress(url);
  for (std::string_view scheme : {std::string_view("http://"), std::string_view("https://")}) {
    if (!StartsWithIgnoringCase(url, scheme)) continue;
    std::string_view rest = url.substr(scheme.size());
    return !rest.empty() && rest.front() != '/' && static_cast<unsigned char>(rest.front()) > 0x20;
  }
  return false;
}

}  // namespace zorvik::ui
