// The member area: the login flow over HTTP with cookies, and the member pages, shelf and book
// actions as the reader reads them after logging in with its own fetch routine.

#include <gtest/gtest.h>
#include <httplib.h>

#include "Catalogue.h"
#include "DemoSite.h"
#include "ReaderMarkers.h"

namespace zorvik::demo::test {
namespace {

// Member pages show this text when no valid login cookie comes with the request. Holds looks for
// it throughout the tests.
const std::string kLoginFirst = G("请先登陆!");

// ---- Login flow with an HTTP client that handles cookies by hand ---------------------------

class LoginFlowTest : public ::testing::Test {
 protected:
  // The httplib client keeps no cookies on its own, so each request carries exactly the Cookie
  // header it is given.
  void SetUp() override {
    ASSERT_TRUE(site_.Start()) << site_.Error();
    client_ = std::make_unique<httplib::Client>("127.0.0.1", site_.SitePort());
  }

  // Posts the reader's login form; returns the Cookie header made of the cookies set.
  std::string LogIn(const std::string& user, const std::string& password,
                    int* cookiesSet = nullptr) {
    // Builds the Cookie header from each Set-Cookie value, cut at its first ';' and joined by ";
    // ". For example, "a=1; path=/" and "b=2; HttpOnly" become "a=1; b=2". cookiesSet receives how
    // many were set.
    auto res = client_->Post("/User/LoginCheck.aspx", LoginBody(user, password),
                             "application/x-www-form-urlencoded");
    EXPECT_TRUE(res);
    // A failed request yields an empty cookie, so later member pages ask to log in.
    if (!res) return {};
    std::string cookie;
    const size_t n = res->get_header_value_count("Set-Cookie");
    for (size_t i = 0; i < n; ++i) {
      const std::string c = res->get_header_value("Set-Cookie", i);
      cookie += (cookie.empty() ? "" : "; ") + c.substr(0, c.find(';'));
    }
    if (cookiesSet) *cookiesSet = static_cast<int>(n);
    return cookie;
  }

  // Sends a Cookie header only when one is given. A failed request returns an empty body.
  std::string Get(const std::string& path, const std::string& cookie = {}) {
    httplib::Headers headers;
    if (!cookie.empty()) headers.emplace("Cookie", cookie);
    auto res = client_->Get(path.c_str(), headers);
    EXPECT_TRUE(res) << path;
    return res ? res->body : std::string();
  }

  // First narrows the page to the member block, then takes the last text between the nickname
  // marker and "</li>". When the block is missing the result is "", which is what the failing
  // login cases expect.
  static std::string Nickname(const std::string& memberPage) {
    const std::string block = text::TextBetween(memberPage, "ultop5 tl", G("日推荐票"));
    return text::TextAfterLastBetween(block, G("会员呢称："), "</li>");
  }

