#include "core/Settings.h"

#include <gtest/gtest.h>

#include <cstdlib>

#include "net/Fetch.h"
#include "net/RawServer.h"

namespace zorvik::core {
namespace {

// A base address given with a "/" at its end asks the site and the service host for exactly
// what the same address without it asks.
TEST(SettingsTest, BaseAddressWithATrailingSlash) {
  test::RawServer server({});
  std::vector<std::string> seen;
  for (const char* suffix : {"", "/", "//"}) {
    server.Add(test::HttpResponse("list"));
    server.Add(test::HttpResponse("ticker"));
    setenv("ZORVIK_SITE_BASE", (server.Base() + suffix).c_str(), 1);
    setenv("ZORVIK_SERVICE_BASE", (server.Base() + suffix).c_str(), 1);
    Settings s = Settings::FromEnvironment();
    EXPECT_EQ(s.siteBase, server.Base()) << suffix;
    EXPECT_EQ(s.serviceBase, server.Base()) << suffix;
    EXPECT_EQ(net::FetchPage(s.siteBase + "/Book/ShowBookList.aspx?page=1"), "list");
    EXPECT_EQ(net::ReadUrlBytes(s.serviceBase + "/ad/pagewisp/ad2.txt"), "ticker");
  }
  unsetenv("ZORVIK_SITE_BASE");
  unsetenv("ZORVIK_SERVICE_BASE");
  auto req = server.Requests();
  ASSERT_EQ(req.size(), 6u);
  EXPECT_EQ(req[0].substr(0, 40), "GET /Book/ShowBookList.aspx?page=1 HTTP/");
  EXPECT_EQ(req[1].substr(0, 28), "GET /ad/pagewisp/ad2.txt HTT");
  for (size_t i = 2; i < req.size(); ++i) EXPECT_EQ(req[i], req[i % 2]) << i;
}

}  // namespace
}  // namespace zorvik::core
