// The login as the site receives it, byte for byte, from a raw loopback peer; and user names
// that the form cannot carry, refused before anything is sent.
#include <gtest/gtest.h>

#include <filesystem>

#include "SiteText.h"
#include "member/MemberHandlers.h"
#include "member/MemberNames.h"
#include "net/CookieJar.h"
#include "net/Fetch.h"
#include "net/RawServer.h"
#include "text/Gbk.h"
#include "ui/headless/HeadlessUser.h"
#include "ui/headless/HeadlessWindowLayer.h"

namespace zorvik::member {
namespace {

using namespace names;
using test::HttpResponse;
using test::RawServer;

using test_text::G;

// The member page the raw server answers with, in GBK. Its four list items become the panel labels
// checked at the end of the first test.
const std::string kMemberPage =
    G("<ul class=\"ultop5 tl\">\r\n<li>会员呢称：书虫一号</li>\r\n<li>会员积分：56</li>\r\n"
      "<li>可藏书数：5</li>\r\n<li>会员类型：VIP会员</li>\r\n<li>日推荐票：1</li>\r\n</ul>");

class LoginRequestTest : public testing::Test {
 protected:
  void SetUp() override {
    // A folder per process keeps each process's cookie file apart.
    dir_ = std::filesystem::temp_directory_path() /
           ("zorvik-login-request-" + std::to_string(getpid()));
    std::filesystem::create_directories(dir_);
    net::SetCookieFile((dir_ / "cookies.txt").string());
    // Clearing the jar keeps cookies from earlier tests out of the login POST.
    net::CookieJar::Instance().Clear();
  }
  void TearDown() override {
    // Waits for the workers the clicks started before the folder is removed.
    if (ui_) ui_->WaitForWorkers();
    std::filesystem::remove_all(dir_);
  }
  // May run more than once in a test: each call replaces the window layer, the user and the
  // context, and points `siteBase` at the new server.
  void Start(const RawServer& server) {
    settings_.siteBase = server.Base();
    ui_ = std::make_unique<ui::HeadlessWindowLayer>();
    user_ = std::make_unique<ui::HeadlessUser>(*ui_);
    ctx_ = std::make_unique<core::Context>(core::Context{*ui_, settings_, state_});
    Install(*ctx_);
    ui_->LoadWindow(kMainWindow);
  }
  void LogIn(const std::string& user, const std::string& password) {
    ui_->SetText(kMainWindow, UserNameBox(), user);
    ui_->SetText(kMainWindow, PasswordBox(), password);
    // `ASSERT_TRUE` inside a helper ends only the helper, not the calling test.
    ASSERT_TRUE(user_->Click(kMainWindow, LoginButton()));
    ui_->WaitForWorkers();
  }

