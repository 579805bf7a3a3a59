// The look on the real widgets: striped rows as the screen shows them, at the top and after
// scrolling, with and without the skin; the skin reaching every window while the handlers'
// text colours stay theirs; and the program's start, skinned and not.

#include <QApplication>
#include <QImage>
#include <QScrollBar>
#include <QStyle>
#include <QTemporaryDir>
#include <QTreeWidget>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "QtDriver.h"
#include "app/Program.h"
#include "look/SkinData.h"
#include "look/SkinKit.h"
#include "look/StripeFile.h"
#include "look/StripeListView.h"
#include "text/Gbk.h"
#include "ui/LayerTestNames.h"

namespace zorvik::ui::testing {
namespace {

const QColor kWhite(255, 255, 255);
const QColor kPaleBlue(236, 246, 255);

// A temporary folder of the test's own as $TMPDIR, for the stripe file.
class OwnTemporaryFolder {
 public:
  OwnTemporaryFolder() { setenv("TMPDIR", dir_.path().toLocal8Bit().constData(), 1); }
  ~OwnTemporaryFolder() { unsetenv("TMPDIR"); }

 private:
  QTemporaryDir dir_;
};

class LookOnWidgets : public ::testing::Test {
 protected:
  // Maps the program's kit and attaches the program's skin, as the start does.
  bool Skin() { return look::MapSkinKit(kit) && look::AttachSkin(kit, ui, look::SkinData(), {}); }

  OwnTemporaryFolder tmp_;
  QtDriver driver_;
  qt::QtWindowLayer& ui = driver_.Qt();
  look::MemoryLibrary kit{look::SkinKitHooks()};
  const std::string list = G("超级列表框1");
};

// --- Striped rows ----------------------------------------------------------------------------

class StripedRows : public LookOnWidgets, public ::testing::WithParamInterface<bool> {
 protected:
  void SetUp() override {
    ui.LoadWindow(kMain);
    if (GetParam() && !Skin()) GTEST_SKIP() << "no skin kit runs here";
    look::StripeListView(ui, kMain, list, true, true, look::kFirstStripe, true,
                         look::kSecondStripe);
    tree = qobject_cast<QTreeWidget*>(ui.Widget(kMain, list));
    ASSERT_NE(tree, nullptr);
  }

  void AddRows(int count) {
    for (int i = 0; i < count; ++i) {
      const int row = ui.AppendRow(kMain, list);
      ui.SetCell(kMain, list, row, 0, G("书名") + std::to_string(i));
    }
    ui.Widget(kMain, list);  // the widget takes the rows now
    QApplication::processEvents();
  }

  QImage Screen() { return tree->viewport()->grab().toImage(); }

  // Where no cell text lies: the right end of the empty author column.
  int SampleX() const { return tree->columnViewportPosition(2) + tree->columnWidth(2) - 4; }

  // The colour of the row's top, middle and bottom lines, if they agree.
  QColor RowColour(const QImage& screen, int row) {
    const QRect r = tree->visualItemRect(tree->topLevelItem(row));
    const QColor top = screen.pixelColor(SampleX(), r.top());
    EXPECT_EQ(top, screen.pixelColor(SampleX(), r.center().y())) << "row " << row;
    EXPECT_EQ(top, screen.pixelColor(SampleX(), r.bottom())) << "row " << row;
    return top;
  }

