#include "net/SiteAddress.h"

#include "text/Text.h"

namespace zorvik::net {

using namespace text;

SiteAddress ParseSiteAddress(std::string_view url) {
  SiteAddress a;
  constexpr std::string_view kSecure = "https://";
  constexpr std::string_view kPlain = "http://";
  auto startsWith = [&](std::string_view scheme) {
    return url.size() >= scheme.size() && AsciiLower(url.substr(0, scheme.size())) == scheme;
  };
  // Read as the same address with a lower-case "http://", so host and path come apart alike
  // whatever the scheme's letter case.
  std::string plain(url);
  if (startsWith(kSecure)) {
    a.secure = true;
    plain = std::string(kPlain) + std::string(url.substr(kSecure.size()));
  } else if (startsWith(kPlain)) {
    plain = std::string(kPlain) + std::string(url.substr(kPlain.size()));
  }
  a.host = UrlHost(plain, false);
  a.path = UrlPath(plain);
  const bool portGiven = UrlHost(plain, true).find(':') != std::string::npos;
  a.port = a.secure && !portGiven ? 443 : UrlPort(plain);
  return a;
}

}  // namespace zorvik::net
