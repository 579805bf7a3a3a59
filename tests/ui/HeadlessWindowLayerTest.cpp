// The headless backend: the contract suite, then what only the in-memory layer offers.

#include "ui/headless/HeadlessUser.h"
#include "ui/headless/HeadlessWindowLayer.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <atomic>
#include <thread>

#include "WindowLayerContract.h"
#include "text/Gbk.h"
#include "ui/LayerTestNames.h"
#include "ui/WebAddress.h"

namespace zorvik::ui::testing {
namespace {

// The base the layer is built with. Both ticker labels' links are expected to start with it.
constexpr char kServiceBase[] = "http://127.0.0.1:18632";

// Adapts the in-memory layer and its scripted user to the driver calls made by the shared
// WindowLayerContract suite. Input goes through HeadlessUser, and queries read the layer directly.
class HeadlessDriver : public WindowLayerDriver {
 public:
  // Gives access to the concrete headless layer, beyond what the WindowLayer interface offers.
  HeadlessWindowLayer& headless() { return layer_; }
  WindowLayer& Layer() override { return layer_; }
  std::string ServiceBase() override { return kServiceBase; }
  void Click(std::string_view window, std::string_view button) override {
    user_.Click(window, button);
  }
  void PressEnter(std::string_view window, std::string_view edit) override {
    user_.PressEnter(window, edit);
  }
  // The layer keeps GBK: a character that GBK lacks is kept as the byte 0xFF, which no GBK
  // text holds.
  void TypeText(std::string_view window, std::string_view edit, std::string_view utf8) override {
    std::string gbk;
    for (std::size_t i = 0; i < utf8.size();) {
      const auto lead = static_cast<unsigned char>(utf8[i]);
      // The lead byte gives the length of a UTF-8 character: 4, 3, 2 or 1 bytes. Each character is
      // converted on its own.
      const std::size_t n = lead >= 0xF0 ? 4 : lead >= 0xE0 ? 3 : lead >= 0xC0 ? 2 : 1;
      const std::string one = text::Utf8ToGbk(utf8.substr(i, n));
      // A "?" from Utf8ToGbk, when the input was not itself "?", means GBK has no such character.
      gbk += one == "?" && utf8.substr(i, n) != "?" ? std::string("\xFF") : one;
      i += n;
    }
    // The converted text is stored with SetText; no key events are raised.
    layer_.SetText(window, edit, gbk);
  }
  Point PointInRow(std::string_view, std::string_view, int row) override {
    // The headless user computes a row's point by itself, whatever the window or list.
    return HeadlessUser::RowPoint(row);
  }
  void PostClick(std::string_view window, std::string_view button) override {
    // The click is queued rather than run now. The names are copied into std::string because the
    // string_views may not outlive this call.
    user_.Post([this, w = std::string(window), b = std::string(button)] { user_.Click(w, b); });
  }
  void AnswerNextMessageBox(int button) override { user_.AnswerMessageBox(button); }
  std::vector<ShownMessageBox> MessageBoxes() override {
    std::vector<ShownMessageBox> shown;
    for (const MessageBoxRecord& r : layer_.MessageBoxes()) {
      shown.push_back({r.text, r.style, r.title});
    }
    return shown;
  }
  void ChooseNextMenuItem(int index) override { user_.ChooseMenuItem(index); }
  void AdvanceTime(int ms) override { user_.AdvanceClock(ms); }
  // Time on this backend moves only by AdvanceTime, so the contract suite may expect exact timer
  // ticks.
  bool ExactTime() const override { return true; }
  void HandlePendingEvents() override { layer_.ProcessPendingEvents(); }
  void WaitForWorkers() override { layer_.WaitForWorkers(); }

