/*
 * Runs the fetch routines (FetchPage, FetchPageBytes, ReadUrlBytes), address parsing, the cookie
 * store and its file against a local RawServer that records each raw request and replays queued
 * answers. The FetchTest fixture points the cookie file at a per-test temporary folder, empties
 * the shared CookieJar singleton before each test and puts the time limits back after it, so one
 * test's cookies or limits do not leak into the next. Most tests compare the exact request bytes
 * the server received with the expected text. HostileAnswers drives a table of broken or hostile
 * answers through one loop that also checks the following normal request, the cookie store and
 * standard error.
 */
#include "net/Fetch.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <atomic>
#include <chrono>
#include <filesystem>
#include <fstream>

#include "TestFiles.h"
#include "net/CookieJar.h"
#include "net/RawServer.h"
#include "net/SiteAddress.h"
#include "text/Text.h"

namespace zorvik::net {

using namespace text;
namespace {

using test::HttpResponse;
using test::RawServer;

// The fixed User-Agent line every request is expected to carry right after Host.
const std::string kUa = "User-Agent: Mozilla/4.0 (compatible; MSIE 6.0; Windows NT 5.0)\r\n";
const std::string kAccept =
    "Accept: image/gif, image/x-xbitmap, image/jpeg, image/pjpeg, application/x-shockwave-flash, "
    "application/vnd.ms-excel, application/vnd.ms-powerpoint, application/msword, */*\r\n";

class FetchTest : public testing::Test {
 protected:
  void SetUp() override {
    // The process id and test name in the folder name keep parallel runs and different tests from
    // sharing cookie files.
    dir_ = std::filesystem::temp_directory_path() /
           ("zorvik-fetch-" + std::to_string(getpid()) + "-" +
            testing::UnitTest::GetInstance()->current_test_info()->name());
    // Leftovers of an earlier run are removed; the folder is created again only by HostileAnswers,
    // so most tests run with a cookie file in a folder that may not exist yet.
    std::filesystem::remove_all(dir_);
    SetCookieFile((dir_ / "cookies.txt").string());
    // Clearing after SetCookieFile leaves the singleton jar empty whatever the file load put in
    // it.
    CookieJar::Instance().Clear();
  }
  void TearDown() override {
    // Time limits are process-wide settings that some tests shorten, so they are set back here
    // before the next test.
    SetTimeLimits(std::chrono::seconds(60), std::chrono::seconds(30));
    std::filesystem::remove_all(dir_);
  }
  static std::string Host(const RawServer& s) {
    // The Host line as the fetch routines write it: the loopback address and the server's port.
    return "Host: 127.0.0.1:" + std::to_string(s.Port()) + "\r\n";
  }
  std::filesystem::path dir_;
};

// With no caller headers a GET gets Host, User-Agent, Accept, a Referer equal to the URL itself
// and Accept-Language, in that order, and the query string stays in the request line.
TEST_F(FetchTest, GetSendsExactlyTheListedHeaders) {
  RawServer server({HttpResponse("hello")});
  const std::string url = server.Base() + "/Book/ShowBookList.aspx?tclassid=1&page=2";
  EXPECT_EQ(FetchPage(url), "hello");
  ASSERT_EQ(server.Requests().size(), 1u);
  EXPECT_EQ(server.Requests()[0], "GET /Book/ShowBookList.aspx?tclassid=1&page=2 HTTP/1.1\r\n" +
                                      Host(server) + kUa + kAccept + "Referer: " + url +
                                      "\r\nAccept-Language: zh-cn\r\n\r\n");
}

// Caller headers go right after User-Agent; a header the caller already gave is matched without
// regard to letter case and not added again, and an empty method string means GET.
TEST_F(FetchTest, CallersHeadersComeFirstAndAreNotDoubled) {
  RawServer server({HttpResponse("x"), HttpResponse("y")});
  FetchPage(server.Base() + "/a", "get", "", "referer: http://elsewhere/\r\naccept: */*\r\n");
  FetchPage(server.Base() + "/b", "", "", "X-Extra: 1\r\n");
  auto req = server.Requests();
  ASSERT_EQ(req.size(), 2u);
  // A method in other letter case goes out unchanged.
  EXPECT_EQ(req[0],
            "get /a HTTP/1.1\r\n" + Host(server) + kUa +
                "referer: http://elsewhere/\r\naccept: */*\r\nAccept-Language: zh-cn\r\n\r\n");
  // X-Extra matches no added header, so Accept and Referer still follow it.
  EXPECT_EQ(req[1], "GET /b HTTP/1.1\r\n" + Host(server) + kUa + "X-Extra: 1\r\n" + kAccept +
                        "Referer: " + server.Base() + "/b\r\nAccept-Language: zh-cn\r\n\r\n");
}

// Each case gives the caller's headers, the body and the bytes the request must end with: a form
// body gets the form Content-Type and Content-Length 21 (the byte count of
// "username=a&password=b"); a caller's content-type keeps the added one out but Content-Length
// still follows Accept-Language; an empty body gets neither.
TEST_F(FetchTest, PostBodies) {
  struct {
    const char* name;
    std::string headers, body, expectedTail;
  } cases[] = {
      {"FormBody", "", "username=a&password=b",
       "Content-Type: application/x-www-form-urlencoded\r\nContent-Length: 21\r\n\r\n"
       "username=a&password=b"},
      {"OwnContentType", "content-type: text/plain\r\n", "abc",
       "Accept-Language: zh-cn\r\nContent-Length: 3\r\n\r\nabc"},
      {"EmptyBody", "", "", "Accept-Language: zh-cn\r\n\r\n"},
  };
  for (const auto& c : cases) {
    // A fresh server per case, since each holds a single answer.
    RawServer server({HttpResponse("ok")});
    EXPECT_EQ(FetchPage(server.Base() + "/User/LoginCheck.aspx", "POST", "", c.headers, c.body),
              "ok")
        << c.name;
    auto req = server.Requests();
    ASSERT_EQ(req.size(), 1u) << c.name;
    // Comparing only up to "HTTP/1." lets either minor version pass.
    EXPECT_EQ(req[0].substr(0, 34), "POST /User/LoginCheck.aspx HTTP/1.") << c.name;
    EXPECT_EQ(req[0].substr(req[0].size() - c.expectedTail.size()), c.expectedTail) << c.name;
    size_t types = 0;
    // Searching for "ontent-" counts Content- and content- headers alike, so a body request must
    // show exactly two: one type, own or added, and one length.
    for (size_t p = 0; (p = req[0].find("ontent-", p)) != std::string::npos; ++p) ++types;
    EXPECT_EQ(types, c.body.empty() ? 0u : 2u) << c.name << ": " << req[0];
  }
}

// Only GET and POST are sent; PUT gives the failure result of FetchPageBytes, 255 zero bytes, and
// leaves the headers argument as it was.
TEST_F(FetchTest, OtherMethodsFailWithoutSending) {
  RawServer server({HttpResponse("never")});
  std::string headers = "unchanged";
  std::string bytes = FetchPageBytes(server.Base() + "/x", "PUT", "", "", "", &headers);
  EXPECT_EQ(bytes, std::string(255, '\0'));
  EXPECT_EQ(headers, "unchanged");
  // FetchPage gives "" for the same failure, and a connection count of zero shows neither call
  // opened one.
  EXPECT_EQ(FetchPage(server.Base() + "/x", "DELETE"), "");
  EXPECT_EQ(server.ConnectionCount(), 0u);
}

TEST_F(FetchTest, ResponseHeaderBlockAndItsSizeLimit) {
  // A header block as the server sends it, without the blank line that ends it.
  const std::string small = "HTTP/1.1 200 OK\r\nContent-Length: 2\r\nX-A: b\r\n";
  // A block of exactly 1,023 bytes still fits with its terminating zero; 1,024 does not.
  auto padded = [](size_t total) {
    std::string head = "HTTP/1.1 200 OK\r\nContent-Length: 2\r\nSet-Cookie: big=1\r\nX-Pad: ";
    // padded(total) gives a block of exactly total bytes: the fixed head, then padding of total
    // minus the head's size minus 2, then the 2-byte line end; padded(1023) is 1,023 bytes long.
    return head + std::string(total - head.size() - 2, 'p') + "\r\n";
  };
  struct {
    std::string block;
    bool delivered;
  } cases[] = {{small, true}, {padded(1023), true}, {padded(1024), false}, {padded(2048), false}};
  for (const auto& c : cases) {
    // The blank line ends the block and "ok" is the 2-byte body that Content-Length announces.
    RawServer server({c.block + "\r\nok"});
    std::string headers;
    EXPECT_EQ(FetchPage(server.Base() + "/", "", "", "", "", &headers), "ok");
    // A delivered block is the received text up to and including its last header line end; an
    // oversized one is replaced by 1,024 spaces while the body still arrives.
    EXPECT_EQ(headers, c.delivered ? c.block : std::string(1024, ' ')) << c.block.size();
    // A block that is not delivered gives no cookie either.
    bool hasCookie = !CookieJar::Instance().HeaderFor("127.0.0.1", "/", false).empty();
    EXPECT_EQ(hasCookie, c.delivered && c.block.find("Set-Cookie") != std::string::npos);
    // The jar is a singleton, so each case starts with no cookies.
    CookieJar::Instance().Clear();
  }
}

TEST_F(FetchTest, CookiesAreCapturedAndSentByBothRoutines) {
  // The second Set-Cookie is in lower case, so both spellings of the header name must be taken.
  RawServer server({HttpResponse("in",
                                 "Set-Cookie: member=alice%20x; path=/\r\nset-cookie: "
                                 "token=a=b; expires=Fri, 01 Jan 2100 00:00:00 GMT\r\n"),
                    HttpResponse("page"), HttpResponse("file")});
  FetchPage(server.Base() + "/User/LoginCheck.aspx", "POST", "", "", "u=1");
  FetchPage(server.Base() + "/User/index.aspx");
  // ReadUrlBytes uses the same jar, so it must send the cookies set by the FetchPage answer.
  ReadUrlBytes(server.Base() + "/ad/x.txt");
  auto req = server.Requests();
  ASSERT_EQ(req.size(), 3u);
  // The name ends at the first "="; the rest, attributes included, is the data.
  EXPECT_NE(req[1].find("\r\nCookie: member=alice%20x; token=a=b\r\n"), std::string::npos)
      << req[1];
  EXPECT_NE(req[2].find("\r\nCookie: member=alice%20x; token=a=b\r\n"), std::string::npos)
      << req[2];

  // Only the cookie with an expiry is written, to a file the user alone can read.
  std::ifstream in(dir_ / "cookies.txt");
  // Reads the whole cookie file into one string.
  std::string file((std::istreambuf_iterator<char>(in)), {});
  // In the file a tab separates the name from the value.
  EXPECT_NE(file.find("token\ta=b"), std::string::npos);
  EXPECT_EQ(file.find("member"), std::string::npos);
  struct stat st {};
  ASSERT_EQ(stat((dir_ / "cookies.txt").c_str(), &st), 0);
  // Only the permission bits are compared: read and write for the owner, nothing for group or
  // others.
  EXPECT_EQ(st.st_mode & 0777, 0600u);

  // A new program start reads it back.
  SetCookieFile((dir_ / "cookies.txt").string());
  // After the reload only the cookie with an expiry is back; member had none and so was not in the
  // file.
  EXPECT_EQ(CookieJar::Instance().HeaderFor("127.0.0.1", "/", false), "token=a=b");
  EXPECT_EQ(CookieJar::Instance().HeaderFor("other.host", "/", false), "");

  // Logging out forgets the host's cookies, in memory and in the file; others stay.
  CookieJar::Instance().Store("other.host", "keep", "1; max-age=3600");
  ForgetCookies("127.0.0.1");
  EXPECT_EQ(CookieJar::Instance().HeaderFor("127.0.0.1", "/", false), "");
  // Loading the file again shows that ForgetCookies rewrote it without the forgotten host and with
  // the other host's cookie.
  SetCookieFile((dir_ / "cookies.txt").string());
  EXPECT_EQ(CookieJar::Instance().HeaderFor("127.0.0.1", "/", false), "");
  EXPECT_EQ(CookieJar::Instance().HeaderFor("other.host", "/", false), "keep=1");
}

TEST_F(FetchTest, ZeroByteInBody) {
  // The explicit length keeps the zero byte and the three bytes after it in the string.
  const std::string body("abc\0def", 7);
  RawServer server({HttpResponse(body), HttpResponse(body)});
  // FetchPageBytes keeps all 7 bytes; FetchPage's result ends at the zero, giving "abc", and each
  // call uses up one answer.
  EXPECT_EQ(FetchPageBytes(server.Base() + "/"), body);
  EXPECT_EQ(FetchPage(server.Base() + "/"), "abc");
}

TEST_F(FetchTest, RedirectWithinTheSiteGivesTheFinalResponsesHeaders) {
  struct {
    const char* name;
    std::string location;  // {port} stands for the site's port
  } cases[] = {
      {"Absolute", "http://127.0.0.1:{port}/end"},
      {"SchemeInCapitals", "HTTP://127.0.0.1:{port}/end"},
      {"Relative", "/end"},
      {"SchemeRelative", "//127.0.0.1:{port}/end"},
  };
  for (const auto& c : cases) {
    CookieJar::Instance().Clear();
    // The server starts with no answers because the port is known only once it runs; the redirect,
    // which names the port, is added after.
    RawServer server({});
    std::string location = ReplaceAll(c.location, "{port}", std::to_string(server.Port()));
    server.Add(
        HttpResponse("", "Location: " + location + "\r\nSet-Cookie: hop=1\r\n", "302 Found"));
    server.Add(HttpResponse("final", "X-Final: 1\r\n"));
    std::string headers;
    EXPECT_EQ(FetchPage(server.Base() + "/start", "POST", "", "", "a=1", &headers), "final")
        << c.name;
    // The headers argument holds the final 200 answer, not the 302.
    EXPECT_EQ(headers.substr(0, 15), "HTTP/1.1 200 OK") << c.name;
    EXPECT_NE(headers.find("X-Final: 1\r\n"), std::string::npos) << c.name;
    auto req = server.Requests();
    ASSERT_EQ(req.size(), 2u) << c.name;
    // A redirected POST continues as a GET without its body headers, with the redirect's
    // cookie.
    EXPECT_EQ(req[1].substr(0, 13), "GET /end HTTP") << c.name;
    // No Content- header of any kind may remain on the redirected GET.
    EXPECT_EQ(req[1].find("Content-"), std::string::npos) << c.name;
    EXPECT_NE(req[1].find("\r\nCookie: hop=1\r\n"), std::string::npos) << c.name;
    EXPECT_EQ(CookieJar::Instance().HeaderFor("127.0.0.1", "/", false), "hop=1") << c.name;
  }
}

TEST_F(FetchTest, UnreachableAndSilentServers) {
  // A silent server ends by the idle limit, with what arrived (nothing); the whole-fetch limit
  // (120 s) would give the failure bytes instead.
  SetTimeLimits(std::chrono::seconds(5), std::chrono::milliseconds(300));
  int port;
  {
    RawServer gone({});
    // The server is gone at the end of the block, so nothing is expected to listen on its port any
    // more.
    port = gone.Port();
  }
  std::string headers = "unchanged";
  // A failed connection gives FetchPageBytes's 255 zero bytes and leaves the headers; ReadUrlBytes
  // gives "" instead.
  EXPECT_EQ(
      FetchPageBytes("http://127.0.0.1:" + std::to_string(port) + "/", "", "", "", "", &headers),
      std::string(255, '\0'));
  EXPECT_EQ(headers, "unchanged");
  EXPECT_EQ(ReadUrlBytes("http://127.0.0.1:" + std::to_string(port) + "/x"), "");

  // Two empty answers, one per call, so the server sends nothing back on either connection.
  RawServer silent({std::string(), std::string()});
  EXPECT_EQ(FetchPageBytes(silent.Base() + "/", "", "", "", "", &headers), "");
  // A silent server gives an empty body and the 1,024 spaces of an undelivered header block,
  // unlike a refused connection.
  EXPECT_EQ(headers, std::string(1024, ' '));
  EXPECT_EQ(ReadUrlBytes(silent.Base() + "/x"), "");
}

TEST_F(FetchTest, ReadUrlBytesRequest) {
  RawServer server({HttpResponse("file body"), HttpResponse("x")});
  // The fragment after "#" is not sent; the request line carries only the path.
  EXPECT_EQ(ReadUrlBytes(server.Base() + "/ad/pagewisp/ad2.txt#part"), "file body");
  // An address with a user part must bring a Basic Authorization header; the answer "x" is used up
  // but not checked.
  ReadUrlBytes("http://user:pw@127.0.0.1:" + std::to_string(server.Port()) + "/p");
  auto req = server.Requests();
  ASSERT_EQ(req.size(), 2u);
  EXPECT_EQ(req[0],
            "GET /ad/pagewisp/ad2.txt HTTP/1.0\r\n" + Host(server) + kUa + "Accept: */*\r\n\r\n");
  EXPECT_NE(req[1].find("Authorization: Basic dXNlcjpwdw==\r\n"), std::string::npos);
  // An unparsable address gives "" and uses no answer.
  EXPECT_EQ(ReadUrlBytes("not an address"), "");
}

// Host names come out in lower case, the scheme is read without regard to letter case, a missing
// scheme means plain HTTP, the ports default to 80 and 443, a missing path becomes "/", and an
// address inside the query does not change the parse.
TEST(SiteAddressTest, HttpAndHttpsAddresses) {
  struct {
    const char* url;
    bool secure;
    const char* host;
    int port;
    const char* path;
  } cases[] = {
      {"http://Velto.Example:8080/Book/a.aspx?id=1", false, "velto.example", 8080,
       "/Book/a.aspx?id=1"},
      {"http://velto.example", false, "velto.example", 80, "/"},
      {"velto.example/a", false, "velto.example", 80, "/a"},
      {"https://Velto.Example/Book/a.aspx?id=1", true, "velto.example", 443, "/Book/a.aspx?id=1"},
      {"HTTPS://velto.example:8443", true, "velto.example", 8443, "/"},
      {"https://velto.example/go?to=http://x/", true, "velto.example", 443, "/go?to=http://x/"},
      {"HTTP://Velto.Example:8080/a", false, "velto.example", 8080, "/a"},
      {"Http://velto.example/go?to=http://x/", false, "velto.example", 80, "/go?to=http://x/"},
  };
  for (const auto& c : cases) {
    SiteAddress a = ParseSiteAddress(c.url);
    EXPECT_EQ(a.secure, c.secure) << c.url;
    EXPECT_EQ(a.host, c.host) << c.url;
    EXPECT_EQ(a.port, c.port) << c.url;
    EXPECT_EQ(a.path, c.path) << c.url;
  }
}

TEST_F(FetchTest, HttpsAddressesAreFetchedOverTls) {
  // The raw server speaks no TLS: the fetch fails, but what reached it is a TLS hello, at the
  // address's port.
  RawServer server({HttpResponse("plain"), HttpResponse("plain")});
  const std::string secure = "https://127.0.0.1:" + std::to_string(server.Port());
  EXPECT_EQ(FetchPage(secure + "/Book/ShowBookList.aspx?page=1"), "");
  EXPECT_EQ(ReadUrlBytes(secure + "/ad/x.txt"), "");
  auto req = server.Requests();
  ASSERT_EQ(req.size(), 2u);
  // Each of the two calls reached the server once, and each opened with TLS bytes rather than an
  // HTTP line.
  for (const std::string& r : req) {
    ASSERT_FALSE(r.empty());
    EXPECT_EQ(r[0], '\x16');  // a TLS handshake record
  }
}

TEST_F(FetchTest, StoreLimitsLeastRecentlyUsedFirst) {
  auto& jar = CookieJar::Instance();
  auto host = [](int h) { return "h" + std::to_string(h) + ".example"; };
  auto count = [&](const std::string& domain) {
    auto all = jar.All();
    return std::count_if(all.begin(), all.end(),
                         [&](const Cookie& c) { return c.domain == domain; });
  };
  // 4 KB for name and value together.
  jar.Store("velto.com", "n", std::string(CookieJar::kMaxCookieBytes - 1, 'v'));
  jar.Store("velto.com", "m", std::string(CookieJar::kMaxCookieBytes, 'v'));
  EXPECT_EQ(jar.All().size(), 1u);
  jar.Clear();

  // 60 hosts of 50 cookies fill the store; h0's were sent just now, h1's are the least
  // recently used, so a 61st host takes their places.
  for (int h = 0; h < 60; ++h) {
    for (int i = 0; i < 50; ++i) jar.Store(host(h), "c" + std::to_string(i), "1");
  }
  EXPECT_EQ(jar.All().size(), CookieJar::kMaxCookies);
  // HeaderFor marks h0's cookies as just used, so h1's become the oldest.
  EXPECT_FALSE(jar.HeaderFor(host(0), "/", false).empty());
  // These 50 new cookies push out 50 old ones, all of them h1's.
  for (int i = 0; i < 50; ++i) jar.Store(host(60), "c" + std::to_string(i), "1");
  EXPECT_EQ(jar.All().size(), CookieJar::kMaxCookies);
  EXPECT_EQ(count(host(1)), 0);
  EXPECT_EQ(count(host(0)), 50);
  EXPECT_EQ(count(host(60)), 50);

  // A 51st cookie of a host takes the place of that host's least recently used.
  jar.HeaderFor(host(2), "/", false);
  jar.Store(host(2), "c0", "fresh");  // stored again: now the most recent
  // The 51st cookie of h2 pushes out one of its own, which the test expects to be c1 and not the
  // refreshed c0.
  jar.Store(host(2), "c50", "1");
  EXPECT_EQ(count(host(2)), 50);
  std::string sent = jar.HeaderFor(host(2), "/", false);
  EXPECT_EQ(sent.find("c1="), std::string::npos) << sent;
  EXPECT_NE(sent.find("c0=fresh"), std::string::npos) << sent;
  EXPECT_NE(sent.find("c50=1"), std::string::npos) << sent;
}

// Each case sets both variables and the expected path: XDG_DATA_HOME counts only when absolute,
// otherwise HOME/.local/share is used, and with neither usable the result is "", no file.
TEST(CookiePlaceTest, DataFolderOrNone) {
  struct {
    const char* xdg;   // nullptr: unset
    const char* home;  // nullptr: unset
    std::string file;
  } cases[] = {
      {"/data", "/home/u", "/data/zorvik-reader/cookies.txt"},
      {nullptr, "/home/u", "/home/u/.local/share/zorvik-reader/cookies.txt"},
      {"relative", "/home/u", "/home/u/.local/share/zorvik-reader/cookies.txt"},
      {nullptr, nullptr, ""},
      {"", "", ""},
  };
  const char* xdg = std::getenv("XDG_DATA_HOME");
  const char* home = std::getenv("HOME");
  // Copies are taken because the pointers from getenv may change once the variables are set again.
  const std::string savedXdg = xdg ? xdg : "", savedHome = home ? home : "";
  auto put = [](const char* name, const char* value) {
    // A null value unsets the variable rather than setting it empty, so unset and empty are both
    // tested.
    value ? setenv(name, value, 1) : unsetenv(name);
  };
  for (const auto& c : cases) {
    put("XDG_DATA_HOME", c.xdg);
    put("HOME", c.home);
    EXPECT_EQ(DefaultCookieFile(), c.file)
        << (c.xdg ? c.xdg : "-") << " " << (c.home ? c.home : "-");
  }
  // The saved pointers tell whether each variable was set before, so an unset one is left unset
  // again.
  put("XDG_DATA_HOME", xdg ? savedXdg.c_str() : nullptr);
  put("HOME", home ? savedHome.c_str() : nullptr);
}

// The two ends of a hostile case: the site the fetch goes to, and another server that no
// request may reach.
struct Servers {
  // Base addresses of the two servers; sitePort lets cases build addresses with another host or
  // scheme at the site's port.
  std::string site, other;
  int sitePort = 0;
};

// kSitePage calls FetchPageBytes directly; kSitePageViaProxy does too, but names the host
// velto.com and goes through the site server as its proxy; kPlainRead calls ReadUrlBytes.
enum class Routine { kSitePage, kSitePageViaProxy, kPlainRead };

// What a hostile or broken answer must give, and what the next normal request then carries.
struct HostileCase {
  const char* name;
  // Answers are built from the running servers because their ports are only known then.
  std::function<std::vector<test::Answer>(const Servers&)> answers;
  size_t siteRequests = 1;  // requests the fetch makes of the site
  bool fails = false;       // the routine's failure result; otherwise body
  std::string body = {};
  std::string nextCookie = {};  // the Cookie header of the next request ("" none)
  Routine routine = Routine::kSitePage;
  // Only the trickle may end by the deadline; the others' lies beyond the test's own time
  // limit, so an answer that outlasts its bound fails the test.
  std::chrono::milliseconds deadline = std::chrono::minutes(10);
  std::function<bool(const std::filesystem::path& folder)> prepare = {};  // false: cannot here
  // Runs after both fetches with the case's folder, for checks beyond the shared ones.
  std::function<void(const std::filesystem::path& folder)> check = {};
  std::string stderrLine = {};  // a part of the one line on standard error, if any
};

const std::string kFuture = "4102444800";  // 2100-01-01

// Builds one line of the tab-separated cookie file: domain, FALSE, path "/", FALSE, the far
// expiry, name and value.
std::string FileLine(const std::string& name, const std::string& value,
                     const std::string& domain = "127.0.0.1") {
  return domain + "\tFALSE\t/\tFALSE\t" + kFuture + "\t" + name + "\t" + value + "\n";
}

using test_files::ReadFile;

void WriteFile(const std::filesystem::path& p, const std::string& text) {
  // Binary mode writes carriage returns and zero bytes exactly as given.
  std::ofstream(p, std::ios::binary) << text;
}

std::string CookieLine(const std::string& request) {
  size_t at = request.find("\r\nCookie: ");
  if (at == std::string::npos) return {};
  // Skips the 10 bytes of "\r\nCookie: " so the result is the header's value alone; with no Cookie
  // header the result is "".
  at += 10;
  return request.substr(at, request.find("\r\n", at) - at);
}

std::vector<HostileCase> HostileCases() {
  auto answer = [](std::string text) {
    // An answer that does not depend on the servers.
    return [text](const Servers&) { return std::vector<test::Answer>{text}; };
  };
  auto redirectTo = [](std::function<std::string(const Servers&)> where) {
    return [where](const Servers& s) {
      // Each redirect also sets a lasting cookie; as the failing redirect cases expect no Cookie
      // on the next request, a refused redirect must not keep it.
      return std::vector<test::Answer>{HttpResponse(
          "", "Location: " + where(s) + "\r\nSet-Cookie: hop=1; max-age=1000\r\n", "302 Found")};
    };
  };
  // A plain cookie that must survive beside the rejected ones.
  const std::string letter = "Set-Cookie: good=1\r\n";
  const std::string folderCookies = FileLine("old", "1");
  // Checks that the cookie file still holds exactly the one line written before the fetch.
  auto sameFileAfter = [folderCookies](const std::filesystem::path& folder) {
    EXPECT_EQ(ReadFile(folder / "cookies.txt"), folderCookies);
  };

  // Five redirects within the site, each setting 15 cookies of about 3.9 KB (and the first a
  // cookie of 5 KB): the store keeps 50 of them, the most recently used.
  std::vector<std::string> bombHeaders(5);
  std::string bombNext;
  // n numbers the cookies across hops, b0 to b74; only b25 to b74, the last 50 stored, go into the
  // expected next Cookie value, and the 5,000-byte cookie is over the per-cookie limit.
  for (int hop = 0, n = 0; hop < 5; ++hop) {
    if (hop == 0) bombHeaders[0] += "Set-Cookie: huge=" + std::string(5000, 'h') + "\r\n";
    for (int i = 0; i < 15; ++i, ++n) {
      std::string cookie = "b" + std::to_string(n) + "=" + std::string(3900, 'v');
      bombHeaders[hop] += "Set-Cookie: " + cookie + "; max-age=1000\r\n";
      if (n >= 25) bombNext += (bombNext.empty() ? "" : "; ") + cookie;
    }
  }

  return {
      {.name = "BodyOverTheLimit",
       .answers = answer(HttpResponse(std::string(kMaxBodyBytes + 1, 'b'))),
       .fails = true},
      {.name = "BodyAtTheLimit",
       .answers = answer(HttpResponse(std::string(kMaxBodyBytes, 'b'))),
       .body = std::string(kMaxBodyBytes, 'b')},
      {.name = "EndlessChunkedBody",
       .answers = [](const Servers&) { return std::vector{test::EndlessChunkedBody()}; },
       .fails = true},
      {.name = "TrickleOutlastsTheDeadline",
       .answers =
           [](const Servers&) {
             // The headers promise 100,000 bytes that arrive too slowly, so only this case's 300
             // ms deadline can end the fetch.
             return std::vector{
                 test::Trickle("HTTP/1.1 200 OK\r\nContent-Length: 100000\r\n\r\n", 100)};
           },
       .fails = true,
       .deadline = std::chrono::milliseconds(300)},
      {.name = "OversizedHeadersOnARedirect",
       .answers =
           [](const Servers&) {
             std::string pad;
             // Adds 1 KB header lines until the block is past kMaxHeaderBytes, so the redirect
             // itself is over the limit and its cookie must not be kept.
             while (pad.size() <= kMaxHeaderBytes)
               pad += "X-Pad: " + std::string(1000, 'p') + "\r\n";
             return std::vector<test::Answer>{
                 "HTTP/1.1 302 Found\r\nLocation: /end\r\n"
                 "Set-Cookie: hop=1\r\n" +
                 pad + "Content-Length: 0\r\n\r\n"};
           },
       .fails = true},
      {.name = "RedirectToAnotherPort",
       .answers = redirectTo([](const Servers& s) { return s.other + "/x"; }),
       .fails = true},
      {.name = "RedirectToAnotherHost",
       .answers = redirectTo([](const Servers& s) {
         // Same port and address, but another host name, still counts as leaving the site.
         return "http://localhost:" + std::to_string(s.sitePort) + "/x";
       }),
       .fails = true},
      {.name = "RedirectToAnotherScheme",
       .answers = redirectTo([](const Servers& s) {
         // The same address and port over https counts as another scheme.
         return "https://127.0.0.1:" + std::to_string(s.sitePort) + "/x";
       }),
       .fails = true},
      {.name = "RedirectToAnotherKindOfAddress",
       .answers = redirectTo([](const Servers&) { return std::string("ftp://127.0.0.1/x"); }),
       .fails = true},
      {.name = "PlainReadRedirectedElsewhere",
       .answers = redirectTo([](const Servers& s) { return s.other + "/x"; }),
       .fails = true,
       .routine = Routine::kPlainRead},
      {.name = "PlainReadOfAnEndlessBody",
       .answers = [](const Servers&) { return std::vector{test::EndlessChunkedBody()}; },
       .fails = true,
       .routine = Routine::kPlainRead},
      {.name = "ControlBytesInCookies",
       .answers =
           answer(HttpResponse("ok", letter + "Set-Cookie: cr=a\rb; max-age=1000\r\n"
                                              "Set-Cookie: tab=a\tb; max-age=1000\r\n"
                                              "Set-Cookie: na;me=1\r\n"
                                              "Set-Cookie: path=1; path=/\tx; max-age=1000\r\n")),
       .body = "ok",
       .nextCookie = "good=1",
       .check =
           [](const std::filesystem::path& folder) {
             // good=1 has no expiry and the lasting cookies with a carriage return or tab are
             // refused, so nothing is left to write and no file appears.
             EXPECT_FALSE(std::filesystem::exists(folder / "cookies.txt"));
           }},
      {.name = "LineFeedInACookie",
       // The line feed would have planted a second line, a lasting cookie, in the cookie file.
       // What follows it is no header line, so the HTTP library gives up on the answer: what
       // had arrived of the body, nothing, is the result.
       .answers =
           answer(HttpResponse("ok", letter + "Set-Cookie: lf=a\n127.0.0.1\tFALSE\t/\tFALSE\t" +
                                         kFuture + "\tplanted\t1; max-age=1000\r\n")),
       .body = "",
       .nextCookie = "good=1",
       .check =
           [](const std::filesystem::path& folder) {
             // As in the case before, nothing lasting is stored, so no file is written.
             EXPECT_FALSE(std::filesystem::exists(folder / "cookies.txt"));
           }},
      {.name = "CookieBomb",
       .answers =
           [bombHeaders](const Servers&) {
             // Five redirects to /more, each with one hop's cookies, then the page; six requests
             // in all.
             std::vector<test::Answer> chain;
             for (const std::string& h : bombHeaders) {
               chain.emplace_back(HttpResponse("", "Location: /more\r\n" + h, "302 Found"));
             }
             chain.emplace_back(HttpResponse("landed"));
             return chain;
           },
       .siteRequests = 6,
       .body = "landed",
       .nextCookie = bombNext,
       .check =
           [](const std::filesystem::path& folder) {
             // Per-domain limit reached exactly, no more.
             EXPECT_EQ(CookieJar::Instance().All().size(), CookieJar::kMaxPerDomain);
             std::string file = ReadFile(folder / "cookies.txt");
             // The file has one line per kept cookie plus its heading line.
             EXPECT_EQ(std::count(file.begin(), file.end(), '\n'), 51);  // the head and 50
           }},
      {.name = "DomainOfATopLevelName",
       .answers = answer(HttpResponse("ok",
                                      "Set-Cookie: wide=1; Domain=com\r\n"
                                      "Set-Cookie: dot=1; Domain=.com\r\n"
                                      "Set-Cookie: elsewhere=1; Domain=example.com\r\n"
                                      "Set-Cookie: site=1; Domain=.Velto.com\r\n")),
       .body = "ok",
       .nextCookie = "site=1",
       .routine = Routine::kSitePageViaProxy,
       .check =
           [](const std::filesystem::path&) {
             // Through the proxy the host is velto.com: Domain values of a top-level name or of
             // another site are refused, while ".Velto.com" is taken in any letter case and
             // reaches a subdomain.
             auto& jar = CookieJar::Instance();
             EXPECT_EQ(jar.HeaderFor("example.com", "/", false), "");
             EXPECT_EQ(jar.HeaderFor("other.com", "/", false), "");
             EXPECT_EQ(jar.HeaderFor("www.velto.com", "/", false), "site=1");
           }},
      {.name = "DomainOfAnAddressSuffix",
       .answers = answer(HttpResponse("ok",
                                      "Set-Cookie: wide=1; Domain=0.0.1\r\n"
                                      "Set-Cookie: own=1; Domain=127.0.0.1\r\n")),
       .body = "ok",
       .nextCookie = "own=1",
       .check =
           [](const std::filesystem::path&) {
             // A Domain that is only the tail of a numeric address is refused; the exact address
             // is kept but does not match a longer address ending with it.
             auto& jar = CookieJar::Instance();
             EXPECT_EQ(jar.HeaderFor("10.0.0.1", "/", false), "");
             EXPECT_EQ(jar.HeaderFor("1.127.0.0.1", "/", false), "");
           }},
      {.name = "HugeMaxAge",
       .answers =
           answer(HttpResponse("ok",
                               "Set-Cookie: far=1; Max-Age=9223372036854775807\r\n"
                               "Set-Cookie: farther=1; max-age=99999999999999999999999\r\n")),
       .body = "ok",
       .nextCookie = "far=1; farther=1",
       .check =
           [](const std::filesystem::path& folder) {
             // A max-age past the 64-bit range does not wrap: the file shows the largest 64-bit
             // expiry, and both cookies are read back and sent after a reload.
             EXPECT_NE(ReadFile(folder / "cookies.txt").find("\t9223372036854775807\tfar\t1\n"),
                       std::string::npos);
             SetCookieFile((folder / "cookies.txt").string());  // as at the next start
             EXPECT_EQ(CookieJar::Instance().HeaderFor("127.0.0.1", "/", false),
                       "far=1; farther=1");
           }},
      {.name = "CorruptCookieFile",
       .answers = answer(HttpResponse("ok")),
       .body = "ok",
       .nextCookie = "good=1",
       .prepare =
           [](const std::filesystem::path& folder) {
             // Of all these lines only good=1 passes; the rest have too few or too many fields,
             // control or zero bytes, a bad flag, path or expiry, a name with "=", an oversized
             // value, a too-wide domain or a past expiry, or no text at all, and the shared check
             // expects nothing on standard error for them.
             WriteFile(folder / "cookies.txt",
                       "# Netscape HTTP Cookie File\n" + FileLine("good", "1") +
                           "a line without fields\n" + FileLine("cr", "x\r") +
                           "127.0.0.1\tFALSE\t/\tFALSE\tsoon\tnumber\t1\n"
                           "127.0.0.1\tMAYBE\t/\tFALSE\t" +
                           kFuture + "\tflag\t1\n" + "127.0.0.1\tFALSE\tnoslash\tFALSE\t" +
                           kFuture + "\tpath\t1\n" + FileLine("na=me", "1") +
                           FileLine("extra", "1\t2") + FileLine("nul", std::string("a\0b", 3)) +
                           FileLine("big", std::string(5000, 'x')) + "0.0.1\tTRUE\t/\tFALSE\t" +
                           kFuture + "\twide\t1\n" + "com\tTRUE\t/\tFALSE\t" + kFuture +
                           "\ttld\t1\n" + "127.0.0.1\tFALSE\t/\tFALSE\t1000\texpired\t1\n" +
                           "\xff\xfe\x01\n");
             return true;
           },
       .check =
           [](const std::filesystem::path&) {
             EXPECT_EQ(CookieJar::Instance().All().size(), 1u);
             // The "com" line marked for subdomains must not apply to velto.com.
             EXPECT_EQ(CookieJar::Instance().HeaderFor("velto.com", "/", false), "");
           }},
      {.name = "OversizedCookieFile",
       .answers = answer(HttpResponse("ok")),
       .body = "ok",
       .prepare =
           [](const std::filesystem::path& folder) {
             std::string text = FileLine("good", "1");
             // Comment lines of 100 bytes grow the file just past kMaxFileBytes, so the whole
             // file, good line included, is ignored and no cookie is sent next.
             while (text.size() <= CookieJar::kMaxFileBytes)
               text += "#" + std::string(99, ' ') + "\n";
             WriteFile(folder / "cookies.txt", text);
             return true;
           },
       .stderrLine = "is larger than 1 MB and is ignored"},
      {.name = "CookieFolderOfSomeoneElse",
       .answers = answer(HttpResponse("ok", "Set-Cookie: fresh=1; max-age=1000\r\n")),
       .body = "ok",
       .nextCookie = "fresh=1",  // in memory only
       .prepare =
           [folderCookies](const std::filesystem::path& folder) {
             WriteFile(folder / "cookies.txt", folderCookies);
             // Giving the folder to another user needs root; a false result makes the loop skip
             // the case.
             return chown(folder.c_str(), 65534, 65534) == 0;  // needs root
           },
       .check = sameFileAfter,
       .stderrLine = "is not private"},
      {.name = "CookieFolderWritableByOthers",
       .answers = answer(HttpResponse("ok", "Set-Cookie: fresh=1; max-age=1000\r\n")),
       .body = "ok",
       .nextCookie = "fresh=1",
       .prepare =
           [folderCookies](const std::filesystem::path& folder) {
             WriteFile(folder / "cookies.txt", folderCookies);
             // A folder anyone can write to is refused as well: the file is left as it was and the
             // new cookie is kept in memory only.
             return chmod(folder.c_str(), 0777) == 0;
           },
       .check = sameFileAfter,
       .stderrLine = "is not private"},
      {.name = "CookieFileCannotBeSaved",
       .answers =
           [](const Servers&) {
             // Both answers set a lasting cookie, so saving is tried at least twice while the
             // standard error check allows only one line.
             return std::vector<test::Answer>{
                 HttpResponse("", "Location: /end\r\nSet-Cookie: one=1; max-age=1000\r\n",
                              "302 Found"),
                 HttpResponse("end", "Set-Cookie: two=1; max-age=1000\r\n")};
           },
       .siteRequests = 2,
       .body = "end",
       .nextCookie = "one=1; two=1",
       .prepare =
           [](const std::filesystem::path& folder) {
             // A folder where the file should be: every save fails, and says so once.
             std::filesystem::create_directory(folder / "cookies.txt");
             WriteFile(folder / "cookies.txt" / "x", "x");
             return true;
           },
       .stderrLine = "cannot save the cookies"},
      {.name = "NoPlaceForTheCookieFile",
       .answers = answer(HttpResponse("ok", "Set-Cookie: fresh=1; max-age=1000\r\n")),
       .body = "ok",
       .nextCookie = "fresh=1",
       .prepare =
           [](const std::filesystem::path&) {
             // An empty name means no cookie file at all.
             SetCookieFile("");
             return true;
           },
       .stderrLine = "cookies are kept in memory only"},
  };
}

TEST_F(FetchTest, HostileAnswers) {
  for (const HostileCase& c : HostileCases()) {
    SCOPED_TRACE(c.name);
    // The case's deadline applies to the whole fetch; the other two limits are kept short for
    // every case.
    SetTimeLimits(std::chrono::seconds(5), std::chrono::seconds(2), c.deadline);
    std::filesystem::remove_all(dir_);
    std::filesystem::create_directory(dir_);
    // owner_all gives the folder mode 0700, so it starts private and only the cases that change it
    // are treated as not private.
    std::filesystem::permissions(dir_, std::filesystem::perms::owner_all);
    SetCookieFile((dir_ / "cookies.txt").string());
    // Any connection to this server means a redirect was followed off the site.
    RawServer other({HttpResponse("other", "Set-Cookie: other=1; max-age=1000\r\n")});
    // The site server starts empty so prepare can run, and a case be skipped, before answers are
    // queued.
    RawServer site({});
    if (c.prepare && !c.prepare(dir_)) {
      std::printf("%s: cannot be set up without root, left out\n", c.name);
      continue;
    }
    for (test::Answer& a : c.answers({site.Base(), other.Base(), site.Port()})) site.Add(a);
    // The answer for the follow-up request, which must work after whatever the case did.
    site.Add(HttpResponse("next"));

    const bool proxied = c.routine == Routine::kSitePageViaProxy;
    const std::string base = proxied ? "http://velto.com" : site.Base();
    // In the proxied case the address names velto.com, but the request is sent to the site
    // server's port.
    const std::string proxy = proxied ? "127.0.0.1:" + std::to_string(site.Port()) : "";
    testing::internal::CaptureStderr();
    std::string headers = "unchanged";
    // The headers argument starts as "unchanged" so a failure that writes nothing to it shows.
    std::string got = c.routine == Routine::kPlainRead
                          ? ReadUrlBytes(base + "/page")
                          : FetchPageBytes(base + "/page", "", proxy, "", "", &headers);
    // The follow-up fetch shows which cookies survived, through its Cookie line.
    const std::string next = FetchPage(base + "/next", "", proxy);
    const std::string err = testing::internal::GetCapturedStderr();

    // The two routines fail differently: ReadUrlBytes gives "", FetchPageBytes 255 zero bytes.
    const std::string failure = c.routine == Routine::kPlainRead ? "" : std::string(255, '\0');
    // EXPECT_TRUE with a short message keeps a failure from printing bodies of up to
    // kMaxBodyBytes.
    EXPECT_TRUE(got == (c.fails ? failure : c.body))
        << got.size() << " bytes: " << got.substr(0, 80);
    if (c.fails && c.routine != Routine::kPlainRead) {
      EXPECT_EQ(headers, "unchanged");
    }
    EXPECT_EQ(other.ConnectionCount(), 0u);
    EXPECT_EQ(next, "next");
    auto requests = site.Requests();
    // One more than the case's own requests, for the follow-up.
    EXPECT_EQ(requests.size(), c.siteRequests + 1);
    // The last request is the follow-up, whose Cookie value must match the case's expectation.
    EXPECT_EQ(CookieLine(requests.empty() ? "" : requests.back()), c.nextCookie);
    // Whatever was stored, no kept cookie may exceed the per-cookie byte limit.
    for (const Cookie& k : CookieJar::Instance().All()) {
      EXPECT_LE(k.name.size() + k.value.size(), CookieJar::kMaxCookieBytes);
    }
    if (c.stderrLine.empty()) {
      EXPECT_EQ(err, "");
    } else {
      EXPECT_NE(err.find(c.stderrLine), std::string::npos) << err;
      // A message must appear exactly once, as a single line.
      EXPECT_EQ(std::count(err.begin(), err.end(), '\n'), 1) << err;
    }
    // Case checks run last, after the shared ones, and may reload the cookie file.
    if (c.check) c.check(dir_);
  }
}

}  // namespace
}  // namespace zorvik::net
