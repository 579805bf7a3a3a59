#pragma once
// The maker's service host: announcement and ticker files, the chapter page template, the
// update description, the about page and the advertising page. All rendered once. GBK.

#include <map>
#include <string>

#include "Http.h"

namespace zorvik::demo {

class ServiceHost {
 public:
  // hostVersion: the version the update description offers ("1.0" is the reader's own).
  ServiceHost(const std::string& serviceBase, const std::string& siteBase,
              const std::string& hostVersion);

  Reply Handle(const Request& request) const;

  // The ticker texts and links of the main window (ad2/ad3) and the book window (ad4/ad5),
  // joined by "|" as served.
  const std::string& File(const std::string& path) const;

 private:
  void AddPage(const std::string& path, const std::string& title, const std::string& body);

  std::map<std::string, Reply> files_;
  std::string home_;
  std::string advertising_;
};

}  // namespace zorvik::demo
