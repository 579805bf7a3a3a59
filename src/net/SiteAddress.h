#pragma once
// An address of the site or of the service host, taken apart as the fetch routine connects to
// it, and as its cookies are filed: under the host alone. An address that starts with
// "https://" (any letter case) is fetched over TLS, by default on port 443; every other address
// follows UrlHost, UrlPort and UrlPath, as "http://" ones (that scheme too in any letter case).

#include <string>
#include <string_view>

namespace zorvik::net {

struct SiteAddress {
  bool secure = false;
  std::string host;  // lower case, without the port
  int port = 80;     // 80, or 443 for https, when the address names none
  std::string path;  // from the first "/" after the host; "/" when there is none
};

SiteAddress ParseSiteAddress(std::string_view url);

}  // namespace zorvik::net