  QTreeWidget* tree = nullptr;
};

TEST_P(StripedRows, RowsAlternateWhiteAndPaleBlueAtEveryScrollPosition) {
  AddRows(80);
  for (int top : {0, 1, 2, 5, 12, tree->verticalScrollBar()->maximum()}) {
    tree->verticalScrollBar()->setValue(top);
    QApplication::processEvents();
    const QImage screen = Screen();
    const int first = tree->indexOfTopLevelItem(tree->itemAt(SampleX(), 1));
    ASSERT_EQ(first, top) << "the list scrolls by rows";
    for (int row = first; row < first + 4; ++row)
      EXPECT_EQ(RowColour(screen, row), row % 2 == 0 ? kWhite : kPaleBlue)
          << "row " << row << " with row " << top << " at the top";
  }
}

TEST_P(StripedRows, StripesMatchTheRowsBeforeAnyRowExists) {
  const int height = look::ListRowHeight(ui, kMain, list);
  ASSERT_GT(height, 10);
  const QImage screen = Screen();
  for (int row = 0; row < 4; ++row) {
    EXPECT_EQ(screen.pixelColor(SampleX(), row * height + 1), row % 2 ? kPaleBlue : kWhite);
    EXPECT_EQ(screen.pixelColor(SampleX(), row * height + height - 1),
              row % 2 ? kPaleBlue : kWhite);
  }
  AddRows(3);
  EXPECT_EQ(tree->visualItemRect(tree->topLevelItem(1)).top(), height);
  EXPECT_EQ(tree->visualItemRect(tree->topLevelItem(1)).height(), height);
}

TEST_P(StripedRows, TheSelectedRowStaysVisible) {
  AddRows(10);
  ui.SelectRow(kMain, list, 3);
  QApplication::processEvents();
  const QColor selected = RowColour(Screen(), 3);
  EXPECT_NE(selected, kWhite);
  EXPECT_NE(selected, kPaleBlue);
  const QPalette& p = tree->palette();
  EXPECT_TRUE(selected == p.color(QPalette::Active, QPalette::Highlight) ||
              selected == p.color(QPalette::Inactive, QPalette::Highlight))
      << selected.name().toStdString();
  EXPECT_EQ(RowColour(Screen(), 2), kWhite);
}

TEST_P(StripedRows, ShowFalseTakesTheStripesAway) {
  AddRows(4);
  look::StripeListView(ui, kMain, list, true, false, look::kFirstStripe, true, look::kSecondStripe);
  QApplication::processEvents();
  const QColor base = tree->palette().color(QPalette::Base);
  const QImage screen = Screen();
  for (int row = 0; row < 4; ++row) EXPECT_EQ(RowColour(screen, row), base) << row;
}

INSTANTIATE_TEST_SUITE_P(Look, StripedRows, ::testing::Bool(),
                         [](const auto& info) { return info.param ? "Skinned" : "Unskinned"; });

// --- The skin --------------------------------------------------------------------------------

QColor ToQColor(ui::Colour c) { return QColor(c & 0xFF, (c >> 8) & 0xFF, (c >> 16) & 0xFF); }

int Distance(const QColor& a, const QColor& b) {
  return std::max({std::abs(a.red() - b.red()), std::abs(a.green() - b.green()),
                   std::abs(a.blue() - b.blue())});
}

QColor Expected(ui::SkinRole role) {
  for (const auto& c : look::ProgramLook().palette) {
    if (c.role == role && c.group == ui::SkinGroup::All) return ToQColor(c.colour);
  }
  return {};
}

// Attached as the start attaches it: in the main window's creation, before it is shown.
TEST_F(LookOnWidgets, TheSkinDressesEveryWindowAndLeavesTextColoursToTheHandlers) {
  bool attached = false;
  ui.On(kMain, "", EventKind::Created, [&](const Event&) { attached = Skin(); });
  ui.LoadWindow(kMain);
  if (!attached) GTEST_SKIP() << "no skin kit runs here";
  QApplication::processEvents();

  EXPECT_EQ(ui.Widget(kMain, "")->palette().color(QPalette::Window),
            Expected(ui::SkinRole::Window));
  // A button's face: the skin's border around its gradient, from the normal face's top colour
  // down to its bottom one.
  const QImage button = ui.Widget(kMain, G("登陆_"))->grab().toImage();
  const ui::ButtonFace& face = look::ProgramLook().button.faces[0];
  const int x = button.width() / 2;
  EXPECT_EQ(button.pixelColor(x, 0), ToQColor(face.border));
  EXPECT_LE(Distance(button.pixelColor(x, 1), ToQColor(face.top)), 8);
  EXPECT_LE(Distance(button.pixelColor(x, button.height() - 2), ToQColor(face.bottom)), 8);
  // A group box: the skin's background inside its border.
  const QImage box = ui.Widget(kMain, G("分组框2"))->grab().toImage();
  EXPECT_EQ(box.pixelColor(box.width() / 2, box.height() / 2),
            ToQColor(look::ProgramLook().groupBox.background));

  // A window opened later wears it too.
  ui.LoadWindow("BookshelfWindow");
  EXPECT_EQ(ui.Widget("BookshelfWindow", "")->palette().color(QPalette::Window),
            Expected(ui::SkinRole::Window));

  // Text colours remain the handlers': a red label, a grey placeholder, stars for a password.
  const std::string label = G("最近更新_");
  ui.SetTextColour(kMain, label, 0x0000FF);
  EXPECT_EQ(ui.Widget(kMain, label)->palette().color(QPalette::WindowText), QColor(255, 0, 0));
  ui.SetTextColour(kMain, G("编辑框1"), 0x808080);
  EXPECT_EQ(ui.Widget(kMain, G("编辑框1"))->palette().color(QPalette::Text),
            QColor(0x80, 0x80, 0x80));
  QWidget* password = ui.Widget(kMain, G("密码_"));
  EXPECT_EQ(password->style()->styleHint(QStyle::SH_LineEdit_PasswordCharacter, nullptr, password),
            '*');
}

// --- The program's start ---------------------------------------------------------------------

// The start with the kit mapped and the skin attached, or without: the book list is striped
// either way, and the rest is the same.
[[noreturn]] void StartProgram(bool skin) {
  OwnTemporaryFolder tmp;
  setenv("ZORVIK_SITE_BASE", "http://127.0.0.1:9", 1);
  setenv("ZORVIK_SERVICE_BASE", "http://127.0.0.1:9", 1);
  app::ProgramHooks hooks;
  hooks.skin = skin;
  hooks.afterMainWindow = [skin](WindowLayer& ui) {
    QWidget* main = static_cast<qt::QtWindowLayer&>(ui).Widget(kMain, "");
    const bool skinned = main->palette().color(QPalette::Window) == Expected(SkinRole::Window);
    const bool striped = std::filesystem::file_size(look::StripeFilePath()) > 54;
    const bool shown = ui.Visible(kMain, "") && ui.OuterSize(kMain) == Size{880, 650};
    std::filesystem::remove_all(look::TemporaryFolder());  // the exit runs no destructor
    ui.ExitProgram(skinned == skin && striped && shown ? 0 : 1);
  };
  char name[] = "zorvik-reader";
  char* argv[] = {name, nullptr};
  app::RunProgram(1, argv, hooks);
}

TEST(ProgramStart, SkinnedWithTheBookListStriped) {
  if (look::SkinKitImage().empty()) GTEST_SKIP() << "this build carries no skin kit";
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  EXPECT_EXIT(StartProgram(true), ::testing::ExitedWithCode(0), "");
}

TEST(ProgramStart, WithoutTheKitUnskinnedAndOtherwiseTheSame) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  EXPECT_EXIT(StartProgram(false), ::testing::ExitedWithCode(0), "");
}

}  // namespace
}  // namespace zorvik::ui::testing
