// The book window on a site that has changed its pages, through the in-memory window layer
// against the demo site in its redesigned markup: the information's place says so, and only
// there; a book that is gone or a page cut short is no changed site.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <memory>

#include "Catalogue.h"
#include "DemoSite.h"
#include "TempFolder.h"
#include "net/Fetch.h"
#include "reader/BookWindowHandlers.h"
#include "reader/BookWindowNames.h"
#include "text/Gbk.h"
#include "ui/headless/HeadlessWindowLayer.h"

namespace zorvik::reader {
namespace {

using namespace names;
using text::Gbk;

class SiteChangedTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    cookies_ = new test::TempFolder;
    net::SetCookieFile(*cookies_ / "cookies.txt");
  }
  static void TearDownTestSuite() {
    delete cookies_;
    cookies_ = nullptr;
  }
  void SetUp() override { ::setenv("XDG_DATA_HOME", data_.Path().c_str(), 1); }
  void TearDown() override {
    if (ui_) ui_->WaitForWorkers();
  }

  // Opens the book with this id, on a demo site with these options, as the main list does.
  void OpenBook(demo::DemoSiteOptions options, const std::string& id) {
    site_ = std::make_unique<demo::DemoSite>(std::move(options));
    ASSERT_TRUE(site_->Start()) << site_->Error();
    settings_ = core::Settings::Defaults();
    settings_.siteBase = site_->SiteBase();
    settings_.serviceBase = site_->ServiceBase();
    ui_ = std::make_unique<ui::HeadlessWindowLayer>(settings_.serviceBase);
    ctx_ = std::make_unique<core::Context>(core::Context{*ui_, settings_, state_});
    Install(*ctx_);
    const demo::Book& b = site_->Books().Books()[3];
    state_.currentBook = {b.title, "", b.author, id.empty() ? std::to_string(b.id) : id};
    ui_->LoadWindow(kBookWindow);
    ui_->WaitForWorkers();
    ui_->ProcessPendingEvents();
  }
  std::string Text(const std::string& control) { return ui_->Text(kBookWindow, control); }

  static test::TempFolder* cookies_;
  test::TempFolder data_;
  std::unique_ptr<demo::DemoSite> site_;
  core::Settings settings_;
  core::ProgramState state_;
  std::unique_ptr<ui::HeadlessWindowLayer> ui_;
  std::unique_ptr<core::Context> ctx_;
};

test::TempFolder* SiteChangedTest::cookies_ = nullptr;

TEST_F(SiteChangedTest, TheInformationsPlaceSaysSoOnlyForAChangedSite) {
  const std::string line = Gbk("网站页面格式已变化，暂时无法读取");
  const std::string introductionStart = Gbk("【内容介绍】\r\n\r\n    ");
  demo::DemoSiteOptions redesigned, cut;
  redesigned.changedMarkup = true;
  cut.faults.brokenMarkup = true;
  const struct {
    const char* what;
    demo::DemoSiteOptions options;
    std::string id;  // empty: a book of the site
    bool told;
  } cases[] = {
      {"the redesigned site", redesigned, "", true},
      {"a book the site does not have", {}, "999999", false},
      {"a page cut short", cut, "", false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    OpenBook(c.options, c.id);
    const std::string introduction = Text(Introduction());
    EXPECT_EQ(introduction == introductionStart + line, c.told) << text::GbkToUtf8(introduction);
    EXPECT_EQ(introduction.find(line) != std::string::npos, c.told);
    EXPECT_EQ(Text(Reads()), "");
    if (c.told) {
      EXPECT_EQ(Text(Status()), "") << "a page that cannot be read tells no status";
      EXPECT_EQ(ui_->RowCount(kBookWindow, ChapterList()), 0);
    }
    EXPECT_FALSE(ui_->Visible(kBookWindow, InfoLoading()));
    ui_->WaitForWorkers();
    ui_.reset();
    site_.reset();
  }
}

}  // namespace
}  // namespace zorvik::reader
