// The download window on the headless layer against the demo site: opened from the book
// window for its book, a download to its end with the bar full, the chapters read there not
// fetched again, a cancel and a download that goes on, and an export through the save dialog.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <mutex>
#include <optional>
#include <sstream>
#include <string>

#include "Catalogue.h"
#include "DemoSite.h"
#include "TempFolder.h"
#include "net/Fetch.h"
#include "reader/BookWindowHandlers.h"
#include "reader/BookWindowNames.h"
#include "text/Gbk.h"
#include "ui/ControlNames.h"
#include "ui/headless/HeadlessUser.h"
#include "ui/headless/HeadlessWindowLayer.h"

namespace zorvik::reader {
namespace {

using text::Gbk;
namespace dl = ui::names::download;

// The fixture builds the program's whole stack on the headless window layer: the demo site,
// settings pointed at it, the layer and a simulated user on it, the context, and the book window's
// handlers with an in-memory keeper for download records. Members are declared so that ctx_, which
// refers to ui_, settings_ and state_, is destroyed before them.
class DownloadWindowTest : public ::testing::Test {
 protected:
  // XDG_DATA_HOME points into the test's temporary folder, so the program's data paths resolve
  // there and not in the user's home.
  void SetUp() override { ::setenv("XDG_DATA_HOME", data_.Path().c_str(), 1); }
  void TearDown() override {
    // Settle only when Start ran, so that background work ends before the fixture's members are
    // destroyed.
    if (ui_) Settle();
  }
  void Start(demo::DemoSiteOptions options = {}) {
    site_ = std::make_unique<demo::DemoSite>(options);
    ASSERT_TRUE(site_->Start()) << site_->Error();
    settings_ = core::Settings::Defaults();
    settings_.siteBase = site_->SiteBase();
    settings_.serviceBase = site_->ServiceBase();
    settings_.downloadPauseMs = 0;
    ui_ = std::make_unique<ui::HeadlessWindowLayer>(settings_.serviceBase);
    user_ = std::make_unique<ui::HeadlessUser>(*ui_);
    ctx_ = std::make_unique<core::Context>(core::Context{*ui_, settings_, state_});
    BookWindowHooks hooks;
    // The same keeper as in the download tests: records are returned only for a matching id, under
    // the lock.
    hooks.downloads = {[this](const std::string& id) -> std::optional<DownloadRecord> {
                         std::lock_guard lock(mu_);
                         if (!kept_ || kept_->book.id != id) return std::nullopt;
                         return kept_;
                       },
                       [this](const DownloadRecord& r) {
                         std::lock_guard lock(mu_);
                         kept_ = r;
                       }};
    Install(*ctx_, std::move(hooks));
  }
  void Settle() {
    // The loop repeats because handling events can start new workers; it ends only once a wait and
    // a round of events leave none running.
    do {
      ui_->WaitForWorkers();
      ui_->ProcessPendingEvents();
    } while (ui_->WorkersRunning() > 0);
  }
  // The book's window, then the download window from its label.
  void OpenDownloads(const demo::Book& b) {
    // The window is loaded for the book set here in the program state; only the title, author and
    // id are filled in.
    state_.currentBook = {b.title, "", b.author, std::to_string(b.id)};
    ui_->LoadWindow(names::kBookWindow);
    Settle();
    ASSERT_TRUE(user_->Click(names::kBookWindow, names::DownloadLabel()));
    Settle();
    ASSERT_TRUE(ui_->IsOpen(dl::kWindow));
  }
  std::string Status() { return ui_->Text(dl::kWindow, Gbk(dl::kStatusLabel)); }
  // The window's controls are named by GBK strings, so the names are converted before each lookup.
  bool Click(const char* button) { return user_->Click(dl::kWindow, Gbk(button)); }
  bool Disabled(const char* control) { return ui_->Disabled(dl::kWindow, Gbk(control)); }

