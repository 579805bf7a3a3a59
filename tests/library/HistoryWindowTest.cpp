// The reading history window driven as a user would, through the in-memory window layer: the
// places come from books read in the book window against the demo site, kept in a real library
// file in a temporary folder, as the program keeps them.
#include "library/HistoryWindow.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <ctime>
#include <future>
#include <optional>
#include <set>

#include "Catalogue.h"
#include "DemoSite.h"
#include "LibraryFixtures.h"
#include "SiteText.h"
#include "library/LocalLibrary.h"
#include "net/Fetch.h"
#include "reader/BookWindowHandlers.h"
#include "reader/BookWindowNames.h"
#include "text/Gbk.h"
#include "ui/ControlNames.h"
#include "ui/headless/HeadlessUser.h"
#include "ui/headless/HeadlessWindowLayer.h"

namespace zorvik::library {
namespace {

using reader::names::kBookWindow;

using Table = std::vector<std::vector<std::string>>;

using test_text::G;

const std::string kMainWindow = ui::names::main::kWindow;
const std::string kHistoryWindow = ui::names::history::kWindow;
const std::string& HistoryLabel() { return text::Gbk(ui::names::main::kHistoryLabel); }
const std::string& HistoryList() { return text::Gbk(ui::names::history::kHistoryList); }
const std::string& CountLabel() { return text::Gbk(ui::names::history::kCountLabel); }
const std::string& HistoryMenu() { return text::Gbk(ui::names::history::kMenu); }

// The process's time zone for the scope (a POSIX rule, which needs no zone files).
class TimeZone {
 public:
  explicit TimeZone(const char* rule) {
    if (const char* old = std::getenv("TZ")) old_ = old;
    ::setenv("TZ", rule, 1);
    ::tzset();
  }
  ~TimeZone() {
    if (old_)
      ::setenv("TZ", old_->c_str(), 1);
    else
      ::unsetenv("TZ");
    ::tzset();
  }

 private:
  std::optional<std::string> old_;
};

TEST(FormatReadTime, LocalTimeToTheMinute) {
  struct Case {
    const char* zone;
    std::int64_t at;
    const char* shown;
  } cases[] = {
      {"UTC0", 0, "1970-01-01 00:00"},
      {"UTC0", 1700000000, "2023-11-14 22:13"},  // seconds are dropped, not rounded
      {"CST-8", 1700000000, "2023-11-15 06:13"},
      {"CST-8", 1704038400, "2024-01-01 00:00"},  // a new year here, the old one in UTC
      {"UTC0", 1704038400, "2023-12-31 16:00"},
      {"EST5", 1704038400, "2023-12-31 11:00"},
      {"UTC0", -60, "1969-12-31 23:59"},
  };
  for (const Case& c : cases) {
    TimeZone zone(c.zone);
    EXPECT_EQ(FormatReadTime(c.at), c.shown) << c.zone << " " << c.at;
  }
}

// 2024-01-01 00:00 in the tests' time zone.
constexpr std::int64_t kNewYear = 1704038400;

class HistoryWindowTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    cookies_ = new test::TempFolder;
    net::SetCookieFile(*cookies_ / "cookies.txt");
  }
  static void TearDownTestSuite() {
    delete cookies_;
    cookies_ = nullptr;
  }
  void SetUp() override {
    // The book window writes its chapter pages under the data folder.
    ::setenv("XDG_DATA_HOME", data_.Path().c_str(), 1);
    library_ = test::OpenOk(data_ / "library.sqlite");
    ASSERT_TRUE(library_);
  }
  void TearDown() override {
    if (ui_) ui_->WaitForWorkers();
  }

  // The history's hooks on the test's library, as the program wires them to its own.
  HistoryHooks LibraryHooks() {
    HistoryHooks h;
    h.history = [this] {
      ++historyReads_;
      std::vector<HistoryRow> rows;
      for (const Position& p : library_->History())
        rows.push_back({p.bookId, p.title, p.author, p.chapterTitle, p.readAt});
      return rows;
    };
    h.forget = [this](const std::string& id) { return library_->Forget(id); };
    return h;
  }

