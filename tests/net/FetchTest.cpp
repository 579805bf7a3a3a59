#include "net/Fetch.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <atomic>
#include <chrono>
#include <filesystem>
#include <fstream>

#include "net/CookieJar.h"
#include "net/RawServer.h"

namespace zorvik::net {
namespace {

using test::HttpResponse;
using test::RawServer;

const std::string kUa = "User-Agent: Mozilla/4.0 (compatible; MSIE 6.0; Windows NT 5.0)\r\n";
const std::string kAccept =
    "Accept: image/gif, image/x-xbitmap, image/jpeg, image/pjpeg, application/x-shockwave-flash, "
    "application/vnd.ms-excel, application/vnd.ms-powerpoint, application/msword, */*\r\n";

class FetchTest : public testing::Test {
 protected:
  void SetUp() override {
    dir_ = std::filesystem::temp_directory_path() /
           ("zorvik-fetch-" + std::to_string(getpid()) + "-" +
            testing::UnitTest::GetInstance()->current_test_info()->name());
    std::filesystem::remove_all(dir_);
    SetCookieFile((dir_ / "cookies.txt").string());
    CookieJar::Instance().Clear();
    SetPendingEventsHook({});
  }
  void TearDown() override {
    SetTimeLimits(60, 30);
    SetPendingEventsHook({});
    std::filesystem::remove_all(dir_);
  }
  static std::string Host(const RawServer& s) {
    return "Host: 127.0.0.1:" + std::to_string(s.Port()) + "\r\n";
  }
  std::filesystem::path dir_;
};

TEST_F(FetchTest, GetSendsExactlyTheListedHeaders) {
  RawServer server({HttpResponse("hello")});
  const std::string url = server.Base() + "/Book/ShowBookList.aspx?tclassid=1&page=2";
  EXPECT_EQ(FetchPage(url), "hello");
  ASSERT_EQ(server.Requests().size(), 1u);
  EXPECT_EQ(server.Requests()[0], "GET /Book/ShowBookList.aspx?tclassid=1&page=2 HTTP/1.1\r\n" +
                                      Host(server) + kUa + kAccept + "Referer: " + url +
                                      "\r\nAccept-Language: zh-cn\r\n\r\n");
}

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
  EXPECT_EQ(req[1], "GET /b HTTP/1.1\r\n" + Host(server) + kUa + "X-Extra: 1\r\n" + kAccept +
                        "Referer: " + server.Base() + "/b\r\nAccept-Language: zh-cn\r\n\r\n");
}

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
    RawServer server({HttpResponse("ok")});
    EXPECT_EQ(FetchPage(server.Base() + "/User/LoginCheck.aspx", "POST", "", c.headers, c.body),
              "ok")
        << c.name;
    auto req = server.Requests();
    ASSERT_EQ(req.size(), 1u) << c.name;
    EXPECT_EQ(req[0].substr(0, 34), "POST /User/LoginCheck.aspx HTTP/1.") << c.name;
    EXPECT_EQ(req[0].substr(req[0].size() - c.expectedTail.size()), c.expectedTail) << c.name;
    size_t types = 0;
    for (size_t p = 0; (p = req[0].find("ontent-", p)) != std::string::npos; ++p) ++types;
    EXPECT_EQ(types, c.body.empty() ? 0u : 2u) << c.name << ": " << req[0];
  }
}

TEST_F(FetchTest, OtherMethodsFailWithoutSending) {
  RawServer server({HttpResponse("never")});
  std::string headers = "unchanged";
  std::string bytes = FetchPageBytes(server.Base() + "/x", "PUT", "", "", "", &headers);
  EXPECT_EQ(bytes, std::string(255, '\0'));
  EXPECT_EQ(headers, "unchanged");
  EXPECT_EQ(FetchPage(server.Base() + "/x", "DELETE"), "");
  EXPECT_EQ(server.ConnectionCount(), 0u);
}

TEST_F(FetchTest, ResponseHeaderBlockAndItsSizeLimit) {
  const std::string small = "HTTP/1.1 200 OK\r\nContent-Length: 2\r\nX-A: b\r\n";
  // A block of exactly 1,023 bytes still fits with its terminating zero; 1,024 does not.
  auto padded = [](size_t total) {
    std::string head = "HTTP/1.1 200 OK\r\nContent-Length: 2\r\nSet-Cookie: big=1\r\nX-Pad: ";
    return head + std::string(total - head.size() - 2, 'p') + "\r\n";
  };
  struct {
    std::string block;
    bool delivered;
  } cases[] = {{small, true}, {padded(1023), true}, {padded(1024), false}, {padded(2048), false}};
  for (const auto& c : cases) {
    RawServer server({c.block + "\r\nok"});
    std::string headers;
    EXPECT_EQ(FetchPage(server.Base() + "/", "", "", "", "", &headers), "ok");
    EXPECT_EQ(headers, c.delivered ? c.block : std::string(1024, ' ')) << c.block.size();
    // A block that is not delivered gives no cookie either.
    bool hasCookie = !CookieJar::Instance().HeaderFor("127.0.0.1", "/", false).empty();
    EXPECT_EQ(hasCookie, c.delivered && c.block.find("Set-Cookie") != std::string::npos);
    CookieJar::Instance().Clear();
  }
}

