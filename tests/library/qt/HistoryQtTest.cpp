// The reading history label on the real widgets (offscreen): what lies on top at its place, and
// what a click there opens, before and after the member panel covers the user centre.
#include <QApplication>
#include <QTest>
#include <QWidget>

#include <gtest/gtest.h>

#include "QtDriver.h"
#include "library/HistoryWindow.h"
#include "text/Gbk.h"
#include "ui/ControlNames.h"

namespace zorvik::library {
namespace {

const std::string kMainWindow = ui::names::main::kWindow;
const std::string kHistoryWindow = ui::names::history::kWindow;

class HistoryQtTest : public testing::Test {
 protected:
  void SetUp() override {
    settings_ = core::Settings::Defaults();
    ctx_ = std::make_unique<core::Context>(core::Context{driver_.Layer(), settings_, state_});
    HistoryHooks hooks;
    hooks.history = [] {
      return std::vector<HistoryRow>{
          {"7", text::Gbk("云羡志"), text::Gbk("得相"), text::Gbk("第三章"), 1704038400}};
    };
    Install(*ctx_, std::move(hooks));
    driver_.Layer().LoadWindow(kMainWindow);
  }
  void TearDown() override { driver_.WaitForWorkers(); }

  QWidget* Widget(const std::string& window, const char* control) {
    return driver_.Qt().Widget(window, control[0] ? text::Gbk(control) : "");
  }

  ui::testing::QtDriver driver_;
  core::Settings settings_;
  core::ProgramState state_;
  std::unique_ptr<core::Context> ctx_;
};

// The login shows the member panel, which is raised over the whole group as it appears; the
// logout hides it again.
TEST_F(HistoryQtTest, LabelLiesOnTopAndOpensTheHistoryWithAndWithoutTheMemberPanel) {
  ui::WindowLayer& ui = driver_.Layer();
  for (bool panel : {false, true, false}) {
    SCOPED_TRACE(panel ? "member panel shown" : "login box shown");
    ui.SetVisible(kMainWindow, text::Gbk(ui::names::main::kMemberPanel), panel);
    QApplication::processEvents();
    QWidget* window = Widget(kMainWindow, "");
    QWidget* label = Widget(kMainWindow, ui::names::main::kHistoryLabel);
    ASSERT_TRUE(window && label);
    EXPECT_TRUE(label->isVisible());
    QWidget* onTop = window->childAt(label->mapTo(window, label->rect().center()));
    EXPECT_EQ(onTop, label);
    ASSERT_TRUE(onTop);

    // The click lands on what lies on top there.
    QTest::mouseClick(onTop, Qt::LeftButton, {}, onTop->rect().center());
    driver_.WaitForWorkers();
    ASSERT_TRUE(ui.IsOpen(kHistoryWindow));
    EXPECT_EQ(ui.RowCount(kHistoryWindow, text::Gbk(ui::names::history::kHistoryList)), 1);
    EXPECT_EQ(ui.Text(kHistoryWindow, text::Gbk(ui::names::history::kCountLabel)),
              text::Gbk("共 1 本"));
    ui.DestroyWindow(kHistoryWindow);
    driver_.HandlePendingEvents();
    EXPECT_FALSE(ui.IsOpen(kHistoryWindow));
  }
}

}  // namespace
}  // namespace zorvik::library