  // The main window, the book window keeping its places in the library, and the history window
  // with the hooks given (the library's when none are) and its window-thread hooks recorded.
  void Start(std::optional<HistoryHooks> given = std::nullopt) {
    site_ = std::make_unique<demo::DemoSite>();
    ASSERT_TRUE(site_->Start()) << site_->Error();
    settings_ = core::Settings::Defaults();
    settings_.siteBase = site_->SiteBase();
    settings_.serviceBase = site_->ServiceBase();
    ui_ = std::make_unique<ui::HeadlessWindowLayer>(settings_.serviceBase);
    user_ = std::make_unique<ui::HeadlessUser>(*ui_);
    ctx_ = std::make_unique<core::Context>(core::Context{*ui_, settings_, state_});

    reader::BookWindowHooks book;
    book.memory.positionOf = [this](const std::string& id) {
      std::optional<reader::ReadingPosition> kept;
      if (std::optional<Position> p = library_->PositionOf(id))
        kept = reader::ReadingPosition{p->chapterFile, p->chapterTitle, p->chapterIndex, 0};
      return kept;
    };
    book.memory.keepPosition = [this](const core::Book& b, const reader::ReadingPosition& p) {
      library_->KeepPosition({b.id, b.title, b.author, p.chapterFile, p.chapterTitle,
                              p.chapterIndex, p.scroll / 10000.0, readAt_.load()});
    };
    reader::Install(*ctx_, book);

    HistoryHooks hooks = given ? *given : LibraryHooks();
    hooks.openBook = [this](const core::Book& b) {
      opened_.push_back(b);
      ui_->LoadWindow(kBookWindow);
    };
    hooks.stripeHistoryList = [this] { ++stripes_; };
    Install(*ctx_, std::move(hooks));
    ui_->LoadWindow(kMainWindow);
  }

  const demo::Book& BookAt(int i) { return site_->Books().Books()[i]; }

  // What the user's action started is applied, and the page it shows has loaded.
  void Settle() {
    ui_->WaitForWorkers();
    ui_->ProcessPendingEvents();
    ui_->WaitForWorkers();
  }
  // The book opened from a list, its chapter n shown at the time given, the window closed.
  void Read(const demo::Book& b, int n, std::int64_t at) {
    readAt_ = at;
    state_.currentBook = {b.title, "", b.author, std::to_string(b.id)};
    ui_->LoadWindow(kBookWindow);
    Settle();
    ASSERT_TRUE(user_->DoubleClick(kBookWindow, reader::names::ChapterList(), n - 1));
    Settle();
    user_->Close(kBookWindow);
    Settle();
  }
  // The row the history must show for the book read at chapter n at that time.
  std::vector<std::string> RowOf(const demo::Book& b, int n, const char* shownTime) {
    return {b.title, b.author, site_->Books().ChapterTitle(b, n), shownTime, std::to_string(b.id)};
  }

  void OpenHistory() {
    ASSERT_TRUE(user_->Click(kMainWindow, HistoryLabel()));
    ui_->WaitForWorkers();
  }
  Table Rows() {
    Table rows;
    for (int r = 0; r < ui_->RowCount(kHistoryWindow, HistoryList()); ++r) {
      rows.emplace_back();
      for (int column = 0; column < 5; ++column)
        rows.back().push_back(ui_->Cell(kHistoryWindow, HistoryList(), r, column));
    }
    return rows;
  }
  std::string Count() { return ui_->Text(kHistoryWindow, CountLabel()); }
  std::vector<std::string> LibraryIds() {
    std::vector<std::string> ids;
    for (const Position& p : library_->History()) ids.push_back(p.bookId);
    return ids;
  }
  std::vector<std::string> Boxes() {
    std::vector<std::string> texts;
    for (const auto& b : ui_->MessageBoxes()) texts.push_back(b.text);
    return texts;
  }

  // Three books read in an order that is not the order of their times: the history shows
  // B, A, C.
  void ReadThreeBooks() {
    Read(BookAt(1), 2, kNewYear + 60);
    Read(BookAt(2), 1, kNewYear + 86400 + 13 * 3600 + 5 * 60);
    Read(BookAt(3), 3, kNewYear - 60);
  }
  Table ThreeBooksNewestFirst() {
    return {RowOf(BookAt(2), 1, "2024-01-02 13:05"), RowOf(BookAt(1), 2, "2024-01-01 00:01"),
            RowOf(BookAt(3), 3, "2023-12-31 23:59")};
  }

  static test::TempFolder* cookies_;
  TimeZone zone_{"CST-8"};
  test::TempFolder data_;
  std::unique_ptr<LocalLibrary> library_;
  std::atomic<std::int64_t> readAt_{0};
  std::unique_ptr<demo::DemoSite> site_;
  core::Settings settings_;
  core::ProgramState state_;
  std::unique_ptr<ui::HeadlessWindowLayer> ui_;
  std::unique_ptr<ui::HeadlessUser> user_;
  std::unique_ptr<core::Context> ctx_;
  std::vector<core::Book> opened_;  // what the openBook hook was given
  int stripes_ = 0;
  std::atomic<int> historyReads_{0};
};
test::TempFolder* HistoryWindowTest::cookies_ = nullptr;

