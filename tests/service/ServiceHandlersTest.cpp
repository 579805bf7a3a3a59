// The update check, the announcement and the tickers as a user meets them at start: the main
// window's creation runs the check on its worker beside the first list load, against the demo
// site on loopback (or a raw peer for descriptions the demo site does not serve).
#include "service/ServiceHandlers.h"

#include <gtest/gtest.h>

#include <chrono>
#include <thread>

#include "Catalogue.h"
#include "DemoSite.h"
#include "catalog/CatalogHandlers.h"
#include "catalog/MainWindowNames.h"
#include "net/Fetch.h"
#include "net/RawServer.h"
#include "reader/BookWindowHandlers.h"
#include "reader/BookWindowNames.h"
#include "service/ServiceNames.h"
#include "service/TickerList.h"
#include "text/Gbk.h"
#include "ui/headless/HeadlessUser.h"
#include "ui/headless/HeadlessWindowLayer.h"

namespace zorvik::service {
namespace {

using namespace names;
using text::Gbk;

// What the user could see while a message box was open.
struct WhileBoxOpen {
  bool mainWindowDisabled = false;
  size_t addressesOpened = 0;
  bool ended = false;
};

class ServiceHandlersTest : public testing::Test {
 protected:
  // Starts the demo site and the main window; serviceBase, when given, replaces the demo
  // site's service host.
  void StartWith(demo::DemoSiteOptions options, const std::string& serviceBase = {}) {
    site_ = std::make_unique<demo::DemoSite>(options);
    ASSERT_TRUE(site_->Start()) << site_->Error();
    settings_.siteBase = site_->SiteBase();
    settings_.serviceBase = serviceBase.empty() ? site_->ServiceBase() : serviceBase;
    ui_ = std::make_unique<ui::HeadlessWindowLayer>(settings_.serviceBase);
    user_ = std::make_unique<ui::HeadlessUser>(*ui_);
    ctx_ = std::make_unique<core::Context>(core::Context{*ui_, settings_, state_});
    catalog::MainWindowHooks hooks;
    hooks.checkForUpdate = [ctx = *ctx_] { CheckForUpdate(ctx); };
    catalog::Install(*ctx_, hooks);
    Install(*ctx_);
    user_->SetMessageBoxHandler([this](const ui::MessageBoxRecord&) {
      whileOpen_.push_back({ui_->Disabled(kMainWindow, ""), ui_->OpenedAddresses().size(),
                            ui_->ExitCode().has_value()});
      return 1;
    });
    ui_->LoadWindow(kMainWindow);
    ui_->WaitForWorkers();
  }
  void TearDown() override {
    if (ui_) ui_->WaitForWorkers();
    net::SetTimeLimits(std::chrono::seconds(60), std::chrono::seconds(30));
  }

  std::vector<std::string> ServiceList(const char* path) {
    return SplitTickerList(net::ReadUrlBytes(site_->ServiceBase() + path));
  }
  std::string Ticker(const std::string& window) { return ui_->Text(window, TickerText()); }
  std::string TickerLink(const std::string& window) { return ui_->Link(window, TickerText()); }
  int ListRows() { return ui_->RowCount(kMainWindow, catalog::names::BookList()); }

  // The main window's ticker as the form leaves it: its caption and link, all timers stopped.
  void ExpectMainTickerUntouched() {
    EXPECT_EQ(Ticker(kMainWindow), Gbk("文字广告位联系Zorvik"));
    EXPECT_EQ(TickerLink(kMainWindow), settings_.serviceBase + "/?pagewisp");
    for (const std::string* timer : {&DisplayTimer(), &SlideTimer(), &WaitTimer()}) {
      EXPECT_EQ(ui_->TimerPeriod(kMainWindow, *timer), 0);
    }
    EXPECT_TRUE(state_.mainTicker.texts.empty());
  }

