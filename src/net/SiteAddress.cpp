#include "net/SiteAddress.h"

#include "net/Text.h"

namespace zorvik::net {

SiteAddress ParseSiteAddress(std::string_view url) {
  SiteAddress a;
  constexpr std::string_view kSecure = "https://";
  std::string plain(url);
  if (url.size() >= kSecure.size() && AsciiLower(url.substr(0, kSecure.size())) == kSecure) {
    // Read as the same address with "http://", so host and path come apart alike.
    a.secure = true;
    plain = "http://" + std::string(url.substr(kSecure.size()));
  }
  a.host = UrlHost(plain, false);
  a.path = UrlPath(plain);
  const bool portGiven = UrlHost(plain, true).find(':') != std::string::npos;
  a.port = a.secure && !portGiven ? 443 : UrlPort(plain);
  return a;
}

}  // namespace zorvik::net
