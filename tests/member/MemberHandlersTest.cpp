// The member services driven as a user would, through the in-memory window layer, against the
// demo site on loopback: login and logout, the bookshelf window, the book window's buttons and
// the bookmark.
#include "member/MemberHandlers.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>

#include "Catalogue.h"
#include "DemoSite.h"
#include "SiteText.h"
#include "member/MemberNames.h"
#include "member/MemberParsers.h"
#include "net/CookieJar.h"
#include "net/Fetch.h"
#include "net/RawServer.h"
#include "reader/BookWindowHandlers.h"
#include "reader/BookWindowNames.h"
#include "text/Gbk.h"
#include "ui/headless/HeadlessUser.h"
#include "ui/headless/HeadlessWindowLayer.h"

namespace zorvik::member {
namespace {

using namespace names;

using test_text::G;

// A loopback port on which nothing listens any more: connections are refused at once.
int ClosedPort() {
  test::RawServer gone({});
  return gone.Port();
}

class MemberHandlersTest : public testing::Test {
 protected:
  static std::filesystem::path CookieFolder() {
    return std::filesystem::temp_directory_path() /
           ("zorvik-member-test-" + std::to_string(getpid()));
  }
  static void SetUpTestSuite() {
    std::filesystem::create_directories(CookieFolder());
    net::SetCookieFile((CookieFolder() / "cookies.txt").string());
    net::SetTimeLimits(std::chrono::seconds(5), std::chrono::seconds(5));
  }
  static void TearDownTestSuite() {
    net::SetTimeLimits(std::chrono::seconds(60), std::chrono::seconds(30));
    std::error_code ignored;
    std::filesystem::remove_all(CookieFolder(), ignored);
  }
  void SetUp() override { net::CookieJar::Instance().Clear(); }
  void TearDown() override {
    if (ui_) ui_->WaitForWorkers();
  }

  // The reader against the demo site, or against a site that refuses every connection.
  void Start(bool reachable = true, demo::DemoSiteOptions options = {}) {
    site_ = std::make_unique<demo::DemoSite>(options);
    ASSERT_TRUE(site_->Start()) << site_->Error();
    settings_ = core::Settings::Defaults();
    settings_.siteBase =
        reachable ? site_->SiteBase() : "http://127.0.0.1:" + std::to_string(ClosedPort());
    settings_.serviceBase = site_->ServiceBase();
    ui_ = std::make_unique<ui::HeadlessWindowLayer>(settings_.serviceBase);
    user_ = std::make_unique<ui::HeadlessUser>(*ui_);
    ctx_ = std::make_unique<core::Context>(core::Context{*ui_, settings_, state_});
    InstallAll(MemberHooks{[this] { ++stripes_; }});
    ui_->LoadWindow(kMainWindow);
  }

  // The member services, and the book window wired to them as the program wires it.
  void InstallAll(MemberHooks hooks = {}) {
    Install(*ctx_, std::move(hooks));
    const core::Context ctx = *ctx_;
    reader::BookWindowHooks book;
    book.lookupBookmark = [ctx](const std::string& title) { return LookupBookmark(ctx, title); };
    book.setBookmark = [ctx](const std::string& id, const std::string& shown) {
      SetBookmark(ctx, id, shown);
    };
    book.addToShelf = [ctx](const std::string& a) { AddToShelf(ctx, a); };
    book.vote = [ctx](const std::string& a) { Vote(ctx, a); };
    reader::Install(*ctx_, book);
  }

  // A click, and what it started, applied.
  void Act(const std::string& window, const std::string& control) {
    user_->Click(window, control);
    ui_->WaitForWorkers();
  }
  // The book window's menu item "设置书签" over the chapter the browser box shows.
  void Bookmark() {
    ui::Event e;
    e.index = reader::names::kSetBookmarkItem;
    user_->Raise(kBookWindow, reader::names::PageMenu(), ui::EventKind::MenuItem, e);
    ui_->WaitForWorkers();
  }