TEST_F(HistoryWindowTest, LabelOpensTheBooksReadNewestFirst) {
  Start();
  ReadThreeBooks();
  OpenHistory();
  ASSERT_TRUE(ui_->IsOpen(kHistoryWindow));
  EXPECT_EQ(ui_->Text(kHistoryWindow, ""), G("阅读记录"));
  EXPECT_EQ(stripes_, 1) << "the list striped as the window is made";
  EXPECT_EQ(Rows(), ThreeBooksNewestFirst());
  EXPECT_EQ(Count(), G("共 3 本"));
  EXPECT_EQ(ui_->Selection(kHistoryWindow, HistoryList()), -1);

  // A second click brings the open window to the front; it is not made or read again.
  ui_->LoadWindow(kBookWindow);
  Settle();
  OpenHistory();
  EXPECT_EQ(ui_->CreatedCount(kHistoryWindow), 1);
  EXPECT_EQ(ui_->FrontWindow(), kHistoryWindow);
  EXPECT_EQ(historyReads_, 1);
}

TEST_F(HistoryWindowTest, NoHistoryIsAnEmptyListCountedAsNone) {
  struct Case {
    const char* name;
    bool library;  // false: the program has no library, and its hooks give nothing
  } cases[] = {{"EmptyLibrary", true}, {"NoLibrary", false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    HistoryHooks none;
    none.history = [] { return std::vector<HistoryRow>{}; };
    none.forget = [](const std::string&) { return false; };
    Start(c.library ? LibraryHooks() : none);
    OpenHistory();
    EXPECT_TRUE(Rows().empty());
    EXPECT_EQ(Count(), G("共 0 本"));
    EXPECT_TRUE(Boxes().empty());
    // A right click finds no row: no menu.
    user_->RightClick(kHistoryWindow, HistoryList(), ui::HeadlessUser::RowPoint(0));
    EXPECT_TRUE(ui_->Popups().empty());
  }
}

TEST_F(HistoryWindowTest, DoubleClickOpensTheBookWhereItWasLeftAndClosesTheHistory) {
  Start();
  ReadThreeBooks();
  OpenHistory();
  // Below the last row: nothing is chosen, nothing opens.
  user_->DoubleClick(kHistoryWindow, HistoryList(), 3);
  EXPECT_TRUE(opened_.empty());
  EXPECT_TRUE(ui_->IsOpen(kHistoryWindow));
  EXPECT_FALSE(ui_->IsOpen(kBookWindow));

  const demo::Book& b = BookAt(1);
  ASSERT_TRUE(user_->DoubleClick(kHistoryWindow, HistoryList(), 1));
  Settle();
  const core::Book chosen{b.title, "", b.author, std::to_string(b.id)};
  EXPECT_EQ(state_.currentBook, chosen);
  EXPECT_EQ(opened_, std::vector<core::Book>{chosen});
  EXPECT_FALSE(ui_->IsOpen(kHistoryWindow));
  ASSERT_TRUE(ui_->IsOpen(kBookWindow));
  // The book window of that book, offering the chapter it was left at.
  EXPECT_EQ(ui_->Text(kBookWindow, ""), G("阅读：《") + b.title + G("》"));
  EXPECT_EQ(ui_->Text(kBookWindow, reader::names::ContinueLabel()),
            reader::names::ContinuePrefix() + site_->Books().ChapterTitle(b, 2));
}

TEST_F(HistoryWindowTest, MenuForgetsTheBookAndTakesItsRowAway) {
  Start();
  ReadThreeBooks();
  OpenHistory();
  const auto rows = ThreeBooksNewestFirst();

  // Below the last row: the selection goes, no menu.
  ui_->SelectRow(kHistoryWindow, HistoryList(), 0);
  user_->RightClick(kHistoryWindow, HistoryList(), ui::HeadlessUser::RowPoint(5));
  EXPECT_EQ(ui_->Selection(kHistoryWindow, HistoryList()), -1);
  EXPECT_TRUE(ui_->Popups().empty());

  // The menu closed without a choice forgets nothing.
  user_->ChooseMenuItem(-1);
  user_->RightClick(kHistoryWindow, HistoryList(), ui::HeadlessUser::RowPoint(1));
  ui_->WaitForWorkers();
  ASSERT_EQ(ui_->Popups().size(), 1u);
  EXPECT_EQ(ui_->Popups()[0].menu, HistoryMenu());
  EXPECT_EQ(Rows(), rows);
  EXPECT_EQ(LibraryIds().size(), 3u);

  // 删除此记录 on the middle row, then on the new first row.
  const std::string middle = std::to_string(BookAt(1).id), first = std::to_string(BookAt(2).id);
  user_->ChooseMenuItem(0);
  user_->RightClick(kHistoryWindow, HistoryList(), ui::HeadlessUser::RowPoint(1));
  ui_->WaitForWorkers();
  EXPECT_EQ(Rows(), (Table{rows[0], rows[2]}));
  EXPECT_EQ(Count(), G("共 2 本"));
  EXPECT_FALSE(library_->PositionOf(middle));
  EXPECT_EQ(LibraryIds(), (std::vector{first, std::to_string(BookAt(3).id)}));

  user_->ChooseMenuItem(0);
  user_->RightClick(kHistoryWindow, HistoryList(), ui::HeadlessUser::RowPoint(0));
  ui_->WaitForWorkers();
  EXPECT_EQ(Rows(), (Table{rows[2]}));
  EXPECT_EQ(Count(), G("共 1 本"));
  EXPECT_EQ(LibraryIds(), std::vector{std::to_string(BookAt(3).id)});
  EXPECT_TRUE(Boxes().empty());

  // Opened again, the window reads what the library holds now.
  user_->Close(kHistoryWindow);
  OpenHistory();
  EXPECT_EQ(Rows(), (Table{rows[2]}));
}

TEST_F(HistoryWindowTest, AForgetThatFailsKeepsTheRowAndSaysSoInItsWindowOnly) {
  struct Case {
    const char* name;
    bool closeFirst;
  } cases[] = {{"WindowOpen", false}, {"WindowClosedMeanwhile", true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    HistoryHooks failing = LibraryHooks();
    failing.forget = [](const std::string&) { return false; };
    Start(failing);
    Read(BookAt(1), 1, kNewYear);
    OpenHistory();
    user_->ChooseMenuItem(0);
    user_->RightClick(kHistoryWindow, HistoryList(), ui::HeadlessUser::RowPoint(0));
    if (c.closeFirst) user_->Close(kHistoryWindow);
    ui_->WaitForWorkers();
    EXPECT_EQ(LibraryIds(), std::vector{std::to_string(BookAt(1).id)});
    if (c.closeFirst) {
      EXPECT_TRUE(Boxes().empty());
    } else {
      EXPECT_EQ(Boxes(), std::vector{G("删除失败!")});
      EXPECT_EQ(Rows().size(), 1u);
      EXPECT_EQ(Count(), G("共 1 本"));
    }
  }
}

// The first opening's read is held inside the library until the window has been closed and
// opened again; what it then brings back belongs to a closed window and is applied to nothing,
// whichever of the two reads is applied first.
TEST_F(HistoryWindowTest, AWindowClosedBeforeItsLoadEndsGetsNothing) {
  HistoryHooks hooks = LibraryHooks();
  std::promise<void> entered, release;
  std::atomic<int> calls{0};
  hooks.history = [&, read = hooks.history] {
    if (++calls == 1) {
      entered.set_value();
      release.get_future().wait();
      return std::vector<HistoryRow>{{"stale", G("旧的"), G("某人"), G("第一章"), kNewYear}};
    }
    return read();
  };
  Start(hooks);
  Read(BookAt(1), 2, kNewYear + 60);

  ASSERT_TRUE(user_->Click(kMainWindow, HistoryLabel()));
  entered.get_future().wait();
  user_->Close(kHistoryWindow);
  ASSERT_TRUE(user_->Click(kMainWindow, HistoryLabel()));
  release.set_value();
  std::set<std::string> shownIds;  // every id any apply step left in the list
  user_->SetApplyObserver([&] {
    if (!ui_->IsOpen(kHistoryWindow)) return;
    for (const auto& row : Rows()) shownIds.insert(row[4]);
  });
  ui_->WaitForWorkers();
  user_->SetApplyObserver({});

  EXPECT_EQ(calls, 2);
  EXPECT_EQ(ui_->CreatedCount(kHistoryWindow), 2);
  EXPECT_EQ(shownIds, std::set{std::to_string(BookAt(1).id)});
  EXPECT_EQ(Rows(), (Table{RowOf(BookAt(1), 2, "2024-01-01 00:01")}));
  EXPECT_EQ(Count(), G("共 1 本"));
}

}  // namespace
}  // namespace zorvik::library