  std::unique_ptr<demo::DemoSite> site_;
  core::Settings settings_ = core::Settings::Defaults();
  core::ProgramState state_;
  std::unique_ptr<ui::HeadlessWindowLayer> ui_;
  std::unique_ptr<ui::HeadlessUser> user_;  // plays the user
  std::unique_ptr<core::Context> ctx_;
  std::vector<WhileBoxOpen> whileOpen_;
};

TEST_F(ServiceHandlersTest, SameVersionFillsTheAnnouncementAndTheTicker) {
  StartWith({});
  EXPECT_TRUE(ui_->MessageBoxes().empty());
  EXPECT_FALSE(ui_->ExitCode());
  EXPECT_FALSE(ui_->Disabled(kMainWindow, ""));
  EXPECT_EQ(ui_->Text(kMainWindow, Announcement()),
            net::ReadUrlBytes(site_->ServiceBase() + kAnnouncementText));
  EXPECT_FALSE(ui_->Text(kMainWindow, Announcement()).empty());
  EXPECT_EQ(ui_->Link(kMainWindow, Announcement()),
            net::ReadUrlBytes(site_->ServiceBase() + kAnnouncementLink));
  EXPECT_GT(ListRows(), 0);  // the first list loaded beside the check

  const std::vector<std::string> texts = ServiceList(kMainTickerTexts);
  const std::vector<std::string> links = ServiceList(kMainTickerLinks);
  ASSERT_EQ(texts.size(), 3u);
  ASSERT_EQ(links.size(), 3u);
  EXPECT_EQ(state_.mainTicker.texts, texts);
  EXPECT_EQ(ui_->TimerPeriod(kMainWindow, DisplayTimer()), 100);
  user_->AdvanceClock(100);
  EXPECT_EQ(Ticker(kMainWindow), texts[0]);
  EXPECT_EQ(TickerLink(kMainWindow), links[0]);
  user_->AdvanceClock(3200 + 800 + 1);
  EXPECT_EQ(Ticker(kMainWindow), texts[1]);
  ASSERT_TRUE(user_->Click(kMainWindow, TickerText()));
  EXPECT_EQ(ui_->OpenedAddresses(), std::vector<std::string>{links[1]});

  // The book window's ticker has lists of its own.
  ui_->LoadWindow(kBookWindow);
  LoadBookTicker(*ctx_);
  ui_->WaitForWorkers();  // the lists are read off the window thread, then applied on it
  user_->AdvanceClock(100);
  EXPECT_EQ(Ticker(kBookWindow), ServiceList(kBookTickerTexts)[0]);
  EXPECT_EQ(TickerLink(kBookWindow), ServiceList(kBookTickerLinks)[0]);
  EXPECT_EQ(Ticker(kMainWindow), texts[1]);
}

class NewerVersionTest : public ServiceHandlersTest,
                         public testing::WithParamInterface<const char*> {};

// Any version text other than the program's own "1.0" counts as newer.
TEST_P(NewerVersionTest, TellsOpensTheDownloadAndEnds) {
  const std::string version = GetParam();
  demo::DemoSiteOptions options;
  options.hostVersion = version;
  StartWith(options);

  const std::string message =
      Gbk("\r\n发现有新的版本 ") + version + " " + Gbk("Zorvik小说阅读器 ") + version +
      Gbk("\r\n更新说明：\r\n1.书架和书签同步更稳定\r\n2.阅读页面支持更换背景\r\n3.修正若干问题");
  EXPECT_EQ(
      ui_->MessageBoxes(),
      (std::vector<ui::MessageBoxRecord>{{message, ui::kMbInformation, Gbk("信息："), false}}));
  ASSERT_EQ(whileOpen_.size(), 1u);
  EXPECT_TRUE(whileOpen_[0].mainWindowDisabled);  // no clicks while the message is open
  EXPECT_EQ(whileOpen_[0].addressesOpened, 0u);
  EXPECT_FALSE(whileOpen_[0].ended);
  EXPECT_EQ(ui_->OpenedAddresses(),
            std::vector<std::string>{site_->ServiceBase() + "/archives/download"});
  EXPECT_EQ(ui_->ExitCode(), 0);
  EXPECT_TRUE(ui_->Text(kMainWindow, Announcement()).empty());
  ExpectMainTickerUntouched();
}

INSTANTIATE_TEST_SUITE_P(Versions, NewerVersionTest,
                         testing::Values("2.0", "1.00", "0.9", " 1.0", "1.0 ", ""));

struct FailureCase {
  const char* name;
  demo::DemoSiteOptions options;
  std::string description;  // served by a raw peer instead of the demo site's, when not empty
};

demo::DemoSiteOptions ServiceFault(void (*set)(demo::Faults&)) {
  demo::DemoSiteOptions o;
  o.faults.target = demo::FaultTarget::kService;
  set(o.faults);
  return o;
}

class FailedCheckTest : public ServiceHandlersTest,
                        public testing::WithParamInterface<FailureCase> {};

// A check that fails says so once; the program runs on without announcement and main ticker.
TEST_P(FailedCheckTest, SaysSoOnceAndTheMainWindowWorks) {
  // A silent host is given up on after a short silence.
  net::SetTimeLimits(std::chrono::seconds(2), GetParam().options.faults.hang
                                                  ? std::chrono::milliseconds(300)
                                                  : std::chrono::seconds(1));
  std::unique_ptr<test::RawServer> peer;
  if (!GetParam().description.empty()) {
    peer = std::make_unique<test::RawServer>(
        std::vector<test::Answer>{test::HttpResponse(GetParam().description)});
  }
  StartWith(GetParam().options, peer ? peer->Base() : std::string());

  EXPECT_EQ(ui_->MessageBoxes(), (std::vector<ui::MessageBoxRecord>{
                                     {Gbk("更新检测失败!!"), ui::kMbOk, Gbk("信息："), false}}));
  EXPECT_FALSE(ui_->ExitCode());
  EXPECT_TRUE(ui_->OpenedAddresses().empty());
  EXPECT_FALSE(ui_->Disabled(kMainWindow, ""));
  EXPECT_TRUE(ui_->Text(kMainWindow, Announcement()).empty());
  EXPECT_TRUE(ui_->Link(kMainWindow, Announcement()).empty());
  user_->AdvanceClock(10000);
  ExpectMainTickerUntouched();

  EXPECT_GT(ListRows(), 0);
  ASSERT_TRUE(user_->Click(kMainWindow, Gbk("玄幻魔法_")));
  ui_->WaitForWorkers();
  EXPECT_EQ(ui_->Text(kMainWindow, catalog::names::ListGroup()), Gbk("玄幻魔法"));
  EXPECT_GT(ListRows(), 0);
  EXPECT_EQ(ui_->MessageBoxes().size(), 1u);
}

demo::DemoSiteOptions NoService() {
  demo::DemoSiteOptions o;
  o.serviceUnreachable = true;
  return o;
}

INSTANTIATE_TEST_SUITE_P(
    Cases, FailedCheckTest,
    testing::Values(
        FailureCase{"HostRefuses", NoService(), {}},
        FailureCase{"HostNeverAnswers", ServiceFault([](demo::Faults& f) { f.hang = true; }), {}},
        FailureCase{"EmptyAnswer", ServiceFault([](demo::Faults& f) { f.emptyBody = true; }), {}},
        FailureCase{"CutOff", ServiceFault([](demo::Faults& f) { f.brokenMarkup = true; }), {}},
        FailureCase{"ZeroByte", ServiceFault([](demo::Faults& f) { f.zeroByte = true; }), {}},
        FailureCase{"ElementOfAnotherName",
                    {},
                    Gbk("<?xml version=\"1.0\" encoding=\"gbk\"?><最新版本><版本 版本号=\"2.0\" "
                        "下载地址=\"http://d/\"/></最新版本>")},
        FailureCase{"NoVersionAttribute",
                    {},
                    Gbk("<?xml version=\"1.0\" encoding=\"gbk\"?><最新版本><版本信息 "
                        "版本名称=\"x\" 下载地址=\"http://d/\"/></最新版本>")},
        FailureCase{"NotFoundPage", {}, "<html><body><h1>404 Not Found</h1><hr></body></html>"}),
    [](const testing::TestParamInfo<FailureCase>& info) { return info.param.name; });

// The book window's ticker does not depend on the check.
TEST_F(ServiceHandlersTest, BookTickerRunsAfterAFailedCheck) {
  auto bodies = [] {
    demo::DemoSite site;
    EXPECT_TRUE(site.Start());
    return std::vector<std::string>{
        test::HttpResponse(""),  // the update description
        test::HttpResponse(net::ReadUrlBytes(site.ServiceBase() + kBookTickerTexts)),
        test::HttpResponse(net::ReadUrlBytes(site.ServiceBase() + kBookTickerLinks))};
  }();
  test::RawServer peer(std::vector<test::Answer>(bodies.begin(), bodies.end()));
  StartWith({}, peer.Base());
  EXPECT_EQ(ui_->MessageBoxes().size(), 1u);
  ui_->LoadWindow(kBookWindow);
  LoadBookTicker(*ctx_);
  ui_->WaitForWorkers();  // the lists are read off the window thread, then applied on it
  user_->AdvanceClock(100);
  EXPECT_EQ(Ticker(kBookWindow), Gbk("看书累了？休息一下眼睛吧"));
  ExpectMainTickerUntouched();
}

// A service host that accepts and never answers holds up no window: the book window opens and
// its information and chapters come in while the ticker's read still waits for that host; the
// ticker starts only if its files ever arrive.
TEST_F(ServiceHandlersTest, AHungServiceHostHoldsUpNoBookWindow) {
  demo::DemoSiteOptions options;
  options.faults.hang = true;
  options.faults.target = demo::FaultTarget::kService;
  site_ = std::make_unique<demo::DemoSite>(options);
  ASSERT_TRUE(site_->Start()) << site_->Error();
  settings_.siteBase = site_->SiteBase();
  settings_.serviceBase = site_->ServiceBase();
  ui_ = std::make_unique<ui::HeadlessWindowLayer>(settings_.serviceBase);
  user_ = std::make_unique<ui::HeadlessUser>(*ui_);
  ctx_ = std::make_unique<core::Context>(core::Context{*ui_, settings_, state_});
  Install(*ctx_);
  reader::BookWindowHooks hooks;
  hooks.loadBookTicker = [ctx = *ctx_] { LoadBookTicker(ctx); };
  reader::Install(*ctx_, hooks);
  const demo::Book& b = site_->Books().Books()[7];
  state_.currentBook = {b.title, "", b.author, std::to_string(b.id)};

  ui_->LoadWindow(kBookWindow);  // the creation handler has returned
  ASSERT_TRUE(ui_->IsOpen(kBookWindow));
  using reader::names::ChapterList;
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
  while (ui_->RowCount(kBookWindow, ChapterList()) < b.chapterCount &&
         std::chrono::steady_clock::now() < deadline) {
    ui_->ProcessPendingEvents();
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
  }
  EXPECT_EQ(ui_->RowCount(kBookWindow, ChapterList()), b.chapterCount);
  EXPECT_EQ(ui_->Text(kBookWindow, reader::names::Title()), Gbk("《") + b.title + Gbk("》"));
  EXPECT_EQ(ui_->WorkersRunning(), 1) << "the ticker's read is still waiting";
  EXPECT_EQ(ui_->TimerPeriod(kBookWindow, DisplayTimer()), 0);

  net::AbortFetches();  // the read gives up, as it would at its idle limit
  ui_->WaitForWorkers();
  net::AbortFetches(false);
  EXPECT_EQ(ui_->TimerPeriod(kBookWindow, DisplayTimer()), 0) << "no texts, no ticker";
  EXPECT_TRUE(state_.bookTicker.texts.empty());
}

}  // namespace
}  // namespace zorvik::service
