// The book window driven as a user would, through the in-memory window layer, against the demo
// site on loopback: information, chapters, navigation, keys, menu, layout and bad input.
#include "reader/BookWindowHandlers.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <atomic>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <set>
#include <sstream>
#include <thread>

#include "Catalogue.h"
#include "DemoSite.h"
#include "SiteText.h"
#include "TempFolder.h"
#include "TestFiles.h"
#include "net/Fetch.h"
#include "reader/BookWindowNames.h"
#include "reader/ChapterText.h"
#include "reader/ReadingRules.h"
#include "text/Gbk.h"
#include "text/Text.h"
#include "ui/ChevronPictures.h"
#include "ui/headless/HeadlessUser.h"
#include "ui/headless/HeadlessWindowLayer.h"

namespace zorvik::reader {
namespace {

namespace fs = std::filesystem;
using namespace names;
using text::Gbk;
using ui::EventKind;

using test_text::G;

using test_files::ReadFile;

// Every file under the folder, by path relative to it.
std::set<std::string> FilesUnder(const std::string& folder) {
  std::set<std::string> files;
  for (const auto& e : fs::recursive_directory_iterator(folder)) {
    if (!e.is_directory()) files.insert(fs::relative(e.path(), folder).string());
  }
  return files;
}

class BookWindowTest : public ::testing::Test {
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
    net::SetTimeLimits(std::chrono::seconds(60), std::chrono::seconds(30));
  }

  void Start(demo::DemoSiteOptions options = {}, BookWindowHooks hooks = {}) {
    site_ = std::make_unique<demo::DemoSite>(options);
    ASSERT_TRUE(site_->Start()) << site_->Error();
    settings_ = core::Settings::Defaults();
    settings_.siteBase = site_->SiteBase();
    settings_.serviceBase = site_->ServiceBase();
    ui_ = std::make_unique<ui::HeadlessWindowLayer>(settings_.serviceBase);
    user_ = std::make_unique<ui::HeadlessUser>(*ui_);
    ctx_ = std::make_unique<core::Context>(core::Context{*ui_, settings_, state_});
    Install(*ctx_, std::move(hooks));
  }

  const demo::Book& Book(int index) { return site_->Books().Books()[index]; }
  // The double click in the main list: the row copied into the current book, then the window.
  void Open(const demo::Book& b, std::string title = {}) {
    state_.currentBook = {title.empty() ? b.title : title, "", b.author, std::to_string(b.id)};
    ui_->LoadWindow(kBookWindow);
    ui_->WaitForWorkers();
  }
  std::string Cache() const { return data_ / "zorvik"; }
  std::string Text(const std::string& control) { return ui_->Text(kBookWindow, control); }
  std::string Cell(int row, int column) {
    return ui_->Cell(kBookWindow, ChapterList(), row, column);
  }
  int Rows() { return ui_->RowCount(kBookWindow, ChapterList()); }
  int Selected() { return ui_->Selection(kBookWindow, ChapterList()); }
  // The side panel pushed out: the switch's picture points left, where a click brings it back.
  bool PanelHidden() {
    return ui_->Picture(kBookWindow, PanelSwitch()) == ui::ChevronsBitmap(true);
  }
  std::string Address() { return ui_->BrowserAddress(kBookWindow, Browser()); }
  std::string FileAddress(const std::string& name) { return "file://" + Cache() + "/" + name; }
  // What a user's action started is applied, and the page it shows has loaded.
  void Settle() {
    // The events handled may start work of their own (a place kept, a chapter fetched ahead).
    do {
      ui_->WaitForWorkers();
      ui_->ProcessPendingEvents();
    } while (ui_->WorkersRunning() > 0);
  }
  void DoubleClick(int row) {
    ASSERT_TRUE(user_->DoubleClick(kBookWindow, ChapterList(), row));
    Settle();
  }
  void Click(const std::string& control) {
    ASSERT_TRUE(user_->Click(kBookWindow, control));
    Settle();
  }
  // The left button released on a control, also one the test has not made visible first (the
  // navigation labels before the first chapter).
  void Release(const std::string& control) {
    ASSERT_TRUE(user_->Raise(kBookWindow, control, EventKind::LeftButtonReleased));
    Settle();
  }
  void Key(int key) {
    ui::Event e;
    e.key = key;
    user_->Raise(kBookWindow, Browser(), EventKind::KeyReleased, e);
    Settle();
  }
  // The page a chapter must be shown as: the service host's template with the chapter's
  // title and its cleaned text.
  std::string ExpectedPage(const demo::Book& b, int n) {
    const std::string chapter =
        net::FetchPage(site_->SiteBase() + demo::Catalogue::ChapterPath(b, n));
    const std::string pageTemplate =
        net::FetchPage(site_->ServiceBase() + "/ad/pagewisp/pagewisp.html");
    return FillTemplate(pageTemplate, site_->Books().ChapterTitle(b, n), CleanChapterText(chapter));
  }
  static std::string ChapterName(const demo::Book& b, int n) {
    return std::to_string(demo::Catalogue::ChapterId(b, n)) + ".shtml";
  }