 private:
  // layer_ must stay declared before user_, which is built from it, because members are
  // initialised in declaration order.
  HeadlessWindowLayer layer_{kServiceBase};
  HeadlessUser user_{layer_};
};

// Runs the whole contract suite against this backend, with a new driver for each test.
INSTANTIATE_TEST_SUITE_P(Headless, WindowLayerContract,
                         ::testing::Values(ContractBackend{
                             "Headless", [] { return std::make_unique<HeadlessDriver>(); }}),
                         ContractBackendName);

class HeadlessWindowLayerTest : public ::testing::Test {
 protected:
  HeadlessWindowLayer ui{kServiceBase};
  HeadlessUser user{ui};
  static constexpr const char* kMain = "MainWindow";
  static constexpr const char* kBook = "BookWindow";
};

// Only the ticker label carries this link in each window. A control without a link gives "".
TEST_F(HeadlessWindowLayerTest, TickerLinksNameTheServiceBase) {
  ui.LoadWindow(kMain);
  ui.LoadWindow(kBook);
  EXPECT_EQ(ui.Link(kMain, G("消息标签")), "http://127.0.0.1:18632/?pagewisp");
  EXPECT_EQ(ui.Link(kBook, G("消息标签")), "http://127.0.0.1:18632/?pagewisp");
  EXPECT_EQ(ui.Link(kMain, G("公告")), "");
}

// A click reaches a control only while the control and every parent are shown and enabled.
// Otherwise Click returns false and no handler runs.
TEST_F(HeadlessWindowLayerTest, ClicksReachOnlyShownEnabledControls) {
  ui.LoadWindow(kMain);
  int shelfClicks = 0, goClicks = 0;
  ui.On(kMain, G("我的书架_"), EventKind::LeftButtonReleased, [&](const Event& e) {
    EXPECT_EQ(e.kind, EventKind::LeftButtonReleased);
    ++shelfClicks;
  });
  ui.On(kMain, G("GO_"), EventKind::Clicked, [&](const Event&) { ++goClicks; });

  EXPECT_FALSE(user.Click(kMain, G("我的书架_"))) << "its parent 会员信息 is hidden at start";
  ui.SetVisible(kMain, G("会员信息"), true);
  EXPECT_TRUE(user.Click(kMain, G("我的书架_")));
  EXPECT_EQ(shelfClicks, 1);

  ui.SetDisabled(kMain, G("分组框3"), true);
  EXPECT_FALSE(user.Click(kMain, G("GO_"))) << "a disabled parent takes no input";
  ui.SetDisabled(kMain, G("分组框3"), false);
  EXPECT_TRUE(user.Click(kMain, G("GO_")));
  EXPECT_EQ(goClicks, 1);
  EXPECT_FALSE(user.Click(kMain, G("不存在")));
  EXPECT_FALSE(user.Click(kBook, G("按钮1"))) << "a window not open";
}

// The LinkOpened handler runs before anything is opened and may change the link. The address
// opened is the link as the handler left it.
TEST_F(HeadlessWindowLayerTest, LinkBoxRunsItsHandlerBeforeTheLinkOpens) {
  ui.LoadWindow(kMain);
  ui.On(kMain, G("消息标签"), EventKind::LinkOpened, [&](const Event&) {
    EXPECT_TRUE(ui.OpenedAddresses().empty());
    ui.SetLink(kMain, G("消息标签"), "http://ad.test/1");
  });
  EXPECT_TRUE(user.Click(kMain, G("消息标签")));
  EXPECT_EQ(ui.OpenedAddresses(), std::vector<std::string>{"http://ad.test/1"});
}

// The selection is read inside the handler, so it is already set when DoubleClicked runs. A point
// below the two rows clears it to -1.
TEST_F(HeadlessWindowLayerTest, DoubleClickSelectsTheRowOrClearsTheSelection) {
  ui.LoadWindow(kMain);
  const std::string list = G("超级列表框1");
  std::vector<int> selections;
  ui.On(kMain, list, EventKind::DoubleClicked,
        [&](const Event&) { selections.push_back(ui.Selection(kMain, list)); });
  ui.AppendRow(kMain, list);
  ui.AppendRow(kMain, list);
  user.DoubleClick(kMain, list, 1);
  user.DoubleClick(kMain, list, 5);  // below the last row
  EXPECT_EQ(selections, (std::vector<int>{1, -1}));
}

// Enter presses a default button only if it was made default while that edit box had the focus.
// Pressing Enter on the password box first focuses it, and its GotFocus handler then makes 登陆_ the
// default.
TEST_F(HeadlessWindowLayerTest, EnterPressesOnlyTheButtonOfItsOwnEditBox) {
  ui.LoadWindow(kMain);
  int logins = 0, searches = 0;
  ui.On(kMain, G("密码_"), EventKind::GotFocus,
        [&](const Event&) { ui.SetDefaultButton(kMain, G("登陆_"), true); });
  ui.On(kMain, G("登陆_"), EventKind::Clicked, [&](const Event&) { ++logins; });
  ui.On(kMain, G("按钮1"), EventKind::Clicked, [&](const Event&) { ++searches; });

  EXPECT_TRUE(user.PressEnter(kMain, G("密码_"))) << "focuses the box, then presses";
  EXPECT_EQ(ui.FocusedControl(kMain), G("密码_"));
  EXPECT_FALSE(user.PressEnter(kMain, G("编辑框1"))) << "登陆_ belongs to the password box";
  EXPECT_FALSE(user.PressEnter(kBook, G("小说内容_")));
  EXPECT_FALSE(user.PressEnter(kMain, G("GO_"))) << "not an edit box";
  EXPECT_EQ(logins, 1);
  EXPECT_EQ(searches, 0);

  // 编辑框1 still has the focus from the PressEnter call above, so 按钮1 becomes its default.
  ui.SetDefaultButton(kMain, G("按钮1"), true);  // made default while 编辑框1 has the focus
  EXPECT_TRUE(user.PressEnter(kMain, G("编辑框1")));
  EXPECT_EQ(searches, 1);
}

// DestroyWindow called from a handler takes effect only after that handler returns: the window is
// still open right after the call, and WillBeDestroyed runs later.
TEST_F(HeadlessWindowLayerTest, DestroyWindowInsideAHandlerWaitsForItsEnd) {
  ui.LoadWindow(kMain);
  ui.LoadWindow(kBook);
  std::vector<std::string> order;
  ui.On(kBook, "", EventKind::WillBeDestroyed, [&](const Event&) { order.push_back("closing"); });
  ui.On(kMain, G("GO_"), EventKind::Clicked, [&](const Event&) {
    ui.DestroyWindow(kBook);
    order.push_back(ui.IsOpen(kBook) ? "open after the call" : "closed at once");
  });
  user.Click(kMain, G("GO_"));
  EXPECT_EQ(order, (std::vector<std::string>{"open after the call", "closing"}));
  EXPECT_FALSE(ui.IsOpen(kBook));
  EXPECT_EQ(ui.FrontWindow(), kMain);

  // Closing the last window while its handler exits the program leaves exit code 0 and no front
  // window.
  ui.On(kMain, "", EventKind::WillBeDestroyed, [&](const Event&) { ui.ExitProgram(0); });
  user.Close(kMain);
  EXPECT_EQ(ui.ExitCode(), 0);
  EXPECT_EQ(ui.FrontWindow(), "");
}

// Loading a window that is already open brings it to the front without creating it again.
TEST_F(HeadlessWindowLayerTest, LoadingBringsTheWindowToTheFront) {
  ui.LoadWindow(kMain);
  ui.LoadWindow(kBook);
  EXPECT_EQ(ui.FrontWindow(), kBook);
  ui.LoadWindow(kMain);
  EXPECT_EQ(ui.FrontWindow(), kMain);
  EXPECT_EQ(ui.CreatedCount(kMain), 1);
  EXPECT_EQ(ui.CreatedCount(kBook), 1);
}

// Visible reports the control's own flag. Shown also needs every parent group and the window
// itself to be shown.
TEST_F(HeadlessWindowLayerTest, ShownFollowsTheParents) {
  ui.LoadWindow(kBook);
  EXPECT_TRUE(ui.Visible(kBook, G("上一章1")));
  EXPECT_FALSE(ui.Shown(kBook, G("上一章1"))) << "the reader group is hidden";
  ui.SetVisible(kBook, G("分组框1"), true);
  EXPECT_TRUE(ui.Shown(kBook, G("上一章1")));
  EXPECT_FALSE(ui.Shown(kBook, G("透明标签5")));
  ui.LoadWindow("StripeCanvasWindow");
  EXPECT_FALSE(ui.Shown("StripeCanvasWindow", G("画板"))) << "a window never shown";
}

// A picture is kept only when its bytes start with a JPEG, BMP, GIF or PNG signature. Anything
// else, empty bytes included, clears it. Each round first sets "GIF87a", so a rejected value must
// visibly replace it with "".
TEST_F(HeadlessWindowLayerTest, PicturesKeepOnlyPictureBytes) {
  ui.LoadWindow(kBook);
  const std::string cover = G("书籍封面_");
  EXPECT_EQ(ui.Picture(kBook, G("图片框1")), kPictureChevronsRight);
  EXPECT_EQ(ui.Picture(kBook, cover), "");
  struct Case {
    std::string bytes;
    bool kept;
  };
  for (const Case& c :
       {Case{std::string("\xFF\xD8\xFF\xE0jfif", 8), true}, Case{"BM\x36\0\0\0", true},
        Case{"GIF89a..", true}, Case{"\x89PNG\r\n\x1A\n", true}, Case{"<html>404</html>", false},
        Case{"", false}}) {
    ui.SetPicture(kBook, cover, "GIF87a");
    ui.SetPicture(kBook, cover, c.bytes);
    EXPECT_EQ(ui.Picture(kBook, cover), c.kept ? c.bytes : "") << c.bytes;
  }
}

TEST_F(HeadlessWindowLayerTest, NavigateShowsAFileAndReportsTheLoadLater) {
  ui.LoadWindow(kBook);
  const std::string browser = G("超文本浏览框1");
  std::vector<std::string> loaded;
  ui.On(kBook, browser, EventKind::DocumentComplete,
        [&](const Event& e) { loaded.push_back(e.text); });
  struct Case {
    const char* path;
    const char* address;
  };
  for (const Case& c : {Case{"/home/ann/.local/share/zorvik/9.shtml",
                             "file:///home/ann/.local/share/zorvik/9.shtml"},
                        Case{"C:\\Data\\zorvik\\9.shtml", "file:///C:/Data/zorvik/9.shtml"}}) {
    ui.Navigate(kBook, browser, c.path);
    EXPECT_EQ(ui.BrowserAddress(kBook, browser), c.address);
  }
  EXPECT_TRUE(loaded.empty());
  ui.ProcessPendingEvents();
  EXPECT_EQ(loaded, (std::vector<std::string>{"file:///home/ann/.local/share/zorvik/9.shtml",
                                              "file:///C:/Data/zorvik/9.shtml"}));
}

// Without a position, the menu opens three pixels right of and below the pointer, so (400, 300)
// gives (403, 303). A scripted index with no item returns -1, and an unknown menu returns -1
// without being recorded.
TEST_F(HeadlessWindowLayerTest, PopupMenuOpensBesideThePointerAndIsRecorded) {
  ui.LoadWindow(kBook);
  user.SetMousePosition({400, 300});
  EXPECT_EQ(ui.MousePosition(), (Point{400, 300}));
  ui.PopupMenu(kBook, G("菜单"));
  user.ChooseMenuItem(9);  // no such item
  EXPECT_EQ(ui.PopupMenu(kBook, G("菜单"), Point{5, 6}), -1);
  EXPECT_EQ(ui.PopupMenu(kBook, G("无此菜单")), -1);
  EXPECT_EQ(ui.Popups(), (std::vector<PopupRecord>{{kBook, G("菜单"), {403, 303}, -1},
                                                   {kBook, G("菜单"), {5, 6}, -1}}));
}

// Messages sent to controls go to the scripted handler and are recorded. Here 0x1010 with wparam 1
// is answered with 17 × 1.
TEST_F(HeadlessWindowLayerTest, ShellCallsAreRecordedAndAnswered) {
  ui.LoadWindow(kMain);
  user.SetMessageHandler([](const SentMessage& m) -> std::intptr_t {
    return m.message == 0x1010 ? 17 * static_cast<std::intptr_t>(m.wparam) : 0;
  });
  EXPECT_EQ(ui.SendMessage(kMain, G("超级列表框1"), 0x1010, 1, 0), 17);
  ASSERT_EQ(ui.SentMessages().size(), 1u);
  EXPECT_EQ(ui.SentMessages()[0].control, G("超级列表框1"));

  // Only web addresses are opened and recorded, with a trailing CR LF dropped. The file address is
  // left out.
  ui.OpenAddress("http://127.0.0.1:18632/archives/166");
  ui.OpenAddress("file:///etc/passwd");
  ui.OpenAddress("http://127.0.0.1:18632/gg2\r\n");
  EXPECT_EQ(ui.OpenedAddresses(), (std::vector<std::string>{"http://127.0.0.1:18632/archives/166",
                                                            "http://127.0.0.1:18632/gg2"}));

  std::vector<MessageBoxRecord> seen;
  user.SetMessageBoxHandler([&](const MessageBoxRecord& r) {
    seen.push_back(r);
    return 1;
  });
  // An information box gets its title in GBK, reports that it ran on the window thread, and does
  // not end the program.
  ui.MessageBox(G("登陆成功!"), kMbInformation);
  ASSERT_EQ(seen.size(), 1u);
  EXPECT_EQ(seen[0].title, "\xd0\xc5\xcf\xa2\xa3\xba") << "信息： in GBK";
  EXPECT_TRUE(seen[0].fromWindowThread);
  EXPECT_FALSE(ui.ExitCode().has_value());
}

// A box with no scripted answer returns 1. AnswerMessageBox scripts only the next box.
TEST_F(HeadlessWindowLayerTest, UnscriptedBoxesSayOk) {
  EXPECT_EQ(ui.MessageBox("x"), 1);
  user.AnswerMessageBox(2);
  EXPECT_EQ(ui.MessageBox("y"), 2);
  EXPECT_EQ(ui.MessageBox("z"), 1);
}

// Timers in both windows share one clock and fire in time order. Ties keep the order shown here
// rather than the order the periods were set in.
TEST_F(HeadlessWindowLayerTest, TimersFireInTimeOrderAcrossWindows) {
  ui.LoadWindow(kMain);
  ui.LoadWindow(kBook);
  std::vector<std::pair<std::int64_t, std::string>> fired;
  auto record = [&](const Event& e) {
    fired.emplace_back(ui.Now(), e.window + "/" + text::GbkToUtf8(e.control));
  };
  for (const char* w : {kMain, kBook}) {
    for (const char* t : {"消息等待时钟", "消息显示时钟"}) ui.On(w, G(t), EventKind::Timer, record);
  }
  ui.SetTimerPeriod(kBook, G("消息等待时钟"), 30);
  ui.SetTimerPeriod(kMain, G("消息显示时钟"), 20);
  ui.SetTimerPeriod(kMain, G("消息等待时钟"), 20);
  user.AdvanceClock(60);
  EXPECT_EQ(ui.Now(), 60);
  using F = std::vector<std::pair<std::int64_t, std::string>>;
  EXPECT_EQ(fired, (F{{20, "MainWindow/消息等待时钟"},
                      {20, "MainWindow/消息显示时钟"},
                      {30, "BookWindow/消息等待时钟"},
                      {40, "MainWindow/消息等待时钟"},
                      {40, "MainWindow/消息显示时钟"},
                      {60, "MainWindow/消息等待时钟"},
                      {60, "MainWindow/消息显示时钟"},
                      {60, "BookWindow/消息等待时钟"}}));

  fired.clear();
  // Closing BookWindow ends its timer, and a period of 0 stops Main's display timer, so only
  // Main's wait timer fires, at 80.
  user.Close(kBook);
  ui.SetTimerPeriod(kMain, G("消息显示时钟"), 0);
  user.AdvanceClock(20);
  EXPECT_EQ(fired, (F{{80, "MainWindow/消息等待时钟"}})) << "a closed window's timers end";
}

// A period set inside the handler counts from the firing time: 100, then 110 and 120, and then a
// period of 0 stops the timer.
TEST_F(HeadlessWindowLayerTest, ATimerHandlerMayChangeItsOwnPeriod) {
  ui.LoadWindow(kMain);
  const std::string slide = G("消息滑动时钟");
  std::vector<std::int64_t> at;
  ui.On(kMain, slide, EventKind::Timer, [&](const Event&) {
    at.push_back(ui.Now());
    ui.SetTimerPeriod(kMain, slide, at.size() < 3 ? 10 : 0);
  });
  ui.SetTimerPeriod(kMain, slide, 100);
  user.AdvanceClock(1000);
  EXPECT_EQ(at, (std::vector<std::int64_t>{100, 110, 120}));
}

// BookWindow's client area is its outer size less 16 by 40. Resizing the client to 760 by 560
// gives an outer height of 560 + 40 = 600. MainWindow's border takes 6 by 28.
TEST_F(HeadlessWindowLayerTest, ResizingRaisesSizeChangedWithTheNewClientSize) {
  ui.LoadWindow(kBook);
  EXPECT_EQ(ui.ClientSize(kBook), (Size{757 - 16, 586 - 40}));
  Size seen;
  ui.On(kBook, "", EventKind::SizeChanged, [&](const Event&) { seen = ui.ClientSize(kBook); });
  user.ResizeClient(kBook, 760, 560);
  EXPECT_EQ(seen, (Size{760, 560}));
  EXPECT_EQ(ui.OuterSize(kBook).height, 600);
  ui.LoadWindow(kMain);
  EXPECT_EQ(ui.ClientSize(kMain), (Size{880 - 6, 650 - 28})) << "a fixed border";
}

// WaitForWorkers also waits for a worker started inside another one. The inner worker sleeps, so
// it is still running when the outer one ends.
TEST_F(HeadlessWindowLayerTest, WaitForWorkersJoinsWorkersStartedByWorkers) {
  std::atomic<int> ran{0};
  ui.StartWorker([&] {
    ui.StartWorker([&] {
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
      ++ran;
    });
    ++ran;
  });
  ui.WaitForWorkers();
  EXPECT_EQ(ran, 2);
  EXPECT_EQ(ui.WorkersStarted(), 2);
}

// Raise fails without an open window, without a handler for that event, or after the handler is
// cleared with nullptr. A handler registered before the window loads still counts.
TEST_F(HeadlessWindowLayerTest, RaiseNeedsAnOpenWindowAndAHandler) {
  int runs = 0;
  ui.On(kBook, G("超文本浏览框1"), EventKind::KeyReleased, [&](const Event& e) {
    EXPECT_EQ(e.key, 0x27);
    ++runs;
  });
  Event key;
  key.key = 0x27;
  EXPECT_FALSE(user.Raise(kBook, G("超文本浏览框1"), EventKind::KeyReleased, key));
  ui.LoadWindow(kBook);
  EXPECT_TRUE(user.Raise(kBook, G("超文本浏览框1"), EventKind::KeyReleased, key));
  EXPECT_FALSE(user.Raise(kBook, G("超文本浏览框1"), EventKind::StatusTextChanged));
  ui.On(kBook, G("超文本浏览框1"), EventKind::KeyReleased, nullptr);
  EXPECT_FALSE(user.Raise(kBook, G("超文本浏览框1"), EventKind::KeyReleased, key));
  EXPECT_EQ(runs, 1);
}

}  // namespace
}  // namespace zorvik::ui::testing

namespace zorvik::ui {
namespace {

// Only http or https, in any letter case, followed by a non-empty host counts as a web address.
// Leading blanks and a trailing CR LF are allowed; other schemes and bare hosts are not.
TEST(WebAddress, OnlyHttpAndHttpsWithAHost) {
  struct Case {
    const char* url;
    bool web;
  } cases[] = {
      {"http://127.0.0.1:18632/archives/166", true},
      {"https://example.org", true},
      {"HtTp://Example.org/x", true},
      {"http://", false},
      {"http:///etc/passwd", false},
      {"file:///etc/passwd", false},
      {"javascript:alert(1)", false},
      {"ftp://example.org/", false},
      {" http://example.org/", true},
      {"http://example.org/gg\r\n", true},
      {"\t\r\n", false},
      {"", false},
      {"www.example.org", false},
  };
  for (const Case& c : cases) EXPECT_EQ(IsWebAddress(c.url), c.web) << c.url;
}

}  // namespace
}  // namespace zorvik::ui