  std::filesystem::path dir_;
  core::Settings settings_;
  core::ProgramState state_;
  std::unique_ptr<ui::HeadlessWindowLayer> ui_;
  std::unique_ptr<ui::HeadlessUser> user_;  // plays the user
  std::unique_ptr<core::Context> ctx_;
};

TEST_F(LoginRequestTest, TheFormPostAsTheSiteReceivesIt) {
  // The server answers in order: the login reply that sets the cookie, then the member page for
  // each of the two reads that follow.
  RawServer server({HttpResponse("ok", "Set-Cookie: VeltoUser=T0K3N; path=/\r\n"),
                    HttpResponse(kMemberPage), HttpResponse(kMemberPage)});
  Start(server);
  // Each of &, %, + and = in this password must be percent-escaped in the form body.
  const std::string password = "r&d%20+=1";
  LogIn(G("书虫"), password);

  const std::string url = server.Base() + "/User/LoginCheck.aspx";
  // The password escapes as & to %26, % to %25 (followed by the literal 20), + to %2B and = to
  // %3D. The user name and the button value go as escaped GBK bytes.
  const std::string body =
      "username=%CA%E9%B3%E6&password=r%26d%2520%2B%3D1&CookieTime=0&UserLogin=%BB%E1%D4%B1%B5%"
      "C7%C2%BD";
  const auto requests = server.Requests();
  ASSERT_EQ(requests.size(), 3u);
  // An exact byte match fixes the header order and the constant headers. It also fixes the Referer
  // as the form's own URL and Content-Length as the body's byte count.
  EXPECT_EQ(requests[0],
            "POST /User/LoginCheck.aspx HTTP/1.1\r\n"
            "Host: 127.0.0.1:" +
                std::to_string(server.Port()) +
                "\r\n"
                "User-Agent: Mozilla/4.0 (compatible; MSIE 6.0; Windows NT 5.0)\r\n"
                "Accept: image/gif, image/x-xbitmap, image/jpeg, image/pjpeg, "
                "application/x-shockwave-flash, application/vnd.ms-excel, "
                "application/vnd.ms-powerpoint, application/msword, */*\r\n"
                "Referer: " +
                url +
                "\r\n"
                "Accept-Language: zh-cn\r\n"
                "Content-Type: application/x-www-form-urlencoded\r\n"
                "Content-Length: " +
                std::to_string(body.size()) + "\r\n\r\n" + body);
  // Then the member page twice, with the login cookie: the test, then the panel's fields.
  for (int i : {1, 2}) {
    // `rfind` with position 0 tests only for the prefix.
    EXPECT_EQ(requests[i].rfind("GET /User/index.aspx HTTP/1.1\r\n", 0), 0u) << requests[i];
    EXPECT_NE(requests[i].find("\r\nCookie: VeltoUser=T0K3N\r\n"), std::string::npos);
    // Neither of the later reads may carry the password.
    EXPECT_EQ(requests[i].find(password), std::string::npos);
  }
  EXPECT_TRUE(ui_->Shown(kMainWindow, MemberPanel()));
  EXPECT_EQ(ui_->Text(kMainWindow, NicknameLabel()), G("书虫一号"));
  EXPECT_EQ(ui_->Text(kMainWindow, TypeLabel()), G("VIP会员"));
}

TEST_F(LoginRequestTest, UserNamesTheFormCannotCarryAreRefusedBeforeSending) {
  struct Case {
    const char* name;
    std::string user;
    std::string message;
  } cases[] = {
      {"TwoHundredCharacters", std::string(200, 'a'), G("用户名太长,最多50个字符!")},
      {"FiftyOneChineseCharacters",
       [] {
         std::string s;
         for (int i = 0; i < 51; ++i) s += G("书");
         return s;
       }(),
       G("用户名太长,最多50个字符!")},
      // 0xFF stands for a character that GBK lacks (the layer keeps GBK).
      {"CharacterOutsideGbk", "ab\xFF",
       G("用户名中有无法使用的字符,请只用中文、字母、数字和常用符号!")},
  };
  for (const Case& c : cases) {
    // A fresh server and a fresh window layer for each case, so connection and message counts
    // start at zero.
    RawServer server({HttpResponse("never")});
    Start(server);
    LogIn(c.user, "secret");
    // No connection at all shows the name was refused before anything was sent.
    EXPECT_EQ(server.ConnectionCount(), 0u) << c.name;
    ASSERT_EQ(ui_->MessageBoxes().size(), 1u) << c.name;
    EXPECT_EQ(ui_->MessageBoxes()[0].text, c.message) << c.name;
    EXPECT_FALSE(ui_->Shown(kMainWindow, MemberPanel()));
  }
  // Fifty characters still go.
  RawServer server({HttpResponse("ok"), HttpResponse(G("<p>请先登陆!</p>"))});
  Start(server);
  LogIn(std::string(50, 'a'), "secret");
  // Two requests: the POST, then the member-page check.
  EXPECT_EQ(server.Requests().size(), 2u);
  EXPECT_EQ(ui_->MessageBoxes().back().text, G("登陆失败!用户名或密码错误!"));
}

}  // namespace
}  // namespace zorvik::member