  static test::TempFolder* cookies_;
  test::TempFolder data_;
  std::unique_ptr<demo::DemoSite> site_;
  core::Settings settings_;
  core::ProgramState state_;
  std::unique_ptr<ui::HeadlessWindowLayer> ui_;
  std::unique_ptr<ui::HeadlessUser> user_;  // plays the user
  std::unique_ptr<core::Context> ctx_;
};
test::TempFolder* BookWindowTest::cookies_ = nullptr;

TEST_F(BookWindowTest, OpeningABookShowsItsInformationAndChapters) {
  std::vector<std::string> calls;
  BookWindowHooks hooks;
  hooks.stripeChapterList = [&] { calls.push_back("stripe"); };
  hooks.loadBookTicker = [&] {
    // The side panel is shown before the ticker starts.
    EXPECT_EQ(ui_->Picture(kBookWindow, PanelSwitch()), ui::ChevronsBitmap(false));
    calls.push_back("ticker");
  };
  hooks.lookupBookmark = [&](const std::string& title) {
    calls.push_back("bookmark " + text::GbkToUtf8(title));
    return G("第三章 烛影");
  };
  hooks.addToShelf = [&](const std::string& a) { calls.push_back("shelf " + a); };
  hooks.vote = [&](const std::string& a) { calls.push_back("vote " + a); };
  Start({}, hooks);
  const demo::Book& b = Book(0);  // the book with 2,000 chapters
  Open(b);

  EXPECT_EQ(calls,
            (std::vector<std::string>{"stripe", "ticker", "bookmark " + text::GbkToUtf8(b.title)}));
  EXPECT_EQ(Text(""), G("阅读：《") + b.title + G("》"));
  EXPECT_EQ(Text(Title()), G("《") + b.title + G("》"));
  EXPECT_EQ(Text(Author()), b.author + G(" 著"));
  EXPECT_EQ(Text(Reads()), std::to_string(b.clicks));
  EXPECT_EQ(Text(Recommends()), std::to_string(b.recommends));
  EXPECT_EQ(Text(Collections()), std::to_string(b.collections));
  EXPECT_EQ(Text(Words()), std::to_string(b.words));
  EXPECT_EQ(Text(Status()), b.completed ? G("完结") : G("连载中"));
  EXPECT_EQ(Text(Introduction()), G("【内容介绍】\r\n\r\n    ") + b.intro);
  EXPECT_EQ(Text(UpdateTime()), demo::Catalogue::UpdateTimeFull(b));
  EXPECT_EQ(Text(LatestChapter()), site_->Books().ChapterTitle(b, b.chapterCount));
  EXPECT_EQ(Text(Bookmark()), G("第三章 烛影"));
  EXPECT_EQ(ui_->Picture(kBookWindow, Cover()),
            net::ReadUrlBytes(site_->SiteBase() + demo::Catalogue::CoverPath(b)));
  EXPECT_FALSE(ui_->Visible(kBookWindow, InfoLoading()));
  EXPECT_FALSE(ui_->Visible(kBookWindow, ListLoading()));
  EXPECT_FALSE(ui_->Visible(kBookWindow, ReaderGroup())) << "no chapter shown yet";
  EXPECT_EQ(ui_->PreparedBrowsers(), 1) << "the engine starts once the chapters are in";

  ASSERT_EQ(Rows(), 2000);
  for (int n : {1, 2, 1000, 2000}) {
    EXPECT_EQ(Cell(n - 1, 0), site_->Books().ChapterTitle(b, n));
    EXPECT_EQ(Cell(n - 1, 1), ChapterName(b, n));
  }
  EXPECT_EQ(Selected(), -1);

  // The three buttons act on this book's own addresses.
  const std::string site = site_->SiteBase(), id = std::to_string(b.id);
  calls.clear();
  Click(AddToShelfButton());
  Click(VoteButton());
  Click(TxtButton());
  EXPECT_EQ(calls, (std::vector<std::string>{"shelf " + site + "/User/BS" + id + ".aspx",
                                             "vote " + site + "/User/BR" + id + ".aspx"}));
  EXPECT_EQ(ui_->OpenedAddresses(), std::vector<std::string>{site + "/Book/" + id + "/txt.aspx"});

  struct stat st {};
  ASSERT_EQ(::stat(Cache().c_str(), &st), 0);
  EXPECT_TRUE(S_ISDIR(st.st_mode));
  EXPECT_EQ(st.st_mode & 0777, 0700u);
}

TEST_F(BookWindowTest, CoversOfEveryKindAndNoneForAnotherTitle) {
  Start();
  for (int i = 0; i < 3; ++i) {  // JPEG, GIF, BMP
    const demo::Book& b = Book(i + 3);
    SCOPED_TRACE(b.id);
    Open(b);
    const std::string cover = ui_->Picture(kBookWindow, Cover());
    EXPECT_FALSE(cover.empty());
    EXPECT_EQ(cover, net::ReadUrlBytes(site_->SiteBase() + demo::Catalogue::CoverPath(b)));
    user_->Close(kBookWindow);
  }
  // The page's alt text is not this title: no cover, everything else as usual.
  const demo::Book& b = Book(3);
  Open(b, b.title + G("外传"));
  EXPECT_EQ(ui_->Picture(kBookWindow, Cover()), "");
  EXPECT_EQ(Text(Reads()), std::to_string(b.clicks));
  EXPECT_EQ(Rows(), b.chapterCount);
}

TEST_F(BookWindowTest, AChapterIsWrittenAsItsPageAndShown) {
  Start();
  const demo::Book& b = Book(0);
  Open(b);
  DoubleClick(0);
  const std::string name = ChapterName(b, 1);
  const std::string page = ReadFile(Cache() + "/" + name);
  EXPECT_EQ(page, ExpectedPage(b, 1));
  EXPECT_GE(text::Find(page, "<h1>" + site_->Books().ChapterTitle(b, 1) + "</h1>"), 1);
  for (const std::string& p : site_->Books().ChapterParagraphs(b, 1))
    EXPECT_GE(text::Find(page, p), 1);
  EXPECT_EQ(text::Find(page, "Velto"), -1);
  // Its cleaned text is where a download keeps it: a download does not fetch it again.
  const std::string kept = ReadFile(Cache() + "/text/" + name);
  for (const std::string& p : site_->Books().ChapterParagraphs(b, 1))
    EXPECT_GE(text::Find(kept, p), 0);
  EXPECT_EQ(text::Find(kept, "Velto"), -1);
  EXPECT_TRUE(ui_->Visible(kBookWindow, ReaderGroup()));
  EXPECT_EQ(Text(ReaderGroup()), site_->Books().ChapterTitle(b, 1));
  EXPECT_EQ(Address(), FileAddress(name));
  EXPECT_EQ(ui_->FocusedControl(kBookWindow), Browser());

  // A second chapter leaves a second file, and the chapter after it is fetched ahead; the
  // first one shown again is written again.
  DoubleClick(1);
  std::ofstream(Cache() + "/" + name) << "stale";
  DoubleClick(0);
  EXPECT_EQ(ReadFile(Cache() + "/" + name), ExpectedPage(b, 1));
  std::set<std::string> files;
  for (const std::string& chapter : {name, ChapterName(b, 2), ChapterName(b, 3)}) {
    files.insert(chapter);
    files.insert("text/" + chapter);
  }
  EXPECT_EQ(FilesUnder(Cache()), files);
  for (const std::string& f : FilesUnder(data_.Path())) EXPECT_EQ(f.rfind("zorvik/", 0), 0u) << f;
}

TEST_F(BookWindowTest, PreviousAndNextAtBothEndsAndWithoutSelection) {
  Start();
  const demo::Book& b = Book(7);
  const int last = b.chapterCount - 1;
  Open(b);
  // Nothing selected: previous only selects the first row.
  Release(PreviousLabel());
  EXPECT_EQ(Selected(), 0);
  EXPECT_EQ(Address(), "");
  Release(NextLabel());
  EXPECT_EQ(Selected(), 1);
  EXPECT_EQ(Address(), FileAddress(ChapterName(b, 2)));
  Click(PreviousLabel());
  EXPECT_EQ(Selected(), 0);
  EXPECT_EQ(Address(), FileAddress(ChapterName(b, 1)));
  // At the first row previous changes nothing.
  Click(PreviousLabel());
  EXPECT_EQ(Selected(), 0);
  EXPECT_EQ(Address(), FileAddress(ChapterName(b, 1)));
  // At the last row next says so and leaves the page.
  DoubleClick(last);
  Click(NextLabel());
  EXPECT_EQ(Selected(), last);
  EXPECT_EQ(Address(), FileAddress(ChapterName(b, b.chapterCount)));
  EXPECT_EQ(
      ui_->MessageBoxes(),
      (std::vector<ui::MessageBoxRecord>{{G("已经是最后一章!"), ui::kMbOk, G("信息："), true}}));
}

TEST_F(BookWindowTest, NextWithoutAnySelectionShowsTheFirstChapter) {
  Start();
  const demo::Book& b = Book(7);
  Open(b);
  DoubleClick(2);
  // The list loaded again no longer holds the chapter shown (the site renamed it).
  ui_->SetCell(kBookWindow, ChapterList(), 2, 1, "renamed.shtml");
  Click(ReloadList());
  ASSERT_EQ(Selected(), -1);
  Click(NextLabel());
  EXPECT_EQ(Selected(), 0);
  EXPECT_EQ(Address(), FileAddress(ChapterName(b, 1)));
}

TEST_F(BookWindowTest, KeysAndMenuInsideThePageOfEveryBookWindow) {
  int bookmarks = 0;
  BookWindowHooks hooks;
  std::string bookOfBookmark, shownOfBookmark;
  hooks.setBookmark = [&](const std::string& bookId, const std::string& shown) {
    ++bookmarks;
    bookOfBookmark = bookId;
    shownOfBookmark = shown;
  };
  Start({}, hooks);
  const demo::Book& b = Book(7);
  user_->SetMousePosition({400, 300});
  for (int window = 0; window < 2; ++window) {
    SCOPED_TRACE(window);
    Open(b);
    // Before its first page the page has no keys and no menu.
    Key(kKeyRight);
    EXPECT_EQ(Address(), "");
    user_->Raise(kBookWindow, Browser(), EventKind::RightButtonPressed);
    EXPECT_TRUE(ui_->Popups().size() == static_cast<std::size_t>(window * 3));

    DoubleClick(1);
    Key(kKeyRight);
    EXPECT_EQ(Address(), FileAddress(ChapterName(b, 3)));
    Key(kKeyLeft);
    Key(kKeyLeft);
    EXPECT_EQ(Address(), FileAddress(ChapterName(b, 1)));
    Key(0x41);  // no other key is bound
    EXPECT_EQ(Selected(), 0);

    // A right click anywhere opens the window's own menu at the pointer.
    for (int item : {kNextItem, kAboutItem, kSetBookmarkItem}) {
      user_->ChooseMenuItem(item);
      ui::Event at;
      at.x = 5 + item;
      at.y = 7;
      user_->Raise(kBookWindow, Browser(), EventKind::RightButtonPressed, at);
      Settle();
    }
    const auto popups = ui_->Popups();
    ASSERT_EQ(popups.size(), static_cast<std::size_t>(window * 3 + 3));
    EXPECT_EQ(popups.back(),
              (ui::PopupRecord{kBookWindow, PageMenu(), {400, 300}, kSetBookmarkItem}));
    EXPECT_EQ(Address(), FileAddress(ChapterName(b, 2))) << "the menu's next chapter";
    EXPECT_EQ(ui_->OpenedAddresses().back(), site_->ServiceBase() + "/archives/166");
    EXPECT_EQ(bookmarks, window + 1);
    EXPECT_EQ(bookOfBookmark, std::to_string(b.id));
    EXPECT_EQ(shownOfBookmark, FileAddress(ChapterName(b, 2)));

    Key(kKeyEnter);
    EXPECT_FALSE(ui_->Visible(kBookWindow, ReaderGroup())) << "Enter goes back to the information";
    user_->Close(kBookWindow);
  }
}

TEST_F(BookWindowTest, BackToTheIntroductionAndOnToTheNextChapter) {
  Start();
  const demo::Book& b = Book(7);
  Open(b);
  DoubleClick(0);
  ASSERT_TRUE(ui_->Shown(kBookWindow, Browser()));
  Click(BackLabel());
  EXPECT_FALSE(ui_->Visible(kBookWindow, ReaderGroup()));
  EXPECT_TRUE(ui_->Shown(kBookWindow, InfoGroup()));
  EXPECT_FALSE(ui_->Shown(kBookWindow, Browser()));
  user_->Raise(kBookWindow, PageMenu(), EventKind::MenuItem, [] {
    ui::Event e;
    e.index = kNextItem;
    return e;
  }());
  Settle();
  EXPECT_TRUE(ui_->Shown(kBookWindow, Browser())) << "showing a chapter shows the reader";
  EXPECT_EQ(Text(ReaderGroup()), site_->Books().ChapterTitle(b, 2));
}

// The reader's group holds the panel's switch: going back to the information with the panel
// pushed out brings the panel back, so the chapter list stays reachable, and the next chapter
// shows the reader as before.
TEST_F(BookWindowTest, BackToTheIntroductionWithThePanelPushedOut) {
  Start();
  const demo::Book& b = Book(7);
  Open(b);
  user_->ResizeClient(kBookWindow, 760, 560);
  DoubleClick(0);
  Click(PanelSwitch());
  ASSERT_TRUE(PanelHidden());
  ASSERT_EQ(ui_->Left(kBookWindow, SidePanel()), 763);
  Key(kKeyEnter);
  EXPECT_FALSE(ui_->Shown(kBookWindow, Browser()));
  EXPECT_TRUE(ui_->Shown(kBookWindow, InfoGroup()));
  EXPECT_FALSE(PanelHidden());
  EXPECT_EQ(ui_->Left(kBookWindow, SidePanel()), 534) << "the panel is back in view";
  EXPECT_EQ(ui_->Width(kBookWindow, InfoGroup()), 515);
  EXPECT_EQ(ui_->Picture(kBookWindow, PanelSwitch()), ui::ChevronsBitmap(false));
  ASSERT_TRUE(ui_->Shown(kBookWindow, ChapterList()));
  DoubleClick(1);
  EXPECT_TRUE(ui_->Shown(kBookWindow, Browser()));
  EXPECT_TRUE(ui_->Shown(kBookWindow, PanelSwitch()));
  EXPECT_EQ(Text(ReaderGroup()), site_->Books().ChapterTitle(b, 2));
  // Back with the panel shown: it stays shown.
  Click(BackLabel());
  EXPECT_FALSE(PanelHidden());
  EXPECT_EQ(ui_->Left(kBookWindow, SidePanel()), 534);
}

// The bottom row of the reader is placed for the frame the layout was drawn for, whatever frame
// the window manager draws: a thin one (25 px), the nominal one (40 px), none.
TEST_F(BookWindowTest, TheReadersLabelsKeepTheirPlaceUnderEveryFrame) {
  Start();
  Open(Book(7));
  for (const ui::Size frame : {ui::Size{2, 25}, ui::Size{16, 40}, ui::Size{0, 0}}) {
    SCOPED_TRACE(frame.height);
    user_->SetWindowFrame(kBookWindow, frame);
    user_->ResizeClient(kBookWindow, 760, 560);
    EXPECT_EQ(ui_->OuterSize(kBookWindow).height, 560 + frame.height);
    for (const std::string* label : {&PreviousLabel(), &BackLabel(), &NextLabel(), &PanelSwitch()})
      EXPECT_EQ(ui_->Top(kBookWindow, *label), 527);
    EXPECT_EQ(ui_->Left(kBookWindow, BackLabel()), 197);
    EXPECT_EQ(ui_->Left(kBookWindow, PanelSwitch()), 490);
  }
}

TEST_F(BookWindowTest, SidePanelSwitchAndResizing) {
  Start();
  const demo::Book& b = Book(7);
  Open(b);
  // Each window opens with the panel shown; the picture points where a click moves it.
  user_->ResizeClient(kBookWindow, 760, 560);  // 600 high with the frame
  EXPECT_EQ(ui_->Width(kBookWindow, ReaderGroup()), 515);
  EXPECT_EQ(ui_->Height(kBookWindow, ReaderGroup()), 543);
  EXPECT_EQ(ui_->Left(kBookWindow, SidePanel()), 534);
  EXPECT_EQ(ui_->Left(kBookWindow, PanelSwitch()), 490);
  EXPECT_EQ(ui_->Top(kBookWindow, PanelSwitch()), 527);
  EXPECT_EQ(ui_->Picture(kBookWindow, PanelSwitch()), ui::ChevronsBitmap(false));

  DoubleClick(0);
  Click(PanelSwitch());
  EXPECT_TRUE(PanelHidden());
  EXPECT_EQ(ui_->Picture(kBookWindow, PanelSwitch()), ui::ChevronsBitmap(true));
  EXPECT_EQ(ui_->Width(kBookWindow, ReaderGroup()), 744);
  EXPECT_EQ(ui_->Width(kBookWindow, Browser()), 728);
  EXPECT_EQ(ui_->Left(kBookWindow, SidePanel()), 763);
  EXPECT_EQ(ui_->Left(kBookWindow, TickerStrip()), 763);
  user_->ResizeClient(kBookWindow, 900, 700);
  EXPECT_EQ(ui_->Width(kBookWindow, ReaderGroup()), 884) << "the panel stays out on resizing";
  EXPECT_EQ(ui_->Top(kBookWindow, NextLabel()), 740 - 73);

  // Closed with the panel hidden, the next window still opens with it shown.
  user_->Close(kBookWindow);
  Open(Book(8));
  EXPECT_FALSE(PanelHidden());
  EXPECT_EQ(ui_->Picture(kBookWindow, PanelSwitch()), ui::ChevronsBitmap(false));
  EXPECT_EQ(ui_->Left(kBookWindow, SidePanel()), ui_->ClientSize(kBookWindow).width - 245 + 19);
}

TEST_F(BookWindowTest, ASecondBookWhileOneIsOpenOnlyBringsItToTheFront) {
  Start();
  Open(Book(7));
  const std::string caption = Text("");
  Open(Book(8));
  EXPECT_EQ(ui_->CreatedCount(kBookWindow), 1);
  EXPECT_EQ(Text(""), caption);
  EXPECT_EQ(state_.currentBook.id, std::to_string(Book(8).id));
  EXPECT_EQ(Rows(), Book(7).chapterCount);
}

TEST_F(BookWindowTest, AWindowClosedWhileLoadingLeavesTheNextBookAlone) {
  demo::DemoSiteOptions slow;
  slow.faults.delayMs = 150;
  Start(slow);
  const demo::Book &first = Book(7), &second = Book(8);
  state_.currentBook = {first.title, "", first.author, std::to_string(first.id)};
  ui_->LoadWindow(kBookWindow);
  user_->Close(kBookWindow);
  // The first book's pages are still on their way (the site holds every answer back) when the
  // second book's window opens.
  Open(second);
  EXPECT_EQ(Text(Title()), G("《") + second.title + G("》"));
  EXPECT_EQ(Text(Reads()), std::to_string(second.clicks));
  EXPECT_EQ(Text(Introduction()), G("【内容介绍】\r\n\r\n    ") + second.intro);
  EXPECT_EQ(Rows(), second.chapterCount);
  EXPECT_EQ(Cell(0, 1), ChapterName(second, 1));
}

// Quick clicks on a slow site: each load is applied only while it is the newest of its kind.
// "更新章节" clicked twice, or before the book's information is in, fills the list once with
// this book's chapters; two quick moves show the chapter asked for last under its own title.
TEST_F(BookWindowTest, OvertakenLoadsAndMovesAreDroppedWhole) {
  demo::DemoSiteOptions slow;
  slow.faults.delayMs = 100;
  Start(slow);
  const demo::Book &first = Book(7), &b = Book(8);
  Open(first);
  user_->Close(kBookWindow);
  state_.currentBook = {b.title, "", b.author, std::to_string(b.id)};
  ui_->LoadWindow(kBookWindow);
  ASSERT_TRUE(user_->Click(kBookWindow, ReloadList()));  // the information is on its way
  Settle();
  ASSERT_EQ(Rows(), b.chapterCount);
  EXPECT_EQ(Cell(0, 1), ChapterName(b, 1));

  ASSERT_TRUE(user_->Click(kBookWindow, ReloadList()));
  ASSERT_TRUE(user_->Click(kBookWindow, ReloadList()));
  Settle();
  EXPECT_EQ(Rows(), b.chapterCount) << "two reloads fill the list once";

  DoubleClick(0);
  ASSERT_EQ(Address(), FileAddress(ChapterName(b, 1)));
  ui::Event right;
  right.key = kKeyRight;
  user_->Raise(kBookWindow, Browser(), EventKind::KeyReleased, right);
  user_->Raise(kBookWindow, Browser(), EventKind::KeyReleased, right);
  Settle();
  EXPECT_EQ(Selected(), 2);
  EXPECT_EQ(Address(), FileAddress(ChapterName(b, 3)));
  EXPECT_EQ(Text(ReaderGroup()), site_->Books().ChapterTitle(b, 3));
  EXPECT_EQ(ReadFile(Cache() + "/" + ChapterName(b, 3)), ExpectedPage(b, 3));
  Key(kKeyRight);
  EXPECT_EQ(Address(), FileAddress(ChapterName(b, 4))) << "the next move goes on from there";
}

// A chapter asked for in a window that then closes is not shown in the next book's window.
TEST_F(BookWindowTest, AChapterOfAClosedWindowIsNotShownInTheNextOne) {
  demo::DemoSiteOptions slow;
  slow.faults.delayMs = 100;
  Start(slow);
  const demo::Book &first = Book(7), &second = Book(8);
  Open(first);
  ASSERT_TRUE(user_->DoubleClick(kBookWindow, ChapterList(), 0));  // its page is on its way
  user_->Close(kBookWindow);
  Open(second);
  Settle();
  EXPECT_EQ(Address(), "");
  EXPECT_FALSE(ui_->Visible(kBookWindow, ReaderGroup()));
  EXPECT_EQ(Cell(0, 1), ChapterName(second, 1));
}

TEST_F(BookWindowTest, ReloadingTheListKeepsTheChapterWhereItIsStillThere) {
  Start();
  const demo::Book& b = Book(7);
  Open(b);
  ui_->SelectRow(kBookWindow, ChapterList(), 5);
  Click(ReloadList());
  EXPECT_EQ(Rows(), b.chapterCount) << "cleared, then loaded again";
  EXPECT_EQ(Selected(), 5);
  EXPECT_FALSE(ui_->Visible(kBookWindow, ListLoading()));
  // A list that no longer holds that chapter (the site renamed it): nothing selected.
  ui_->SetCell(kBookWindow, ChapterList(), 5, 1, "renamed.shtml");
  Click(ReloadList());
  EXPECT_EQ(Rows(), b.chapterCount);
  EXPECT_EQ(Selected(), -1);
}

TEST_F(BookWindowTest, DownloadingAgainFetchesAndShowsTheCurrentChapter) {
  Start();
  const demo::Book& b = Book(7);
  Open(b);
  Click(DownloadAgain());
  EXPECT_EQ(Address(), "") << "no chapter selected";
  DoubleClick(2);
  const std::string file = Cache() + "/" + ChapterName(b, 3);
  std::ofstream(file) << "stale";
  Click(DownloadAgain());
  EXPECT_EQ(ReadFile(file), ExpectedPage(b, 3));
  EXPECT_EQ(Address(), FileAddress(ChapterName(b, 3)));
}

TEST_F(BookWindowTest, ChapterNamesThatAreNoPlainFileNameAreNeitherWrittenNorShown) {
  Start();
  const demo::Book& b = Book(7);
  Open(b);
  DoubleClick(0);
  const std::string shown = Address();
  const std::string hostile[] = {"../x", "/etc/passwd", "a/b", ".hidden", "a\r\nb.shtml", ".."};
  for (const std::string& name : hostile) {
    const int row = ui_->AppendRow(kBookWindow, ChapterList());
    ui_->SetCell(kBookWindow, ChapterList(), row, 0, "x");
    ui_->SetCell(kBookWindow, ChapterList(), row, 1, name);
    const size_t boxes = ui_->MessageBoxes().size();
    DoubleClick(row);
    EXPECT_EQ(Address(), shown) << name;
    EXPECT_EQ(Cell(row, 1), name) << "the row stays";
    // The user is told, once, that this chapter cannot be saved.
    const auto shownBoxes = ui_->MessageBoxes();
    ASSERT_EQ(shownBoxes.size(), boxes + 1) << name;
    EXPECT_EQ(shownBoxes.back().text, ChapterNameRefused());
    EXPECT_EQ(shownBoxes.back().style, ui::kMbWarning);
  }
  // The chapter shown, and the one after it, fetched ahead.
  EXPECT_EQ(FilesUnder(data_.Path()),
            (std::set<std::string>{"zorvik/" + ChapterName(b, 1), "zorvik/" + ChapterName(b, 2),
                                   "zorvik/text/" + ChapterName(b, 1),
                                   "zorvik/text/" + ChapterName(b, 2)}));
  EXPECT_FALSE(fs::exists(data_ / "x"));
  // The keys move past such rows as usual.
  Key(kKeyRight);
  EXPECT_EQ(Address(), shown);
}

// A data folder whose name holds letters GBK lacks: the page is written there and the browser
// box is sent to that same path, as the file system spells it.
TEST_F(BookWindowTest, AChapterInAFolderNamedOutsideGbk) {
  const fs::path home = data_ / "s\xC3\xB8ren \xED\x95\x9C\xEA\xB8\x80";  // "søren 한글"
  fs::create_directories(home);
  ::setenv("XDG_DATA_HOME", home.c_str(), 1);
  Start();
  const demo::Book& b = Book(7);
  Open(b);
  DoubleClick(0);
  const std::string file = home.string() + "/zorvik/" + ChapterName(b, 1);
  EXPECT_EQ(ReadFile(file), ExpectedPage(b, 1));
  EXPECT_EQ(Address(), "file://" + file);
}

TEST_F(BookWindowTest, ALinkPlantedInTheCacheIsReplacedNotWrittenThrough) {
  Start();
  const demo::Book& b = Book(7);
  Open(b);
  test::TempFolder outside;
  const std::string victim = outside / "victim";
  std::ofstream(victim) << "keep";
  fs::create_symlink(victim, Cache() + "/" + ChapterName(b, 1));
  DoubleClick(0);
  EXPECT_EQ(ReadFile(victim), "keep");
  EXPECT_FALSE(fs::is_symlink(Cache() + "/" + ChapterName(b, 1)));
  EXPECT_EQ(ReadFile(Cache() + "/" + ChapterName(b, 1)), ExpectedPage(b, 1));
}

// What the user sees when the site or the service host misbehaves: the window stays usable.
struct BadSiteCase {
  const char* name;
  demo::Faults faults;
  bool serviceUnreachable = false;
  int rows;  // -1: the book's own
};

void PrintTo(const BadSiteCase& c, std::ostream* os) { *os << c.name; }

class BadSiteTest : public BookWindowTest, public ::testing::WithParamInterface<BadSiteCase> {};

TEST_P(BadSiteTest, TheWindowStaysUsable) {
  // A silent site is given up on after a short silence.
  net::SetTimeLimits(std::chrono::seconds(2), GetParam().faults.hang
                                                  ? std::chrono::milliseconds(300)
                                                  : std::chrono::seconds(1));
  demo::DemoSiteOptions options;
  options.faults = GetParam().faults;
  options.serviceUnreachable = GetParam().serviceUnreachable;
  Start(options);
  const demo::Book& b = Book(7);
  Open(b);
  EXPECT_FALSE(ui_->Visible(kBookWindow, InfoLoading()));
  EXPECT_FALSE(ui_->Visible(kBookWindow, ListLoading()));
  EXPECT_EQ(Rows(), GetParam().rows < 0 ? b.chapterCount : GetParam().rows);
  Release(NextLabel());
  if (Rows() == 0) {
    EXPECT_EQ(
        ui_->MessageBoxes(),
        (std::vector<ui::MessageBoxRecord>{{G("已经是最后一章!"), ui::kMbOk, G("信息："), true}}));
    Release(PreviousLabel());
    EXPECT_EQ(Selected(), -1);
  } else {
    EXPECT_EQ(Selected(), 0);
    EXPECT_EQ(Address(), FileAddress(Cell(0, 1)));
    EXPECT_EQ(Text(ReaderGroup()), Cell(0, 0));
  }
  Release(PanelSwitch());
  EXPECT_TRUE(PanelHidden());
  for (const std::string& f : FilesUnder(data_.Path())) EXPECT_EQ(f.rfind("zorvik/", 0), 0u) << f;
}

INSTANTIATE_TEST_SUITE_P(
    Faults, BadSiteTest,
    ::testing::Values(
        BadSiteCase{"EmptyBodies", {.emptyBody = true}, false, 0},
        BadSiteCase{"BrokenMarkup", {.brokenMarkup = true}, false, 0},
        BadSiteCase{"ServiceUnreachable", {}, true, -1},
        BadSiteCase{"SiteHangs", {.hang = true, .target = demo::FaultTarget::kSite}, false, 0}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(BookWindowTest, AnUnreachableServiceHostGivesAnEmptyPage) {
  demo::DemoSiteOptions options;
  options.serviceUnreachable = true;
  Start(options);
  const demo::Book& b = Book(7);
  Open(b);
  DoubleClick(0);
  EXPECT_EQ(ReadFile(Cache() + "/" + ChapterName(b, 1)), "");
  EXPECT_EQ(Text(ReaderGroup()), site_->Books().ChapterTitle(b, 1));
  EXPECT_EQ(Address(), FileAddress(ChapterName(b, 1)));
}

// --- The reader's memory ---

// The program's memory, in memory: what the book window keeps, and what it finds again.
struct FakeMemory {
  std::mutex mu;
  std::map<std::string, ReadingPosition> positions;
  std::vector<ReadingPosition> kept;  // every place kept, in order
  std::map<std::string, KeptChapters> chapters;
  ReadingLook look;
  std::vector<ReadingLook> looksKept;

  ReadingMemory Hooks() {
    ReadingMemory m;
    m.positionOf = [this](const std::string& id) -> std::optional<ReadingPosition> {
      std::lock_guard lock(mu);
      const auto it = positions.find(id);
      if (it == positions.end()) return std::nullopt;
      return it->second;
    };
    m.keepPosition = [this](const core::Book& book, const ReadingPosition& p) {
      std::lock_guard lock(mu);
      positions[book.id] = p;
      kept.push_back(p);
    };
    m.chaptersOf = [this](const std::string& id) -> std::optional<KeptChapters> {
      std::lock_guard lock(mu);
      const auto it = chapters.find(id);
      if (it == chapters.end()) return std::nullopt;
      return it->second;
    };
    m.keepChapters = [this](const std::string& id, const KeptChapters& c) {
      std::lock_guard lock(mu);
      chapters[id] = c;
    };
    m.look = [this] {
      std::lock_guard lock(mu);
      return look;
    };
    m.keepLook = [this](const ReadingLook& l) {
      std::lock_guard lock(mu);
      look = l;
      looksKept.push_back(l);
    };
    return m;
  }
  std::vector<ReadingPosition> Kept() {
    std::lock_guard lock(mu);
    return kept;
  }
};

class ReadingMemoryTest : public BookWindowTest {
 protected:
  void StartWith(demo::DemoSiteOptions options = {}) {
    BookWindowHooks hooks;
    hooks.memory = memory_.Hooks();
    Start(std::move(options), std::move(hooks));
  }
  ReadingPosition Place(const demo::Book& b, int n, int scroll) {
    return {ChapterName(b, n), site_->Books().ChapterTitle(b, n), n - 1, scroll};
  }
  // The user scrolls the page, and lets a second pass.
  void ScrollAndPause(int at) {
    ASSERT_TRUE(user_->ScrollPage(kBookWindow, Browser(), at));
    user_->AdvanceClock(1000);
    Settle();
  }
  // Handles window events until the page shows the chapter, and the window has seen it load.
  void WaitUntilShown(const std::string& name) {
    while (Address() != FileAddress(name)) {
      ui_->ProcessPendingEvents();
      std::this_thread::yield();
    }
    ui_->ProcessPendingEvents();
  }

  FakeMemory memory_;
};

TEST_F(ReadingMemoryTest, ThePlaceMovesWithTheReadersOwnMovesAndReading) {
  StartWith();
  const demo::Book& b = Book(7);
  Open(b);
  const std::string id = std::to_string(b.id);
  DoubleClick(2);  // no place yet: the chapter chosen is it
  EXPECT_EQ(memory_.Kept(), std::vector<ReadingPosition>{Place(b, 3, 0)});
  Key(kKeyRight);
  EXPECT_EQ(memory_.Kept().back(), Place(b, 4, 0));

  // Scrolling is kept once a second has passed, the last place only.
  ASSERT_TRUE(user_->ScrollPage(kBookWindow, Browser(), 2500));
  ASSERT_TRUE(user_->ScrollPage(kBookWindow, Browser(), 4000));
  Settle();
  EXPECT_EQ(memory_.Kept().size(), 2u) << "nothing kept while the reader scrolls";
  user_->AdvanceClock(1000);
  Settle();
  EXPECT_EQ(memory_.Kept().back(), Place(b, 4, 4000));
  EXPECT_EQ(memory_.Kept().size(), 3u);

  // Looking back in the list keeps the place; reading there moves it.
  DoubleClick(0);
  EXPECT_EQ(memory_.Kept().size(), 3u);
  EXPECT_EQ(memory_.positions[id], Place(b, 4, 4000));
  ScrollAndPause(1200);
  EXPECT_EQ(memory_.Kept().back(), Place(b, 1, 1200));

  // A later chapter from the list moves it at once; the place in the page is kept as the
  // window closes, without waiting for the second.
  DoubleClick(9);
  EXPECT_EQ(memory_.Kept().back(), Place(b, 10, 0));
  ASSERT_TRUE(user_->ScrollPage(kBookWindow, Browser(), 700));
  user_->Close(kBookWindow);
  Settle();
  EXPECT_EQ(memory_.Kept().back(), Place(b, 10, 700));
}

TEST_F(ReadingMemoryTest, TheKeptPlaceIsOfferedAndShownScrolledToWhereTheReaderStopped) {
  const int chapter = 6;
  StartWith();
  const demo::Book& b = Book(7);
  memory_.positions[std::to_string(b.id)] = Place(b, chapter, 3000);
  Open(b);
  EXPECT_TRUE(ui_->Shown(kBookWindow, ContinueLabel()));
  EXPECT_EQ(Text(ContinueLabel()), ContinuePrefix() + site_->Books().ChapterTitle(b, chapter));

  Click(ContinueLabel());
  EXPECT_EQ(Address(), FileAddress(ChapterName(b, chapter)));
  EXPECT_EQ(Selected(), chapter - 1);
  EXPECT_EQ(Text(ReaderGroup()), site_->Books().ChapterTitle(b, chapter));
  EXPECT_EQ(ui_->Scroll(kBookWindow, Browser()), 3000);
  // The page reports the place it was put at: that is no reading, and nothing is kept.
  ScrollAndPause(3000);
  EXPECT_TRUE(memory_.Kept().empty());
  ScrollAndPause(3400);
  EXPECT_EQ(memory_.Kept().back(), Place(b, chapter, 3400));

  // A book never read offers nothing.
  user_->Close(kBookWindow);
  Settle();
  Open(Book(8));
  EXPECT_FALSE(ui_->Visible(kBookWindow, ContinueLabel()));
}

TEST_F(ReadingMemoryTest, TheNextChapterIsFetchedAheadOnceAndShownWithoutTheSite) {
  demo::DemoSiteOptions slow;
  slow.faults.delayMs = 100;
  StartWith(slow);
  const demo::Book& b = Book(7);
  Open(b);
  const auto requests = [&](int n) {
    return site_->SiteRequests(demo::Catalogue::ChapterPath(b, n));
  };
  // The next chapter asked for while it is still being fetched ahead: the one request serves.
  ASSERT_TRUE(user_->DoubleClick(kBookWindow, ChapterList(), 0));
  WaitUntilShown(ChapterName(b, 1));
  Key(kKeyRight);
  EXPECT_EQ(Address(), FileAddress(ChapterName(b, 2)));
  EXPECT_EQ(ReadFile(Cache() + "/" + ChapterName(b, 2)), ExpectedPage(b, 2));
  EXPECT_EQ(requests(2), 2) << "once ahead, once by the test's own expected page";
  EXPECT_EQ(requests(3), 1) << "the chapter after it, fetched ahead in turn";

  // Going elsewhere drops what was fetched ahead: nothing of it is shown.
  DoubleClick(9);
  EXPECT_EQ(Address(), FileAddress(ChapterName(b, 10)));
  EXPECT_EQ(requests(3), 1);
  Settle();  // while the reader reads, the chapter after it comes in

  // The chapter fetched ahead shows with the site gone, as a page like any other.
  site_->Stop();
  Key(kKeyRight);
  EXPECT_EQ(Address(), FileAddress(ChapterName(b, 11)));
  EXPECT_EQ(ui_->PageNotice(kBookWindow, Browser()), "");
  EXPECT_EQ(requests(11), 1);
}

TEST_F(ReadingMemoryTest, WithTheSiteDownChaptersAndTheListComeFromWhatWasKept) {
  StartWith();
  const demo::Book& b = Book(7);
  Open(b);
  ASSERT_GT(Rows(), 10);
  const int rows = Rows();
  DoubleClick(4);
  const std::string page = ReadFile(Cache() + "/" + ChapterName(b, 5));
  user_->Close(kBookWindow);
  Settle();
  site_->Stop();
  net::SetTimeLimits(std::chrono::milliseconds(500), std::chrono::milliseconds(500));

  Open(b);
  ASSERT_EQ(Rows(), rows) << "the list as it was kept";
  EXPECT_EQ(Cell(4, 1), ChapterName(b, 5));
  EXPECT_TRUE(ui_->Shown(kBookWindow, ContinueLabel()));
  Click(ContinueLabel());
  EXPECT_EQ(Address(), FileAddress(ChapterName(b, 5)));
  EXPECT_EQ(ui_->PageNotice(kBookWindow, Browser()), OfflineNotice());
  EXPECT_EQ(ReadFile(Cache() + "/" + ChapterName(b, 5)), page) << "the kept page, untouched";
  // A chapter never fetched has nothing to show from; it carries no notice.
  DoubleClick(rows - 1);
  EXPECT_EQ(ui_->PageNotice(kBookWindow, Browser()), "");
}

TEST_F(ReadingMemoryTest, TheLookIsKeptAndGivenToEveryPage) {
  memory_.look = {125, true};
  StartWith();
  const demo::Book& b = Book(7);
  Open(b);
  EXPECT_EQ(ui_->Look(kBookWindow, Browser()), (ui::BrowserLook{125, true}));
  const struct {
    int step;
    int percent;
  } steps[] = {{1, 150}, {1, 175}, {-1, 150}, {0, 100}, {-1, 90}};
  for (const auto& s : steps) {
    ASSERT_TRUE(user_->ZoomPage(kBookWindow, Browser(), s.step));
    Settle();
    EXPECT_EQ(ui_->Look(kBookWindow, Browser()), (ui::BrowserLook{s.percent, true})) << s.step;
  }
  ui::Event night;
  night.index = kNightItem;
  ASSERT_TRUE(user_->Raise(kBookWindow, PageMenu(), EventKind::MenuItem, night));
  Settle();
  EXPECT_EQ(ui_->Look(kBookWindow, Browser()), (ui::BrowserLook{90, false}));
  EXPECT_EQ(memory_.look, (ReadingLook{90, false}));

  // The next window, and its pages, start with the look kept.
  user_->Close(kBookWindow);
  Settle();
  Open(b);
  DoubleClick(0);
  EXPECT_EQ(ui_->Look(kBookWindow, Browser()), (ui::BrowserLook{90, false}));
}

// A chapter page that comes whole in a markup the reader does not know says so at its top.
TEST_F(BookWindowTest, AChapterPageInAMarkupTheReaderDoesNotKnowSaysSo) {
  Start();
  const demo::Book& b = Book(7);
  Open(b);
  DoubleClick(0);
  EXPECT_EQ(ui_->PageNotice(kBookWindow, Browser()), "");
  // The site, at the same address, now sends its pages in another markup.
  const int port = site_->SitePort();
  site_->Stop();
  demo::DemoSiteOptions changed;
  changed.sitePort = port;
  changed.changedMarkup = true;
  auto redesigned = std::make_unique<demo::DemoSite>(changed);
  ASSERT_TRUE(redesigned->Start()) << redesigned->Error();
  DoubleClick(5);  // not the chapter fetched ahead
  EXPECT_EQ(Address(), FileAddress(ChapterName(b, 6)));
  EXPECT_EQ(ui_->PageNotice(kBookWindow, Browser()), SiteChangedNotice());
  site_ = std::move(redesigned);
}

TEST(ReadingRules, WhenAChapterShownMovesThePlace) {
  const std::optional<ReadingPosition> none;
  const std::optional<ReadingPosition> atFive = ReadingPosition{"6.shtml", "t", 5, 100};
  const struct {
    const std::optional<ReadingPosition>& kept;
    int row;
    ChapterCause cause;
    bool moves;
  } cases[] = {
      {none, 0, ChapterCause::kList, true},    {atFive, 4, ChapterCause::kList, false},
      {atFive, 5, ChapterCause::kList, true},  {atFive, 9, ChapterCause::kList, true},
      {atFive, 2, ChapterCause::kMove, true},  {atFive, 5, ChapterCause::kContinue, false},
      {atFive, -1, ChapterCause::kList, true},
  };
  for (const auto& c : cases)
    EXPECT_EQ(ShowingMovesPosition(c.kept, c.row, c.cause), c.moves)
        << c.row << " " << static_cast<int>(c.cause);
  EXPECT_EQ(NextTextPercent(100, 1), 110);
  EXPECT_EQ(NextTextPercent(300, 1), 300);
  EXPECT_EQ(NextTextPercent(30, -1), 30);
  EXPECT_EQ(NextTextPercent(105, -1), 100) << "a size between steps goes to the step below";
  EXPECT_EQ(NextTextPercent(105, 1), 110);
}

}  // namespace
}  // namespace zorvik::reader
