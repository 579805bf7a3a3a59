// The member services on the real widgets (offscreen): Enter in the password box, and the
// right button on the bookshelf list with real mouse events, which select the row under the
// pointer themselves.
#include <QLineEdit>
#include <QTest>
#include <QTreeWidget>

#include <gtest/gtest.h>

#include <filesystem>

#include "Catalogue.h"
#include "DemoSite.h"
#include "QtDriver.h"
#include "member/MemberHandlers.h"
#include "member/MemberNames.h"
#include "member/MemberParsers.h"
#include "net/CookieJar.h"
#include "net/Fetch.h"

namespace zorvik::member {
namespace {

using namespace names;

// Each test gets a cookie file in a per-process temporary folder, an emptied cookie jar and a
// started demo site. It also gets default settings pointed at that site, and the member handlers
// installed on the driver's layer before the main window loads.
class MemberQtTest : public testing::Test {
 protected:
  void SetUp() override {
    std::filesystem::create_directories(dir_);
    net::SetCookieFile((dir_ / "cookies.txt").string());
    // Emptying the jar keeps a login cookie from an earlier test from carrying over.
    net::CookieJar::Instance().Clear();
    ASSERT_TRUE(site_.Start()) << site_.Error();
    settings_ = core::Settings::Defaults();
    settings_.siteBase = site_.SiteBase();
    settings_.serviceBase = site_.ServiceBase();
    ctx_ = std::make_unique<core::Context>(core::Context{driver_.Layer(), settings_, state_});
    Install(*ctx_);
    driver_.Layer().LoadWindow(kMainWindow);
  }
  void TearDown() override {
    // Background fetches are waited for before the folder holding the cookie file is removed.
    driver_.WaitForWorkers();
    std::filesystem::remove_all(dir_);
  }
  template <class W>
  W* Widget(const std::string& window, const std::string& control) {
    return qobject_cast<W*>(driver_.Qt().Widget(window, control));
  }
  void LogInWithEnter() {
    auto* user = Widget<QLineEdit>(kMainWindow, UserNameBox());
    auto* password = Widget<QLineEdit>(kMainWindow, PasswordBox());
    ASSERT_TRUE(user && password);
    QTest::keyClicks(user, "demo");
    // Processing events lets the focus change settle before the password is typed.
    password->setFocus();
    QApplication::processEvents();
    QTest::keyClicks(password, "demo1234");
    // Return in the password box starts the login. Waiting for the workers lets the fetch finish
    // before the test checks the panel.
    QTest::keyClick(password, Qt::Key_Return);
    driver_.WaitForWorkers();
  }
  void RightClick(QTreeWidget* list, QPoint inViewport) {
    // The coordinates are relative to the viewport. Press and release go through the widget's own
    // handling, which selects the row under the pointer.
    QTest::mousePress(list->viewport(), Qt::RightButton, {}, inViewport);
    QTest::mouseRelease(list->viewport(), Qt::RightButton, {}, inViewport);
    driver_.WaitForWorkers();
  }
  // The shelf is read from the site itself with the same parser, independent of what the list
  // shows.
  std::vector<std::string> SiteShelfIds() {
    std::vector<std::string> ids;
    for (const ShelfRow& r : ParseShelfPage(net::FetchPage(settings_.siteBase + kShelfPath)).rows)
      ids.push_back(r.bookId);
    return ids;
  }

  std::filesystem::path dir_ =
      std::filesystem::temp_directory_path() / ("zorvik-member-qt-" + std::to_string(getpid()));
  demo::DemoSite site_;
  ui::testing::QtDriver driver_;
  core::Settings settings_;
  core::ProgramState state_;
  std::unique_ptr<core::Context> ctx_;
};

TEST_F(MemberQtTest, EnterInThePasswordBoxLogsIn) {
  LogInWithEnter();
  EXPECT_TRUE(Widget<QWidget>(kMainWindow, MemberPanel())->isVisible());
  EXPECT_EQ(driver_.Layer().Text(kMainWindow, NicknameLabel()), text::Gbk("Zorvik演示"));
  EXPECT_TRUE(driver_.MessageBoxes().empty());
}

TEST_F(MemberQtTest, RightButtonOnTheShelfList) {
  LogInWithEnter();
  driver_.Layer().LoadWindow(kShelfWindow);
  driver_.WaitForWorkers();
  auto* list = Widget<QTreeWidget>(kShelfWindow, ShelfList());
  ASSERT_TRUE(list);
  // After the demo login the site's shelf holds four books.
  ASSERT_EQ(driver_.Layer().RowCount(kShelfWindow, ShelfList()), 4);
  QApplication::processEvents();

  // Below the last row: the selection goes and no menu opens (a menu would remove a book).
  driver_.ChooseNextMenuItem(0);
  driver_.Layer().SelectRow(kShelfWindow, ShelfList(), 0);
  const QRect last = list->visualItemRect(list->topLevelItem(3));
  // Three row heights below the last row's bottom lies outside every item.
  RightClick(list, QPoint(40, last.bottom() + 3 * last.height()));
  EXPECT_EQ(driver_.Layer().Selection(kShelfWindow, ShelfList()), -1);
  EXPECT_EQ(SiteShelfIds().size(), 4u);

  // On the second row: it is selected, the menu opens, and "删除此书" takes that book off.
  const std::string second = driver_.Layer().Cell(kShelfWindow, ShelfList(), 1, 6);
  // The menu item chosen in advance (item 0) applies to this click.
  RightClick(list, list->visualItemRect(list->topLevelItem(1)).center());
  const auto ids = SiteShelfIds();
  EXPECT_EQ(ids.size(), 3u);
  EXPECT_EQ(std::find(ids.begin(), ids.end(), second), ids.end());
  EXPECT_EQ(driver_.Layer().RowCount(kShelfWindow, ShelfList()), 3);
}

}  // namespace
}  // namespace zorvik::member
