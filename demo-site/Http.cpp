/*
 * Parameter lookup, leading-number parsing and HTML escaping for the page code. Param and Has try
 * an exact name first and then a case-blind scan. ToNumber reads leading digits. EscapeHtml leaves
 * GBK pairs untouched.
 */
#include "Http.h"

#include <strings.h>

namespace zorvik::demo {

std::string Request::Param(const std::string& name) const {
  auto it = params.find(name);
  if (it != params.end()) return it->second;
  // An exact match wins; otherwise the first name equal ignoring ASCII case, in map order, gives
  // the value.
  for (const auto& [k, v] : params)
    if (strcasecmp(k.c_str(), name.c_str()) == 0) return v;
  return {};
}

bool Request::Has(const std::string& name) const {
  if (params.count(name)) return true;
  for (const auto& kv : params)
    if (strcasecmp(kv.first.c_str(), name.c_str()) == 0) return true;
  return false;
}

long long ToNumber(const std::string& text, long long fallback) {
  size_t i = 0;
  while (i < text.size() && text[i] == ' ') ++i;
  bool negative = false;
  if (i < text.size() && (text[i] == '-' || text[i] == '+')) negative = text[i++] == '-';
  if (i >= text.size() || text[i] < '0' || text[i] > '9') return fallback;
  long long v = 0;
  for (; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i) {
    // Digits stop being read once the value passes 10^11, so the result never exceeds
    // 1000000000009 and cannot overflow.
    if (v > 100000000000LL) break;
    v = v * 10 + (text[i] - '0');
  }
  return negative ? -v : v;
}

std::string EscapeHtml(const std::string& text) {
  std::string out;
  out.reserve(text.size());
  for (size_t i = 0; i < text.size(); ++i) {
    unsigned char c = static_cast<unsigned char>(text[i]);
    // A lead byte in the last position has no partner, so it falls through to the switch and is
    // copied as it is.
    if (c >= 0x81 && i + 1 < text.size()) {  // a two-byte character, copied whole
      out.append(text, i, 2);
      ++i;
      continue;
    }
    switch (c) {
      case '&':
        out += "&amp;";
        break;
      case '<':
        out += "&lt;";
        break;
      case '>':
        out += "&gt;";
        break;
      case '"':
        out += "&quot;";
        break;
      default:
        out += static_cast<char>(c);
    }
  }
  return out;
}

}  // namespace zorvik::demo
