#pragma once
// The maker's service host: announcement and ticker files, the chapter page template, the
// update description, the about page and the advertising page. All rendered once. GBK.
//
// Addresses:
//   /ad/pagewisp/gg1.txt, gg2.txt      announcement text and its link
//   /ad/pagewisp/ad2.txt, ad3.txt      main window ticker texts and links, joined by "|"
//   /ad/pagewisp/ad4.txt, ad5.txt      book window ticker texts and links
//   /ad/pagewisp/pagewisp.html         chapter template with <!--章节名--> and <!--正文开始-->
//   /ad/pagewisp/up/update.xml         update description, 最新版本/版本信息 with its attributes
//   /archives/166                      about page; /archives/170-172 and /archives/download
//   /?pagewisp                         advertising page the tickers link to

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

  // The body served at a path ("" when none), e.g. "/ad/pagewisp/ad2.txt".
  const std::string& File(const std::string& path) const;

 private:
  void AddPage(const std::string& path, const std::string& title, const std::string& body);

  std::map<std::string, Reply> files_;
  std::string home_;
  std::string advertising_;
};

}  // namespace zorvik::demo