  void TypeLogin(const std::string& user, const std::string& password) {
    ui_->SetText(kMainWindow, UserNameBox(), user);
    ui_->SetText(kMainWindow, PasswordBox(), password);
  }
  void LogIn(const std::string& user, const std::string& password) {
    TypeLogin(user, password);
    ASSERT_TRUE(user_->Click(kMainWindow, LoginButton()));
    ui_->WaitForWorkers();
  }
  bool PanelShown() { return ui_->Shown(kMainWindow, MemberPanel()); }
  std::vector<std::string> PanelLabels() {
    std::vector<std::string> texts;
    for (const std::string* l : {&NicknameLabel(), &PointsLabel(), &CapacityLabel(), &TypeLabel()})
      texts.push_back(ui_->Text(kMainWindow, *l));
    return texts;
  }
  std::vector<std::string> Boxes() {
    std::vector<std::string> texts;
    for (const auto& b : ui_->MessageBoxes()) texts.push_back(b.text);
    return texts;
  }
  std::string LastBox() {
    auto boxes = ui_->MessageBoxes();
    if (boxes.empty()) return "<none>";
    EXPECT_EQ(boxes.back().style, ui::kMbOk);
    EXPECT_EQ(boxes.back().title, G("信息："));
    return boxes.back().text;
  }

  // The shelf as the site holds it now, read with the session's cookies.
  std::vector<std::string> SiteShelfIds() {
    std::vector<std::string> ids;
    for (const ShelfRow& r : ParseShelfPage(net::FetchPage(settings_.siteBase + kShelfPath)).rows)
      ids.push_back(r.bookId);
    return ids;
  }

  void OpenShelf() {
    ASSERT_TRUE(user_->Click(kMainWindow, ShelfLabel()));
    ui_->WaitForWorkers();
  }
  int ShelfRows() { return ui_->RowCount(kShelfWindow, ShelfList()); }
  std::string ShelfCell(int row, int column) {
    return ui_->Cell(kShelfWindow, ShelfList(), row, column);
  }

  // The book window as the book load leaves it for a book of the demo site.
  void ShowBook(const demo::Book& b) {
    const std::string id = std::to_string(b.id);
    state_.currentBook = {b.title, "", b.author, id};
    if (ui_->IsOpen(kBookWindow)) user_->Close(kBookWindow);
    ui_->LoadWindow(kBookWindow);
    ui_->WaitForWorkers();
  }
  const demo::Book& BookAt(int i) { return site_->Books().Books()[i]; }
  std::string Chapter(const demo::Book& b, int n) { return site_->Books().ChapterTitle(b, n); }
  static std::string InTitle(const demo::Book& b) { return G("《") + b.title + G("》"); }