  DemoSite site_;
  std::unique_ptr<httplib::Client> client_;
};

struct LoginCase {
  const char* name;
  std::string user;  // GBK
  std::string password;
  bool succeeds;
  std::string nickname;  // GBK
};

// Runs one test per LoginCase on the hand-cookie client of LoginFlowTest.
class LoginCaseTest : public LoginFlowTest, public ::testing::WithParamInterface<LoginCase> {};

// A successful login sets exactly two cookies and a failed one sets none. The member page then
// either shows the nickname or asks to log in.
TEST_P(LoginCaseTest, CookiesOnlyForTheRightPasswordAndTheMemberPageFollows) {
  const LoginCase& c = GetParam();
  int set = 0;
  const std::string cookie = LogIn(c.user, c.password, &set);
  EXPECT_EQ(set, c.succeeds ? 2 : 0);
  const std::string page = Get("/User/index.aspx", cookie);
  EXPECT_EQ(Holds(page, kLoginFirst), !c.succeeds);
  EXPECT_EQ(Nickname(page), c.succeeds ? c.nickname : "");
}

// Each case's name field becomes its test name.
INSTANTIATE_TEST_SUITE_P(
    Logins, LoginCaseTest,
    ::testing::Values(
        LoginCase{"DemoAccount", "demo", "demo1234", true, G("Zorvik演示")},
        LoginCase{"ChineseNamePercentEncoded", G("书虫"), "shuchong", true, G("书虫一号")},
        // The password goes unencoded: an "&" ends the field, and what is left still matches.
        LoginCase{"AmpersandEndsThePassword", "demo", "demo1234&rest", true, G("Zorvik演示")},
        LoginCase{"AmpersandCutsThePasswordShort", "demo", "demo&1234", false, ""},
        // A password of "&", "%", "+" and "=" arrives whole only percent-encoded.
        LoginCase{"SymbolsPasswordEncoded", "fuhao", text::UrlEncode("r&d%20+=1"), true,
                  G("符号书友")},
        LoginCase{"SymbolsPasswordAsTyped", "fuhao", "r&d%20+=1", false, ""},
        LoginCase{"WrongPassword", "demo", "demo123", false, ""},
        LoginCase{"NameInOtherCase", "DEMO", "demo1234", false, ""},
        LoginCase{"UnknownMember", G("路人"), "demo1234", false, ""},
        LoginCase{"Empty", "", "", false, ""}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(LoginFlowTest, WrongPasswordIsAnsweredInTheHeading) {
  auto res = client_->Post("/User/LoginCheck.aspx", LoginBody("demo", "nope"),
                           "application/x-www-form-urlencoded");
  ASSERT_TRUE(res);
  EXPECT_EQ(Answer(res->body), G("用户名或密码错误，登陆失败!"));
}

// Covers no cookie, an unrecognised cookie value and a session cookie alone. None of them opens
// any member address, including the shelf, vote, bookmark and remove-book paths, and none shows
// any shelf row.
TEST_F(LoginFlowTest, EveryMemberAddressAsksToLogInWithoutAValidCookie) {
  for (const std::string cookie : {"", "VeltoUser=0123456789ABCDEF", "ASP.NET_SessionId=abc"}) {
    for (const char* path : {"/User/index.aspx", "/User/User_BookList.aspx?id=9",
                             "/User/BS1001.aspx", "/User/BR1001.aspx", "/User/B1001C10010001.aspx",
                             "/User/User_BookList.aspx?id=1&action=dbook&bid=1001"}) {
      const std::string page = Get(path, cookie);
      EXPECT_TRUE(Holds(page, kLoginFirst)) << path << " with " << cookie;
      EXPECT_TRUE(ShelfRowTexts(page).empty());
    }
  }
}

// Two logins of the same account get different cookies. Logging out with the first ends only that
// login.
TEST_F(LoginFlowTest, LogoutEndsTheLoginAndOtherLoginsStay) {
  const std::string first = LogIn("demo", "demo1234");
  const std::string second = LogIn("demo", "demo1234");
  ASSERT_NE(first, second);
  Get("/User/Logout.aspx", first);
  EXPECT_TRUE(Holds(Get("/User/index.aspx", first), kLoginFirst));
  EXPECT_FALSE(Holds(Get("/User/index.aspx", second), kLoginFirst));
}

// The registration page carries a username field. Registering the same name a second time is
// refused, and the new account logs in with its name as nickname.
TEST_F(LoginFlowTest, RegistrationMakesAnAccountThatCanLogIn) {
  EXPECT_GE(text::Find(Get("/User/Regters.aspx"), "name=\"username\""), 1);
  const std::string form = "username=" + text::UrlEncode(G("新书友")) + "&password=pw";
  auto made = client_->Post("/User/Regters.aspx", form, "application/x-www-form-urlencoded");
  ASSERT_TRUE(made);
  EXPECT_EQ(Answer(made->body), G("注册成功，请登陆!"));
  auto again = client_->Post("/User/Regters.aspx", form, "application/x-www-form-urlencoded");
  ASSERT_TRUE(again);
  EXPECT_EQ(Answer(again->body), G("该用户名已被注册，请换一个!"));
  EXPECT_EQ(Nickname(Get("/User/index.aspx", LogIn(G("新书友"), "pw"))), G("新书友"));
}

// ---- Member pages through the reader's own fetch routine ------------------------------------

class MemberPagesTest : public ::testing::Test {
 protected:
  // The reader's fetch routine keeps cookies in the store set up here. The login cookie therefore
  // carries over to every later Page call in the same test.
  void SetUp() override {
    UseTemporaryCookieStore();
    ASSERT_TRUE(site_.Start()) << site_.Error();
  }
  void LogIn(const std::string& user, const std::string& password) {
    net::FetchPage(site_.SiteBase() + "/User/LoginCheck.aspx", "POST", {}, {},
                   LoginBody(user, password));
    ASSERT_FALSE(Holds(Page("/User/index.aspx"), kLoginFirst)) << "login failed";
  }
  std::string Page(const std::string& path) { return net::FetchPage(site_.SiteBase() + path); }
  const Book& BookAt(int index) { return site_.Books().Books()[index]; }
  std::string InTitle(const Book& b) { return G("《") + b.title + G("》"); }

  // What the book window shows as the bookmark of a book: the first shelf row holding the
  // title and a bookmark decides.
  std::string LookupBookmark(const std::string& title) {
    std::string result;
    for (const ShelfRow& r : ShelfRows(Page("/User/User_BookList.aspx?id=9"))) {
      if (Holds(r.text, title) && Holds(r.text, G("书签章节:"))) return r.bookmark;
      result = G("还未设置书签!");
    }
    return result;
  }

  DemoSite site_;
};

// Each field is read as the last text between its marker and "</li>" inside the member block.
TEST_F(MemberPagesTest, MemberBlockGivesTheFourFields) {
  LogIn("demo", "demo1234");
  const std::string block = text::TextBetween(Page("/User/index.aspx"), "ultop5 tl", G("日推荐票"));
  const std::pair<const char*, const char*> fields[] = {{"会员呢称：", "Zorvik演示"},
                                                        {"会员积分：", "1280"},
                                                        {"可藏书数：", "50"},
                                                        {"会员类型：", "普通会员"}};
  for (const auto& [marker, value] : fields)
    EXPECT_EQ(text::TextAfterLastBetween(block, G(marker), "</li>"), G(value)) << marker;
}

// The demo account's shelf starts with books 0, 2, 9 and 23, in that order, with bookmarks on
// chapter 12 of book 0 and chapter 3 of book 9. Book 2 has none, and book 40 is not on the shelf,
// so both give the no-bookmark text.
TEST_F(MemberPagesTest, ShelfRowsCountLineAndBookmarks) {
  LogIn("demo", "demo1234");
  const std::string page = Page("/User/User_BookList.aspx?id=9");
  EXPECT_EQ(ShelfCountLine(page), G("『 共可藏书 50 本 』"));
  const auto rows = ShelfRows(page);
  const int seeded[] = {0, 2, 9, 23};
  ASSERT_EQ(rows.size(), 4u);
  for (size_t i = 0; i < rows.size(); ++i) {
    const Book& b = BookAt(seeded[i]);
    const ListRow expected{std::to_string(b.id), b.title,
                           site_.Books().ChapterTitle(b, b.chapterCount), b.author,
                           Catalogue::UpdateTimeDay(b)};
    EXPECT_EQ(rows[i].book, expected) << i;
  }
  EXPECT_EQ(rows[0].bookmark, site_.Books().ChapterTitle(BookAt(0), 12));
  EXPECT_EQ(rows[1].bookmark, "");
  EXPECT_EQ(rows[2].bookmark, site_.Books().ChapterTitle(BookAt(9), 3));
  EXPECT_EQ(LookupBookmark(BookAt(0).title), site_.Books().ChapterTitle(BookAt(0), 12));
  EXPECT_EQ(LookupBookmark(BookAt(2).title), G("还未设置书签!"));
  EXPECT_EQ(LookupBookmark(BookAt(40).title), G("还未设置书签!"));
}

// The steps run in order, and the answers depend on it. Adding a book twice gives "already there".
// A bookmark needs a chapter id of this very book; an empty id or another book's chapter is
// refused. Afterwards the shelf has five rows, the recommendation count has risen by one, and
// removing the book leaves four.
TEST_F(MemberPagesTest, BookActionsAnswerInTheHeadingAndChangeTheShelf) {
  LogIn("demo", "demo1234");
  const Book& b = BookAt(5);
  const Book& other = BookAt(6);
  const std::string id = std::to_string(b.id);
  const std::string chapter2 = std::to_string(Catalogue::ChapterId(b, 2));
  // Copied before the vote, so the check below compares it against the count the book page shows
  // afterwards.
  const long long recommendsBefore = b.recommends;
  struct Step {
    std::string path;
    std::string answer;
  };
  const Step steps[] = {
      {"/User/BS" + id + ".aspx", InTitle(b) + G("已成功放入您的书架!")},
      {"/User/BS" + id + ".aspx", InTitle(b) + G("已经在您的书架中了!")},
      {"/User/BR" + id + ".aspx", G("投票成功，感谢您对") + InTitle(b) + G("的支持!")},
      {"/User/B" + id + "C" + chapter2 + ".aspx",
       G("书签设置成功：") + InTitle(b) + site_.Books().ChapterTitle(b, 2)},
      // No chapter shown yet in the reader: the id is empty.
      {"/User/B" + id + "C.aspx", G("该章节不存在，书签设置失败!")},
      {"/User/B" + id + "C" + std::to_string(Catalogue::ChapterId(other, 1)) + ".aspx",
       G("该章节不存在，书签设置失败!")},
      {"/User/BS999999.aspx", G("对不起，该书不存在!")},
  };
  for (const Step& s : steps) EXPECT_EQ(Answer(Page(s.path)), s.answer) << s.path;

  EXPECT_EQ(LookupBookmark(b.title), site_.Books().ChapterTitle(b, 2));
  EXPECT_EQ(ShelfRows(Page("/User/User_BookList.aspx?id=9")).size(), 5u);
  const std::string bookPage = Page("/Book/" + id + "/Index.aspx");
  EXPECT_EQ(
      text::TextAfterLastBetween(bookPage, G("总推荐数</li><li class=\"li12\">&nbsp;"), "</li>"),
      std::to_string(recommendsBefore + 1));

  Page("/User/User_BookList.aspx?id=1&action=dbook&bid=" + id);
  const auto rows = ShelfRows(Page("/User/User_BookList.aspx?id=9"));
  EXPECT_EQ(rows.size(), 4u);
  for (const auto& r : rows) EXPECT_NE(r.book.id, id);
}

// Five votes succeed for this account, and the sixth of the day is refused.
TEST_F(MemberPagesTest, VotesRunOutForTheDay) {
  LogIn("demo", "demo1234");
  const std::string path = "/User/BR" + std::to_string(BookAt(1).id) + ".aspx";
  for (int i = 0; i < 5; ++i) EXPECT_EQ(Answer(Page(path)).rfind(G("投票成功"), 0), 0u) << i;
  EXPECT_EQ(Answer(Page(path)), G("您今天的推荐票已经用完了，明天再来吧!"));
}

// This account can hold five books and starts empty, so LookupBookmark returns "". A sixth book is
// refused and the shelf stays at five rows.
TEST_F(MemberPagesTest, EmptyShelfHasACountLineButNoRowsAndFillsUp) {
  LogIn(G("书虫"), "shuchong");
  const std::string page = Page("/User/User_BookList.aspx?id=9");
  EXPECT_EQ(ShelfCountLine(page), G("『 共可藏书 5 本 』"));
  EXPECT_TRUE(ShelfRowTexts(page).empty());
  EXPECT_EQ(LookupBookmark(BookAt(0).title), "");
  for (int i = 0; i < 5; ++i) Page("/User/BS" + std::to_string(BookAt(i).id) + ".aspx");
  EXPECT_EQ(Answer(Page("/User/BS" + std::to_string(BookAt(5).id) + ".aspx")),
            G("您的书架已满，请先整理书架!"));
  EXPECT_EQ(ShelfRows(Page("/User/User_BookList.aspx?id=9")).size(), 5u);
}

// No login happens here. The page links the whole-book text file, and that file holds the last
// chapter's title and the first paragraph of chapter 1.
TEST_F(MemberPagesTest, TxtDownloadPageLinksTheWholeBook) {
  const Book& b = BookAt(8);
  const std::string page = Page("/Book/" + std::to_string(b.id) + "/txt.aspx");
  const std::string link = "/Down/Txt/" + std::to_string(b.id) + ".txt";
  EXPECT_GE(text::Find(page, link), 1);
  EXPECT_GE(text::Find(page, InTitle(b)), 1);
  const std::string txt = net::FetchPageBytes(site_.SiteBase() + link);
  EXPECT_GE(text::Find(txt, site_.Books().ChapterTitle(b, b.chapterCount)), 1);
  EXPECT_GE(text::Find(txt, site_.Books().ChapterParagraphs(b, 1).front()), 1);
}

}  // namespace
}  // namespace zorvik::demo::test
