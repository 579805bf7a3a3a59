// Whether a page fetch failed, told apart from a page the server sent empty or strange.
#include "net/FetchResult.h"

#include <gtest/gtest.h>

#include <chrono>
#include <string>

#include "net/Fetch.h"
#include "net/RawServer.h"
#include "text/Text.h"

namespace zorvik::net {

using namespace text;
namespace {

using test::HttpResponse;
using test::RawServer;

// A fetch counts as failed only when nothing came back. Every page the server did send, whatever
// its status, headers or body, is kept as a page.
TEST(FetchSitePage, FailuresAreToldFromPagesTheServerSent) {
  // Short time limits keep the unanswered case quick. The test's last line sets them back to 60
  // seconds and 30 seconds.
  SetTimeLimits(std::chrono::seconds(5), std::chrono::milliseconds(300));
  int gonePort;
  {
    RawServer gone({});
    gonePort = gone.Port();
  }
  const std::string bigHeaders = "X-Padding: " + std::string(2000, 'p') + "\r\n";
  const struct {
    const char* name;
    std::string response;  // empty: the connection is taken and never answered
    std::string text;
    bool failed;
  } cases[] = {{"Page", HttpResponse("<ul>x</ul>"), "<ul>x</ul>", false},
               {"EmptyPage", HttpResponse(""), "", false},
               {"ErrorPage", HttpResponse("gone", "", "404 Not Found"), "gone", false},
               {"HeadersTooLargeToKeep", HttpResponse("body", bigHeaders), "body", false},
               {"ZeroByteFirst", HttpResponse(std::string("\0x", 2)), "", false},
               {"NoAnswer", "", "", true}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    RawServer server({c.response});
    FetchedPage page = FetchSitePage(server.Base() + "/Book/ShowBookList.aspx?page=1");
    EXPECT_EQ(page.text, c.text);
    EXPECT_EQ(page.failed, c.failed);
  }
  // A refused connection is a failure and leaves the text empty.
  FetchedPage refused = FetchSitePage("http://127.0.0.1:" + std::to_string(gonePort) + "/");
  EXPECT_TRUE(refused.failed);
  EXPECT_EQ(refused.text, "");
  EXPECT_TRUE(FetchSitePage("http://127.0.0.1:99999/").failed);  // no port: nothing is sent
  SetTimeLimits(std::chrono::seconds(60), std::chrono::seconds(30));
}

}  // namespace
}  // namespace zorvik::net