  std::unique_ptr<demo::DemoSite> site_;
  core::Settings settings_;
  core::ProgramState state_;
  std::unique_ptr<ui::HeadlessWindowLayer> ui_;
  std::unique_ptr<ui::HeadlessUser> user_;  // plays the user
  std::unique_ptr<core::Context> ctx_;
  int stripes_ = 0;
};

// ---- Login ----------------------------------------------------------------------------------

TEST_F(MemberHandlersTest, LoginFillsThePanelOrSaysWhy) {
  struct Case {
    const char* name;
    std::string user, password;
    std::vector<std::string> panel;  // empty: the panel stays hidden
    std::string message;
  } cases[] = {
      {"Demo", "demo", "demo1234", {G("Zorvik演示"), "1280", "50", G("普通会员")}, ""},
      {"ChineseName", G("书虫"), "shuchong", {G("书虫一号"), "56", "5", G("VIP会员")}, ""},
      {"PasswordWithAmpersandAndPercent",
       "fuhao",
       "r&d%20+=1",
       {G("符号书友"), "300", "10", G("普通会员")},
       ""},
      {"WrongPassword", "demo", "demo12345", {}, G("登陆失败!用户名或密码错误!")},
      {"PasswordCutAtItsAmpersand", "fuhao", "r", {}, G("登陆失败!用户名或密码错误!")},
      {"Empty", "", "", {}, G("登陆失败!用户名或密码错误!")},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    net::CookieJar::Instance().Clear();
    Start();
    LogIn(c.user, c.password);
    EXPECT_EQ(PanelShown(), !c.panel.empty());
    if (!c.panel.empty()) {
      EXPECT_EQ(PanelLabels(), c.panel);
      EXPECT_TRUE(Boxes().empty());
    } else {
      EXPECT_EQ(Boxes(), std::vector<std::string>{c.message});
      EXPECT_EQ(LastBox(), c.message);
      EXPECT_EQ(ui_->Text(kMainWindow, PasswordBox()), c.password) << "the fields keep their text";
    }
  }
}

// The panel shows before the member page is read: while that page arrives its labels still
// read "Loading...".
TEST_F(MemberHandlersTest, PanelReadsLoadingUntilTheMemberPageIsIn) {
  Start();
  std::vector<std::pair<bool, std::string>> seen;
  user_->SetApplyObserver(
      [&] { seen.emplace_back(PanelShown(), ui_->Text(kMainWindow, NicknameLabel())); });
  LogIn("demo", "demo1234");
  user_->SetApplyObserver({});
  // The first step that shows the panel leaves its labels as they were.
  const auto firstShown =
      std::find_if(seen.begin(), seen.end(), [](const auto& s) { return s.first; });
  ASSERT_NE(firstShown, seen.end());
  EXPECT_EQ(firstShown->second, G("Loading...")) << "filled before the page was in";
  EXPECT_EQ(ui_->Text(kMainWindow, NicknameLabel()), G("Zorvik演示"));
}

TEST_F(MemberHandlersTest, EnterInThePasswordBoxLogsIn) {
  Start();
  TypeLogin("demo", "demo1234");
  user_->PressEnter(kMainWindow, UserNameBox());
  EXPECT_FALSE(PanelShown()) << "Enter in the name box presses nothing";
  EXPECT_TRUE(user_->PressEnter(kMainWindow, PasswordBox()));
  ui_->WaitForWorkers();
  EXPECT_TRUE(ui_->DefaultButton(kMainWindow, LoginButton()));
  EXPECT_TRUE(PanelShown());
  ui_->Focus(kMainWindow, UserNameBox());
  EXPECT_FALSE(ui_->DefaultButton(kMainWindow, LoginButton()));
}

// A site that cannot be reached is no login, and not the user's fault: the login says so, and
// every member action after it says that the site cannot be reached.
TEST_F(MemberHandlersTest, UnreachableSiteIsSaidAsSuch) {
  Start(/*reachable=*/false);
  LogIn("demo", "demo1234");
  EXPECT_FALSE(PanelShown());
  EXPECT_EQ(LastBox(), G("登陆失败!无法连接到网站!"));

  ShowBook(BookAt(3));
  const std::string down = G("网络连接失败,请稍后重试!");
  Act(kBookWindow, AddToShelfButton());
  EXPECT_EQ(LastBox(), down);
  Act(kBookWindow, VoteButton());
  EXPECT_EQ(LastBox(), down);
  Bookmark();
  EXPECT_EQ(LastBox(), down);
  EXPECT_EQ(LookupBookmark(*ctx_, BookAt(0).title), down);

  ui_->LoadWindow(kShelfWindow);
  ui_->WaitForWorkers();
  EXPECT_EQ(LastBox(), G("读取失败!"));
  EXPECT_EQ(ui_->Text(kShelfWindow, CountLabel()), G(" 』"));
}

// A member logged in whose site then goes away: the book actions and the bookmark line say
// that the site cannot be reached, not that the member is logged out.
TEST_F(MemberHandlersTest, SiteDownAfterLoginIsANetworkFailure) {
  Start();
  LogIn("demo", "demo1234");
  ASSERT_TRUE(PanelShown());
  ShowBook(BookAt(3));
  site_->Stop();
  const std::string down = G("网络连接失败,请稍后重试!");
  for (const std::string* button : {&AddToShelfButton(), &VoteButton()}) {
    Act(kBookWindow, *button);
    EXPECT_EQ(LastBox(), down);
  }
  Bookmark();
  EXPECT_EQ(LastBox(), down);
  EXPECT_EQ(LookupBookmark(*ctx_, BookAt(0).title), down);
}

// A shelf window closed before its page arrives says nothing afterwards: its worker's
// "读取失败!" belongs to a window that has gone.
TEST_F(MemberHandlersTest, AClosedShelfWindowShowsNoLateMessage) {
  demo::DemoSiteOptions slow;
  slow.faults.delayMs = 200;
  Start(/*reachable=*/true, slow);
  ui_->LoadWindow(kShelfWindow);  // not logged in: the shelf cannot be read
  user_->Close(kShelfWindow);
  ui_->WaitForWorkers();
  EXPECT_TRUE(ui_->MessageBoxes().empty());
  // Opened again and left open, it says so as before.
  ui_->LoadWindow(kShelfWindow);
  ui_->WaitForWorkers();
  EXPECT_EQ(LastBox(), G("读取失败!"));
}

TEST_F(MemberHandlersTest, EmptyMemberPageIsNoLogin) {
  demo::DemoSiteOptions options;
  options.faults.emptyBody = true;
  Start(/*reachable=*/true, options);
  LogIn("demo", "demo1234");
  EXPECT_FALSE(PanelShown());
  EXPECT_EQ(LastBox(), G("登陆失败!无法连接到网站!"));
  EXPECT_EQ(LookupBookmark(*ctx_, BookAt(0).title), G("网络连接失败,请稍后重试!"));
}

// The login is forgotten however the site's address is spelt: a port, an upper-case scheme,
// https. The cookies are filed under the host as the fetch files them.
TEST_F(MemberHandlersTest, LogoutForgetsTheLoginOnEverySiteAddress) {
  Start();
  const std::string at = "127.0.0.1:" + std::to_string(site_->SitePort());
  auto& jar = net::CookieJar::Instance();
  for (const std::string& base : {"http://" + at, "HTTP://" + at, "https://" + at}) {
    SCOPED_TRACE(base);
    jar.Clear();
    settings_.siteBase = base;
    const bool secure = base.starts_with("https");
    if (secure) {
      // No TLS peer here: the cookie a secure site sets, as the fetch files it.
      jar.Store("127.0.0.1", "Remember", "yes; path=/; expires=Fri, 01 Jan 2100 00:00:00 GMT");
      ui_->SetVisible(kMainWindow, MemberPanel(), true);
    } else {
      LogIn("demo", "demo1234");
      ASSERT_TRUE(PanelShown());
    }
    ASSERT_NE(jar.HeaderFor("127.0.0.1", "/", secure), "");
    ASSERT_TRUE(user_->Click(kMainWindow, LogoutLabel()));
    EXPECT_EQ(jar.HeaderFor("127.0.0.1", "/", secure), "");
    EXPECT_FALSE(PanelShown());
  }
}

TEST_F(MemberHandlersTest, LogoutForgetsTheLoginAndShowsTheLoginBoxAgain) {
  Start();
  LogIn("demo", "demo1234");
  ASSERT_TRUE(PanelShown());
  // A lasting cookie of the site, as a site that remembers its members sets one.
  net::CookieJar::Instance().Store("127.0.0.1", "Remember",
                                   "yes; path=/; expires=Fri, 01 Jan 2100 00:00:00 GMT");
  net::SaveCookies();
  auto cookieFile = [] {
    std::ifstream in(CookieFolder() / "cookies.txt");
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
  };
  ASSERT_NE(cookieFile().find("Remember"), std::string::npos);

  ASSERT_TRUE(user_->Click(kMainWindow, LogoutLabel()));
  EXPECT_FALSE(PanelShown());
  EXPECT_TRUE(ui_->Shown(kMainWindow, LoginButton()));
  EXPECT_EQ(ui_->Text(kMainWindow, PasswordBox()), "");
  EXPECT_EQ(ui_->Text(kMainWindow, UserNameBox()), "demo");
  EXPECT_EQ(net::CookieJar::Instance().HeaderFor("127.0.0.1", "/", false), "");
  EXPECT_EQ(cookieFile().find("Remember"), std::string::npos);
  EXPECT_TRUE(ui_->MessageBoxes().empty()) << "logging out shows nothing";

  // What follows: the member is asked to log in again everywhere.
  EXPECT_EQ(LookupBookmark(*ctx_, BookAt(0).title), G("还未登陆,无法使用书签功能!"));
  ShowBook(BookAt(3));
  Act(kBookWindow, AddToShelfButton());
  EXPECT_EQ(LastBox(), G("还未登陆,不能使用书架功能!"));

  // A new login shows "Loading..." again until the member page is in, then the new member.
  std::vector<std::string> whileShown;
  user_->SetApplyObserver([&] {
    if (PanelShown()) whileShown.push_back(ui_->Text(kMainWindow, PointsLabel()));
  });
  LogIn(G("书虫"), "shuchong");
  user_->SetApplyObserver({});
  ASSERT_FALSE(whileShown.empty());
  EXPECT_EQ(whileShown.front(), G("Loading..."));
  EXPECT_EQ(PanelLabels(), (std::vector<std::string>{G("书虫一号"), "56", "5", G("VIP会员")}));
}

TEST_F(MemberHandlersTest, RegisterOpensTheSitesPage) {
  Start();
  ASSERT_TRUE(user_->Click(kMainWindow, RegisterButton()));
  EXPECT_EQ(ui_->OpenedAddresses(),
            std::vector<std::string>{site_->SiteBase() + "/User/Regters.aspx"});
}

// ---- Bookshelf ------------------------------------------------------------------------------

TEST_F(MemberHandlersTest, ShelfOpensWithTheSitesRowsAndRaisesOnASecondClick) {
  Start();
  LogIn("demo", "demo1234");
  OpenShelf();
  EXPECT_EQ(stripes_, 1);
  EXPECT_EQ(ui_->Text(kShelfWindow, ""), G("书架"));
  EXPECT_EQ(ui_->Text(kShelfWindow, CountLabel()), G("『 共可藏书 50 本 』"));
  const int seeded[] = {0, 2, 9, 23};
  ASSERT_EQ(ShelfRows(), 4);
  for (int i = 0; i < 4; ++i) {
    const demo::Book& b = BookAt(seeded[i]);
    const std::vector<std::string> cells = {std::to_string(i + 1),
                                            b.title,
                                            Chapter(b, b.chapterCount),
                                            b.author,
                                            demo::Catalogue::UpdateTimeDay(b),
                                            i == 0   ? Chapter(b, 12)
                                            : i == 2 ? Chapter(b, 3)
                                                     : "",
                                            std::to_string(b.id)};
    for (int column = 0; column < 7; ++column)
      EXPECT_EQ(ShelfCell(i, column), cells[column]) << i << "," << column;
  }

  const int workers = ui_->WorkersStarted();
  ui_->SetCell(kShelfWindow, ShelfList(), 0, 1, "kept");
  OpenShelf();
  EXPECT_EQ(ui_->CreatedCount(kShelfWindow), 1);
  EXPECT_EQ(ui_->WorkersStarted(), workers) << "a second click only raises the window";
  EXPECT_EQ(ui_->FrontWindow(), kShelfWindow);
  EXPECT_EQ(ShelfCell(0, 1), "kept");
}

TEST_F(MemberHandlersTest, DoubleClickOpensTheBookAndClosesTheShelf) {
  Start();
  LogIn("demo", "demo1234");
  OpenShelf();
  const demo::Book& b = BookAt(2);

  // Below the last row: CurrentBook empties, nothing opens.
  state_.currentBook = {"x", "y", "z", "1"};
  user_->DoubleClick(kShelfWindow, ShelfList(), 7);
  EXPECT_EQ(state_.currentBook, core::Book{});
  EXPECT_TRUE(ui_->IsOpen(kShelfWindow));
  EXPECT_FALSE(ui_->IsOpen(kBookWindow));

  // A row without an id fills CurrentBook and opens nothing.
  ui_->SetCell(kShelfWindow, ShelfList(), 3, 6, "");
  user_->DoubleClick(kShelfWindow, ShelfList(), 3);
  EXPECT_EQ(state_.currentBook.title, BookAt(23).title);
  EXPECT_FALSE(ui_->IsOpen(kBookWindow));

  user_->DoubleClick(kShelfWindow, ShelfList(), 1);
  EXPECT_EQ(state_.currentBook,
            (core::Book{b.title, Chapter(b, b.chapterCount), b.author, std::to_string(b.id)}));
  EXPECT_TRUE(ui_->IsOpen(kBookWindow));
  EXPECT_FALSE(ui_->IsOpen(kShelfWindow));
}

TEST_F(MemberHandlersTest, RightClickSelectsTheRowUnderThePointerAndOffersRemoval) {
  Start();
  LogIn("demo", "demo1234");
  OpenShelf();
  using Layer = ui::HeadlessUser;

  // Below the last row: the selection goes, no menu opens.
  ui_->SelectRow(kShelfWindow, ShelfList(), 1);
  user_->RightClick(kShelfWindow, ShelfList(), Layer::RowPoint(6));
  EXPECT_EQ(ui_->Selection(kShelfWindow, ShelfList()), -1);
  EXPECT_TRUE(ui_->Popups().empty());

  // On a row: that row is selected and the menu opens; dismissed, nothing happens.
  user_->ChooseMenuItem(-1);
  user_->RightClick(kShelfWindow, ShelfList(), Layer::RowPoint(2));
  EXPECT_EQ(ui_->Selection(kShelfWindow, ShelfList()), 2);
  ASSERT_EQ(ui_->Popups().size(), 1u);
  EXPECT_EQ(ui_->Popups()[0].menu, G("菜单"));
  ui_->WaitForWorkers();
  EXPECT_EQ(ShelfRows(), 4);

  // "删除此书": the site drops the book, the shelf reads anew without asking.
  const std::string removed = ShelfCell(2, 6);
  user_->ChooseMenuItem(0);
  user_->RightClick(kShelfWindow, ShelfList(), Layer::RowPoint(2));
  ui_->WaitForWorkers();
  EXPECT_EQ(SiteShelfIds(),
            (std::vector<std::string>{std::to_string(BookAt(0).id), std::to_string(BookAt(2).id),
                                      std::to_string(BookAt(23).id)}));
  ASSERT_EQ(ShelfRows(), 3);
  for (int r = 0; r < 3; ++r) EXPECT_NE(ShelfCell(r, 6), removed);
  EXPECT_EQ(ShelfCell(2, 0), "3");
  EXPECT_TRUE(ui_->MessageBoxes().empty());
}

// Removing the last book: the site's shelf is empty, the reload finds no row, says so, and
// the removed book's row stays in the list.
TEST_F(MemberHandlersTest, RemovingTheLastBookLeavesItsRow) {
  Start();
  LogIn("fuhao", "r&d%20+=1");
  OpenShelf();
  ASSERT_EQ(ShelfRows(), 1);
  user_->ChooseMenuItem(0);
  user_->RightClick(kShelfWindow, ShelfList(), ui::HeadlessUser::RowPoint(0));
  ui_->WaitForWorkers();
  EXPECT_TRUE(SiteShelfIds().empty());
  EXPECT_EQ(LastBox(), G("读取失败!"));
  ASSERT_EQ(ShelfRows(), 1);
  EXPECT_EQ(ShelfCell(0, 6), std::to_string(BookAt(4).id));
  EXPECT_EQ(ui_->Text(kShelfWindow, CountLabel()), G("『 共可藏书 10 本 』"));
}

TEST_F(MemberHandlersTest, EmptyShelfSaysSoAndShowsItsCountLine) {
  Start();
  LogIn(G("书虫"), "shuchong");
  OpenShelf();
  EXPECT_EQ(ShelfRows(), 0);
  EXPECT_EQ(LastBox(), G("读取失败!"));
  EXPECT_EQ(ui_->Text(kShelfWindow, CountLabel()), G("『 共可藏书 5 本 』"));
}

// ---- Book actions and bookmarks -------------------------------------------------------------

TEST_F(MemberHandlersTest, BookActionsLoggedOutAndIn) {
  Start();
  const demo::Book& b = BookAt(5);
  ShowBook(b);
  const std::string txt = site_->SiteBase() + "/Book/" + std::to_string(b.id) + "/txt.aspx";
  struct Step {
    const char* name;
    std::function<void()> act;
    std::string loggedOut, loggedIn;
  } steps[] = {
      {"AddToShelf", [&] { Act(kBookWindow, AddToShelfButton()); }, G("还未登陆,不能使用书架功能!"),
       InTitle(b) + G("已成功放入您的书架!")},
      {"AddAgain", [&] { Act(kBookWindow, AddToShelfButton()); }, G("还未登陆,不能使用书架功能!"),
       InTitle(b) + G("已经在您的书架中了!")},
      {"Vote", [&] { Act(kBookWindow, VoteButton()); }, G("还未登陆,不能使用推荐功能!"),
       G("投票成功，感谢您对") + InTitle(b) + G("的支持!")},
      {"SetBookmarkWithoutAChapter", [&] { Bookmark(); }, G("还未登陆无法使用书签功能!"),
       G("该章节不存在，书签设置失败!")},
  };
  for (bool loggedIn : {false, true}) {
    if (loggedIn) LogIn("demo", "demo1234");
    for (const Step& s : steps) {
      s.act();
      EXPECT_EQ(LastBox(), loggedIn ? s.loggedIn : s.loggedOut) << s.name << " " << loggedIn;
    }
    // The download page opens for anyone, with no request of the reader's own.
    Act(kBookWindow, TxtButton());
    EXPECT_EQ(ui_->OpenedAddresses().back(), txt);
  }
  EXPECT_EQ(ui_->OpenedAddresses().size(), 2u);
  EXPECT_EQ(SiteShelfIds().back(), std::to_string(b.id));
}

// A book window's buttons and bookmark act on its own book from the moment it opens: while
// its information is still loading, and after another book has been chosen in a list.
TEST_F(MemberHandlersTest, ButtonsAndBookmarkActOnTheWindowsOwnBook) {
  demo::DemoSiteOptions slow;
  slow.faults.delayMs = 100;
  Start(/*reachable=*/true, slow);
  LogIn("demo", "demo1234");
  ASSERT_TRUE(PanelShown());

  const demo::Book &first = BookAt(13), &second = BookAt(14);
  ShowBook(first);
  user_->Close(kBookWindow);
  state_.currentBook = {second.title, "", second.author, std::to_string(second.id)};
  ui_->LoadWindow(kBookWindow);
  user_->Click(kBookWindow, AddToShelfButton());  // the information is still on its way
  ui_->WaitForWorkers();
  EXPECT_EQ(LastBox(), InTitle(second) + G("已成功放入您的书架!"));
  EXPECT_EQ(SiteShelfIds().back(), std::to_string(second.id));

  // Reading the second book, the user chooses the first in the main list: the window only
  // comes to the front, and its bookmark still belongs to the second book.
  ui_->Navigate(kBookWindow, ChapterBrowser(),
                "/tmp/zorvik/" + std::to_string(demo::Catalogue::ChapterId(second, 4)) + ".shtml");
  ui_->ProcessPendingEvents();
  state_.currentBook = {first.title, "", first.author, std::to_string(first.id)};
  ui_->LoadWindow(kBookWindow);
  Bookmark();
  EXPECT_EQ(LookupBookmark(*ctx_, second.title), Chapter(second, 4));
  EXPECT_NE(LookupBookmark(*ctx_, first.title), Chapter(second, 4));
}

TEST_F(MemberHandlersTest, SetBookmarkAtTheChapterShownAndLookItUp) {
  Start();
  LogIn("demo", "demo1234");
  const demo::Book& b = BookAt(9);
  ShowBook(b);
  EXPECT_EQ(LookupBookmark(*ctx_, b.title), Chapter(b, 3));
  const std::string chapter = std::to_string(demo::Catalogue::ChapterId(b, 7));
  ui_->Navigate(kBookWindow, ChapterBrowser(),
                "/home/ann/.local/share/zorvik/" + chapter + ".shtml");
  ui_->ProcessPendingEvents();
  Bookmark();
  EXPECT_EQ(LastBox(), G("书签设置成功：") + InTitle(b) + Chapter(b, 7));
  EXPECT_EQ(LookupBookmark(*ctx_, b.title), Chapter(b, 7));

  // A book not yet on the shelf goes there with its bookmark.
  const demo::Book& other = BookAt(11);
  ShowBook(other);
  EXPECT_EQ(LookupBookmark(*ctx_, other.title), G("还未设置书签!"));
  ui_->Navigate(kBookWindow, ChapterBrowser(),
                "/tmp/zorvik/" + std::to_string(demo::Catalogue::ChapterId(other, 2)) + ".shtml");
  Bookmark();
  EXPECT_EQ(LookupBookmark(*ctx_, other.title), Chapter(other, 2));
}

TEST_F(MemberHandlersTest, LookupBookmarkGivesEmptyTextForAnEmptyShelf) {
  Start();
  LogIn(G("书虫"), "shuchong");
  EXPECT_EQ(LookupBookmark(*ctx_, BookAt(0).title), "");
}

}  // namespace
}  // namespace zorvik::member