TEST_F(FetchTest, CookiesAreCapturedAndSentByBothRoutines) {
  RawServer server({HttpResponse("in",
                                 "Set-Cookie: member=alice%20x; path=/\r\nset-cookie: "
                                 "token=a=b; expires=Fri, 01 Jan 2100 00:00:00 GMT\r\n"),
                    HttpResponse("page"), HttpResponse("file")});
  FetchPage(server.Base() + "/User/LoginCheck.aspx", "POST", "", "", "u=1");
  FetchPage(server.Base() + "/User/index.aspx");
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
  std::string file((std::istreambuf_iterator<char>(in)), {});
  EXPECT_NE(file.find("token\ta=b"), std::string::npos);
  EXPECT_EQ(file.find("member"), std::string::npos);
  struct stat st {};
  ASSERT_EQ(stat((dir_ / "cookies.txt").c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0600u);

  // A new program start reads it back.
  SetCookieFile((dir_ / "cookies.txt").string());
  EXPECT_EQ(CookieJar::Instance().HeaderFor("127.0.0.1", "/", false), "token=a=b");
  EXPECT_EQ(CookieJar::Instance().HeaderFor("other.host", "/", false), "");

  // Logging out forgets the host's cookies, in memory and in the file; others stay.
  CookieJar::Instance().Store("other.host", "keep", "1; max-age=3600");
  ForgetCookies("127.0.0.1");
  EXPECT_EQ(CookieJar::Instance().HeaderFor("127.0.0.1", "/", false), "");
  SetCookieFile((dir_ / "cookies.txt").string());
  EXPECT_EQ(CookieJar::Instance().HeaderFor("127.0.0.1", "/", false), "");
  EXPECT_EQ(CookieJar::Instance().HeaderFor("other.host", "/", false), "keep=1");
}

TEST_F(FetchTest, ZeroByteInBody) {
  const std::string body("abc\0def", 7);
  RawServer server({HttpResponse(body), HttpResponse(body)});
  EXPECT_EQ(FetchPageBytes(server.Base() + "/"), body);
  EXPECT_EQ(FetchPage(server.Base() + "/"), "abc");
}

TEST_F(FetchTest, RedirectGivesTheFinalResponsesHeaders) {
  RawServer target({HttpResponse("final", "X-Final: 1\r\n")});
  RawServer server({HttpResponse("", "Location: " + target.Base() + "/end\r\nSet-Cookie: hop=1\r\n",
                                 "302 Found")});
  std::string headers;
  EXPECT_EQ(FetchPage(server.Base() + "/start", "POST", "", "", "a=1", &headers), "final");
  EXPECT_EQ(headers.substr(0, 15), "HTTP/1.1 200 OK");
  EXPECT_NE(headers.find("X-Final: 1\r\n"), std::string::npos);
  auto req = target.Requests();
  ASSERT_EQ(req.size(), 1u);
  // A redirected POST continues as a GET without its body headers.
  EXPECT_EQ(req[0].substr(0, 13), "GET /end HTTP");
  EXPECT_EQ(req[0].find("Content-"), std::string::npos);
  EXPECT_EQ(CookieJar::Instance().HeaderFor("127.0.0.1", "/", false), "hop=1");
}

TEST_F(FetchTest, UnreachableAndSilentServers) {
  SetTimeLimits(5, 1);
  int port;
  {
    RawServer gone({});
    port = gone.Port();
  }
  std::string headers = "unchanged";
  EXPECT_EQ(
      FetchPageBytes("http://127.0.0.1:" + std::to_string(port) + "/", "", "", "", "", &headers),
      std::string(255, '\0'));
  EXPECT_EQ(headers, "unchanged");
  EXPECT_EQ(ReadUrlBytes("http://127.0.0.1:" + std::to_string(port) + "/x"), "");

  RawServer silent({std::string(), std::string()});
  auto start = std::chrono::steady_clock::now();
  EXPECT_EQ(FetchPageBytes(silent.Base() + "/", "", "", "", "", &headers), "");
  EXPECT_EQ(headers, std::string(1024, ' '));
  EXPECT_EQ(ReadUrlBytes(silent.Base() + "/x"), "");
  EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(30));
}

TEST_F(FetchTest, ReadUrlBytesRequest) {
  RawServer server({HttpResponse("file body"), HttpResponse("x")});
  EXPECT_EQ(ReadUrlBytes(server.Base() + "/ad/pagewisp/ad2.txt#part"), "file body");
  ReadUrlBytes("http://user:pw@127.0.0.1:" + std::to_string(server.Port()) + "/p");
  auto req = server.Requests();
  ASSERT_EQ(req.size(), 2u);
  EXPECT_EQ(req[0],
            "GET /ad/pagewisp/ad2.txt HTTP/1.0\r\n" + Host(server) + kUa + "Accept: */*\r\n\r\n");
  EXPECT_NE(req[1].find("Authorization: Basic dXNlcjpwdw==\r\n"), std::string::npos);
  EXPECT_EQ(ReadUrlBytes("not an address"), "");
}

TEST_F(FetchTest, PendingEventsRunWhileTheSitePageIsRead) {
  std::atomic<int> calls{0};
  SetPendingEventsHook([&] { ++calls; });
  RawServer server({HttpResponse(std::string(100000, 'a')), HttpResponse("file")});
  EXPECT_EQ(FetchPage(server.Base() + "/").size(), 100000u);
  EXPECT_GT(calls.load(), 0);
  int afterFetch = calls.load();
  ReadUrlBytes(server.Base() + "/f");
  EXPECT_EQ(calls.load(), afterFetch);
}

}  // namespace
}  // namespace zorvik::net