  test::TempFolder data_;
  std::unique_ptr<demo::DemoSite> site_;
  core::Settings settings_;
  core::ProgramState state_;
  std::unique_ptr<ui::HeadlessWindowLayer> ui_;
  std::unique_ptr<ui::HeadlessUser> user_;
  std::unique_ptr<core::Context> ctx_;
  std::mutex mu_;
  std::optional<DownloadRecord> kept_;
};

TEST_F(DownloadWindowTest, ABookDownloadedWholeAndExported) {
  Start();
  const demo::Book& b = site_->Books().Books()[7];
  OpenDownloads(b);
  // The control named by the empty string is the window itself, and its text is the caption.
  EXPECT_EQ(ui_->Text(dl::kWindow, ""), Gbk("全本下载：《") + b.title + Gbk("》"));
  EXPECT_EQ(Status(), Gbk("尚未下载。点“开始下载”把全书存到本机。"));
  EXPECT_TRUE(Disabled(dl::kExportButton)) << "nothing to export yet";
  EXPECT_TRUE(Disabled(dl::kCancelButton));

  ASSERT_TRUE(Click(dl::kStartButton));
  EXPECT_TRUE(Disabled(dl::kStartButton)) << "one download at a time";
  EXPECT_FALSE(Disabled(dl::kCancelButton));
  Settle();
  EXPECT_EQ(Status(), Gbk("全本下载完成，共 ") + std::to_string(b.chapterCount) + Gbk(" 章。"));
  // Progress is a pair of done and total, both at the chapter count when the download ends.
  EXPECT_EQ(ui_->Progress(dl::kWindow, Gbk(dl::kProgress)),
            (std::pair<int, int>{b.chapterCount, b.chapterCount}));
  EXPECT_FALSE(Disabled(dl::kExportButton));
  ASSERT_TRUE(kept_);

  // Exported as UTF-8 text where the user chose: the ending the kind has is added.
  const std::string out = data_ / "book";
  // The dialog is answered with a path without an ending and filter 1. The export then writes
  // UTF-8 text and adds ".txt".
  user_->AnswerSaveDialog(out, 1);
  ASSERT_TRUE(Click(dl::kExportButton));
  Settle();
  const auto dialogs = ui_->SaveDialogs();
  ASSERT_EQ(dialogs.size(), 1u);
  // The dialog suggests the title with the ".epub" ending and offers three filters.
  EXPECT_EQ(dialogs[0].suggestedName, b.title + ".epub");
  EXPECT_EQ(dialogs[0].filters.size(), 3u);
  std::ifstream in(out + ".txt", std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  ASSERT_GT(text.str().size(), 3u);
  EXPECT_EQ(text.str().substr(0, 3), "\xEF\xBB\xBF") << "UTF-8 with its mark";
  EXPECT_NE(text.str().find(text::GbkToUtf8(site_->Books().ChapterTitle(b, b.chapterCount))),
            std::string::npos);
  EXPECT_EQ(Status(), Gbk("已导出：") + out + ".txt");

  // A cancelled dialog exports nothing.
  user_->AnswerSaveDialog("", -1);
  ASSERT_TRUE(Click(dl::kExportButton));
  Settle();
  // The cancelled dialog gave an empty path, so no file appears under the suggested ".epub" name
  // either.
  EXPECT_FALSE(std::filesystem::exists(out + ".epub"));
}

TEST_F(DownloadWindowTest, ChaptersReadInTheBookWindowAreNotFetchedAgain) {
  Start();
  const demo::Book& b = site_->Books().Books()[7];
  OpenDownloads(b);
  const auto requests = [&](int n) {
    return site_->SiteRequests(demo::Catalogue::ChapterPath(b, n));
  };
  // The first chapter read, and with it the second fetched ahead.
  ASSERT_TRUE(user_->DoubleClick(names::kBookWindow, names::ChapterList(), 0));
  Settle();
  ASSERT_EQ(requests(1), 1);
  ASSERT_EQ(requests(2), 1);

  ASSERT_TRUE(Click(dl::kStartButton));
  Settle();
  EXPECT_EQ(Status(), Gbk("全本下载完成，共 ") + std::to_string(b.chapterCount) + Gbk(" 章。"));
  // The download window takes both chapters from the cache that the book window filled.
  EXPECT_EQ(requests(1), 1) << "read in the book window";
  EXPECT_EQ(requests(2), 1) << "fetched ahead there";
  EXPECT_EQ(requests(3), 1);
  EXPECT_EQ(requests(b.chapterCount), 1);
}

TEST_F(DownloadWindowTest, ACancelledDownloadGoesOnWhereItStopped) {
  demo::DemoSiteOptions slow;
  // A 10 ms delay on each request leaves time to cancel a 2,000-chapter download long before its
  // end.
  slow.faults.delayMs = 10;
  Start(slow);
  const demo::Book& b = site_->Books().Books()[0];  // 2,000 chapters
  OpenDownloads(b);
  ASSERT_TRUE(Click(dl::kStartButton));
  // Cancelled as soon as some chapters are in.
  while (true) {
    ui_->ProcessPendingEvents();
    std::lock_guard lock(mu_);
    if (kept_ && std::count(kept_->states.begin(), kept_->states.end(), ChapterState::kInCache) > 0)
      break;
  }
  ASSERT_TRUE(Click(dl::kCancelButton));
  Settle();
  EXPECT_NE(Status().find(Gbk("已取消")), std::string::npos);
  // After a cancel, the start button is relabelled to continue the download.
  EXPECT_EQ(ui_->Text(dl::kWindow, Gbk(dl::kStartButton)), Gbk("继续下载"));
  const int first = static_cast<int>(
      std::count(kept_->states.begin(), kept_->states.end(), ChapterState::kInCache));
  EXPECT_LT(first, 2000);

  // Closed and opened again: it shows how far it got, and goes on from there.
  user_->Close(dl::kWindow);
  Settle();
  ASSERT_TRUE(user_->Click(names::kBookWindow, names::DownloadLabel()));
  Settle();
  // The reopened window shows the kept count as its progress before anything new is fetched.
  EXPECT_EQ(ui_->Progress(dl::kWindow, Gbk(dl::kProgress)).first, first);
  for (int n : {1, 2}) EXPECT_EQ(site_->SiteRequests(demo::Catalogue::ChapterPath(b, n)), 1);
}

}  // namespace
}  // namespace zorvik::reader
