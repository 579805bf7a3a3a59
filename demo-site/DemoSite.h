#pragma once
// The demo site: the novel site and the service host on two loopback ports, in GBK, with the
// markup, addresses and markers the reader reads. The program zorvik-demo-site runs it; tests
// and benchmarks start it in-process on ports chosen by the system:
//
//   zorvik::demo::DemoSite site;            // options: ports 0, 720 books, no faults
//   ASSERT_TRUE(site.Start());              // binds both ports, serves on threads of its own
//   std::string page = net::FetchPage(site.SiteBase() + "/Book/ShowBookList.aspx?page=1");
//   std::string ticker = net::ReadUrlBytes(site.ServiceBase() + "/ad/pagewisp/ad2.txt");
//   site.Stop();                            // also done by the destructor
//
// The data are deterministic: the same options give the same pages, and Books() tells a test
// what a page must hold (titles and authors in GBK, ids, chapter counts). The site's clock
// stands still at 2026-12-12 20:00.
//
// Demo accounts (form fields "username" and "password"):
//   demo / demo1234   nickname "Zorvik演示", 50 shelf places, 4 books on the shelf, two of
//                     them with a bookmark (the first and the third)
//   书虫 / shuchong   nickname "书虫一号", 5 shelf places, an empty shelf
//   fuhao / r&d%20+=1 nickname "符号书友", 10 shelf places, one book without a bookmark; the
//                     password arrives whole only when the form body percent-encodes it
// A login sets the cookies ASP.NET_SessionId and VeltoUser; members, shelves, bookmarks and
// votes live in memory for the life of the DemoSite object.
//
// Faults, for showing what users see when things go wrong: a delay before every answer, an
// empty body, markup cut off in the middle, a response header block of about 2 KB, a body
// with a zero byte in it, a server that accepts connections and never answers, a newer
// version in the update description, and a service host that refuses connections. Apart from
// those, the novel site can serve its pages in a redesigned markup that the reader cannot read.

#include <memory>
#include <string>
#include <string_view>

#include "text/Gbk.h"

namespace zorvik::demo {

class Catalogue;
class ListPages;
class Members;

enum class FaultTarget { kBoth, kSite, kService };

struct Faults {
  int delayMs = 0;                          // wait this long before every answer
  bool emptyBody = false;                   // answer with an empty body
  bool brokenMarkup = false;                // cut every body off at its middle
  bool hugeHeaders = false;                 // add about 2 KB of response header lines
  bool zeroByte = false;                    // put a zero byte into the middle of every body
  bool hang = false;                        // accept connections and never answer
  FaultTarget target = FaultTarget::kBoth;  // which host the faults above apply to
};

// The ports the demo site listens on by default, which the reader's own defaults point at.
inline constexpr int kDefaultSitePort = 18631;
inline constexpr int kDefaultServicePort = 18632;

struct DemoSiteOptions {
  std::string host = "127.0.0.1";
  int sitePort = 0;     // 0: chosen by the system
  int servicePort = 0;  // 0: chosen by the system
  int books = 720;
  // The data-collection comment of the chapter lists, GBK; the reader's own by default.
  // The data-collection comment the site puts into its chapter lists (GBK): the site's own.
  std::string collectComment = text::Gbk("<!--采集数据请加qq:800088088//-->");
  // Where tang300.u8 and song100.u8 are; generated text when they are missing.
  std::string poemFolder = "/usr/share/games/fortunes";
  // The version the update description offers; the reader's own is "1.0".
  std::string hostVersion = "1.0";
  // The service host binds its port but refuses every connection.
  bool serviceUnreachable = false;
  // Worker threads per host.
  int threads = 8;
  // The novel site's pages in a redesigned markup (ChangedMarkup.h): the same data, in which
  // the reader finds none of its markers.
  bool changedMarkup = false;
  Faults faults;
};

class DemoSite {
 public:
  static constexpr const char* kDemoUser = "demo";
  static constexpr const char* kDemoPassword = "demo1234";

  explicit DemoSite(DemoSiteOptions options = {});
  ~DemoSite();
  DemoSite(const DemoSite&) = delete;
  DemoSite& operator=(const DemoSite&) = delete;

  // Binds both ports and starts serving. False when a port cannot be bound (see Error()).
  // A site is started once; make a new DemoSite to serve again after Stop().
  bool Start();
  // Stops both hosts and closes every connection; safe to call twice.
  void Stop();

  // "http://127.0.0.1:<port>", valid after Start().
  std::string SiteBase() const;
  std::string ServiceBase() const;
  int SitePort() const;
  int ServicePort() const;
  const std::string& Error() const;

  const DemoSiteOptions& Options() const;
  // How many requests the novel site has had for the path (without its query).
  int SiteRequests(std::string_view path) const;
  const Catalogue& Books() const;
  const ListPages& Lists() const;
  Members& Accounts();

 private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
};

}  // namespace zorvik::demo
