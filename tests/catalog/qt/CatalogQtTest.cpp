// The catalogue on the real widgets (offscreen): what only Qt shows — the label colours
// painted, Enter pressing the default buttons, the placeholder's grey and black.
#include <QApplication>
#include <QInputMethodEvent>
#include <QLabel>
#include <QLineEdit>
#include <QTest>

#include <gtest/gtest.h>

#include "Catalogue.h"
#include "DemoSite.h"
#include "ListPages.h"
#include "QtDriver.h"
#include "catalog/CatalogHandlers.h"
#include "catalog/MainWindowNames.h"
#include "text/Gbk.h"

namespace zorvik::catalog {
namespace {

using namespace names;
using text::Gbk;

// Starts the demo site and points the default settings' site and service addresses at it. It then
// installs the catalogue handlers on a context over the Qt driver's layer, loads the main window
// and waits for the workers, so the first list is in before each test. ctx_ is declared last, so
// it is destroyed before the settings, state and driver it was built with.
class CatalogQtTest : public testing::Test {
 protected:
  void SetUp() override {
    // A site that fails to start stops the test with its error before any window is loaded.
    ASSERT_TRUE(site_.Start()) << site_.Error();
    settings_ = core::Settings::Defaults();
    settings_.siteBase = site_.SiteBase();
    settings_.serviceBase = site_.ServiceBase();
    ctx_ = std::make_unique<core::Context>(core::Context{driver_.Layer(), settings_, state_});
    Install(*ctx_);
    driver_.Layer().LoadWindow(kMainWindow);
    driver_.WaitForWorkers();
  }
  template <class W>
  W* Widget(const std::string& control) {
    // qobject_cast gives null when the control is missing or of another widget type, and each test
    // asserts against that.
    return qobject_cast<W*>(driver_.Qt().Widget(kMainWindow, control));
  }
  QColor TextColour(QWidget* w, QPalette::ColorRole role) { return w->palette().color(role); }
  std::string PageText() { return driver_.Layer().Text(kMainWindow, names::PageText()); }

  demo::DemoSite site_;
  ui::testing::QtDriver driver_;
  core::Settings settings_;
  core::ProgramState state_;
  std::unique_ptr<core::Context> ctx_;
};

// At start the latest-updates label is red (255,0,0) and the others black. A click moves the red
// to the clicked label and loads its list from page 1, so the page text reads "1/" and then the
// demo site's last page of list 1.
TEST_F(CatalogQtTest, SelectedLabelIsPaintedRed) {
  auto* latest = Widget<QLabel>(Gbk("最近更新_"));
  auto* fantasy = Widget<QLabel>(Gbk("玄幻魔法_"));
  ASSERT_TRUE(latest && fantasy);
  EXPECT_EQ(TextColour(latest, QPalette::WindowText), QColor(255, 0, 0));
  EXPECT_EQ(TextColour(fantasy, QPalette::WindowText), QColor(0, 0, 0));
  EXPECT_GT(driver_.Layer().RowCount(kMainWindow, BookList()), 0);

  QTest::mouseClick(fantasy, Qt::LeftButton);
  driver_.WaitForWorkers();
  EXPECT_EQ(TextColour(fantasy, QPalette::WindowText), QColor(255, 0, 0));
  EXPECT_EQ(TextColour(latest, QPalette::WindowText), QColor(0, 0, 0));
  EXPECT_EQ(PageText(), "1/" + std::to_string(site_.Lists().LastPage(1)));
}

// The placeholder shows in grey 0x808080. Focus empties the box and turns its text black, and
// moving focus elsewhere with the box still empty turns it grey again.
TEST_F(CatalogQtTest, PlaceholderGreyThenTypedTextBlack) {
  auto* box = Widget<QLineEdit>(SearchBox());
  ASSERT_TRUE(box);
  EXPECT_EQ(box->text(), QString::fromUtf8("请输入您要查询的小说或作者名称"));
  EXPECT_EQ(TextColour(box, QPalette::Text), QColor(0x80, 0x80, 0x80));
  driver_.Layer().Focus(kMainWindow, SearchBox());
  // processEvents lets the focus change reach the widget before its text and palette are read.
  QApplication::processEvents();
  EXPECT_EQ(box->text(), QString());
  EXPECT_EQ(TextColour(box, QPalette::Text), QColor(0, 0, 0));
  driver_.Layer().Focus(kMainWindow, PageBox());
  QApplication::processEvents();
  EXPECT_EQ(TextColour(box, QPalette::Text), QColor(0x80, 0x80, 0x80));
}

TEST_F(CatalogQtTest, EnterPressesTheDefaultButtons) {
  // The page box: Enter goes to the typed page.
  auto* pageBox = Widget<QLineEdit>(PageBox());
  ASSERT_TRUE(pageBox);
  driver_.Layer().Focus(kMainWindow, PageBox());
  QTest::keyClicks(pageBox, "2");
  QTest::keyClick(pageBox, Qt::Key_Return);
  driver_.WaitForWorkers();
  // Page 2 of list 0, the list shown at start.
  EXPECT_EQ(PageText(), "2/" + std::to_string(site_.Lists().LastPage(0)));

  // The search field: Enter searches for the typed author.
  const std::string author = site_.Books().Authors().front();
  auto* searchBox = Widget<QLineEdit>(SearchBox());
  driver_.Layer().Focus(kMainWindow, SearchBox());
  // Chinese arrives from the input method as a committed string.
  QInputMethodEvent typed;
  typed.setCommitString(QString::fromStdString(text::GbkToUtf8(author)));
  QApplication::sendEvent(searchBox, &typed);
  QTest::keyClick(searchBox, Qt::Key_Return);
  driver_.WaitForWorkers();
  // The group caption holds the GBK search word, the first result row has the author in column 2,
  // and no message box was raised.
  EXPECT_EQ(driver_.Layer().Text(kMainWindow, ListGroup()), Gbk("搜索 ") + author);
  EXPECT_EQ(driver_.Layer().Cell(kMainWindow, BookList(), 0, 2), author);
  EXPECT_TRUE(driver_.MessageBoxes().empty());
}

}  // namespace
}  // namespace zorvik::catalog
