// What only real widgets show: each control is the Qt widget of its kind under its parent,
// colours reach the palette, Enter presses the default button, message boxes carry their
// icons and modality, and the browser engine stays out until a book window needs it.

#include <QAccessible>
#include <QApplication>
#include <QBuffer>
#include <QCursor>
#include <QFile>
#include <QGroupBox>
#include <QHeaderView>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QTreeWidget>

#include <gtest/gtest.h>

#include <atomic>
#include <map>
#include <thread>

#include "QtDriver.h"
#include "text/Gbk.h"
#include "ui/LayerTestNames.h"
#include "ui/Layout.h"
#include "ui/qt/BrowserModule.h"
#include "ui/qt/GbkText.h"
#include "ui/qt/ListViewMessages.h"

namespace zorvik::ui::testing {
namespace {

QString U(const char* utf8) { return QString::fromUtf8(utf8); }

class QtWindowLayerTest : public ::testing::Test {
 protected:
  QtDriver driver_;
  qt::QtWindowLayer& ui = driver_.Qt();

  template <class T = QWidget>
  T* W(std::string_view window, std::string_view control) {
    return qobject_cast<T*>(ui.Widget(window, control));
  }
  bool PumpUntil(const std::function<bool()>& done, int ms = 20000) {
    return QTest::qWaitFor(done, ms);
  }
};

// The Qt class each kind of control must be, so that assistive technology reads it as such.
const std::map<ControlKind, const char*> kClassOfKind = {
    {ControlKind::GroupBox, "QGroupBox"},
    {ControlKind::Label, "QLabel"},
    {ControlKind::TransparentLabel, "QLabel"},
    {ControlKind::Button, "QPushButton"},
    {ControlKind::EditBox, "QLineEdit"},
    {ControlKind::PasswordBox, "QLineEdit"},
    {ControlKind::MultiLineEditBox, "QPlainTextEdit"},
    {ControlKind::PictureBox, "QLabel"},
    {ControlKind::Canvas, "QWidget"},
    {ControlKind::LinkBox, "QLabel"},
    {ControlKind::ListView, "QTreeWidget"},
    {ControlKind::BrowserBox, "QWidget"},  // the engine's view comes inside with the first page
    {ControlKind::ProgressBar, "QProgressBar"},
};

const std::map<std::string, QSize> kPictureSizes = {
    {kPictureClosedBook, {30, 30}},    {kPictureSearchFrame, {282, 29}},
    {kPictureLoadingPanel, {170, 50}}, {kPictureChevronsLeft, {16, 13}},
    {kPictureChevronsRight, {16, 13}},
};

Qt::Alignment HorizontalOf(Align a) {
  return a == Align::Centre ? Qt::AlignHCenter : a == Align::Right ? Qt::AlignRight : Qt::AlignLeft;
}

void ExpectListColumns(QTreeWidget& list, const ControlLayout& c) {
  ASSERT_EQ(list.columnCount(), static_cast<int>(c.columns.size()));
  EXPECT_TRUE(list.header()->isVisible() || list.isHidden());
  for (int i = 0; i < list.columnCount(); ++i) {
    const ColumnLayout& column = c.columns[i];
    SCOPED_TRACE(i);
    EXPECT_EQ(list.headerItem()->text(i), qt::FromGbk(column.title));
    EXPECT_EQ(list.isColumnHidden(i), column.width == 0);
    if (column.width > 0) {
      EXPECT_EQ(list.columnWidth(i), column.width);
    }
    EXPECT_EQ(Qt::Alignment(list.headerItem()->textAlignment(i)) & Qt::AlignHorizontal_Mask,
              HorizontalOf(column.align));
  }
  EXPECT_EQ(list.selectionMode(), c.singleSelection ? QAbstractItemView::SingleSelection
                                                    : QAbstractItemView::ExtendedSelection);
}

// Every control of the four layouts, read back from the widgets: kind, parent, place, text,
// state, cursor, columns and pictures.
TEST_F(QtWindowLayerTest, EveryControlIsTheWidgetOfItsKindUnderItsParent) {
  for (const WindowLayout& window : AllLayouts()) {
    SCOPED_TRACE(window.name);
    ui.LoadWindow(window.name);
    QWidget* top = ui.Widget(window.name, "");
    ASSERT_NE(top, nullptr);
    EXPECT_EQ(top->windowTitle(), qt::FromGbk(window.caption));
    EXPECT_EQ(top->minimumSize() == top->maximumSize(), !window.resizable) << "fixed border";
    for (const ControlLayout& c : window.controls) {
      SCOPED_TRACE(text::GbkToUtf8(c.name));
      if (c.kind == ControlKind::Timer) {
        EXPECT_EQ(ui.Widget(window.name, c.name), nullptr) << "a timer is no widget";
        continue;
      }
      QWidget* w = ui.Widget(window.name, c.name);
      ASSERT_NE(w, nullptr);
      EXPECT_TRUE(w->inherits(kClassOfKind.at(c.kind))) << w->metaObject()->className();
      EXPECT_EQ(w->parentWidget(), ui.Widget(window.name, c.parent)) << "parent";
      EXPECT_EQ(w->geometry(), QRect(c.left, c.top, c.width, c.height));
      EXPECT_EQ(w->isHidden(), c.hidden);
      const bool hand = c.hand || c.kind == ControlKind::LinkBox;
      EXPECT_EQ(w->testAttribute(Qt::WA_SetCursor) && w->cursor().shape() == Qt::PointingHandCursor,
                hand);
      if (auto* edit = qobject_cast<QLineEdit*>(w)) {
        EXPECT_EQ(edit->echoMode() == QLineEdit::Password, c.kind == ControlKind::PasswordBox);
      }
      if (auto* list = qobject_cast<QTreeWidget*>(w)) ExpectListColumns(*list, c);
      if (c.kind == ControlKind::PictureBox && !c.picture.empty()) {
        auto* box = qobject_cast<QLabel*>(w);
        EXPECT_EQ(box->pixmap().size(), kPictureSizes.at(c.picture));
      }
    }
  }
}

TEST_F(QtWindowLayerTest, TextColourReachesTheWidgetsPalette) {
  struct Case {
    Colour colour;
    QColor expected;
  };
  const Case cases[] = {{255, QColor(255, 0, 0)},
                        {0, QColor(0, 0, 0)},
                        {0x808080, QColor(128, 128, 128)},
                        {0xFFF6EC, QColor(236, 246, 255)}};
  ui.LoadWindow(kMain);
  for (const char* control : {"最近更新_", "公告", "分组框3"}) {
    for (const Case& c : cases) {
      SCOPED_TRACE(control);
      ui.SetTextColour(kMain, G(control), c.colour);
      EXPECT_EQ(ui.TextColour(kMain, G(control)), c.colour);
      EXPECT_EQ(W(kMain, G(control))->palette().color(QPalette::WindowText), c.expected);
    }
  }
}

// The page box's focus makes GO_ the default button: Enter there presses it; Enter in another
// edit box, or in the box while the button is disabled, presses nothing.
TEST_F(QtWindowLayerTest, EnterPressesTheDefaultButtonOnlyFromTheEditBoxThatMadeIt) {
  ui.LoadWindow(kMain);
  int pressed = 0;
  ui.On(kMain, G("GO_"), EventKind::Clicked, [&](const Event&) { ++pressed; });
  ui.Focus(kMain, G("编辑框2"));
  ui.SetDefaultButton(kMain, G("GO_"), true);
  EXPECT_TRUE(W<QPushButton>(kMain, G("GO_"))->isDefault()) << "drawn as the default";

  struct Step {
    const char* edit;
    bool disabled;
    int pressedAfter;
  };
  const Step steps[] = {{"编辑框1", false, 0}, {"编辑框2", true, 0}, {"编辑框2", false, 1}};
  for (const Step& s : steps) {
    SCOPED_TRACE(s.edit);
    ui.SetDisabled(kMain, G("GO_"), s.disabled);
    QTest::keyClick(W(kMain, G(s.edit)), Qt::Key_Return);
    EXPECT_EQ(pressed, s.pressedAfter);
  }
}

TEST_F(QtWindowLayerTest, MessageBoxesCarryTheirStyleTitleAndModality) {
  struct Case {
    int style;
    const char* title;  // "" for the default
    const char* expectedTitle;
  };
  const Case cases[] = {
      {kMbOk, "", "信息："}, {kMbWarning, "", "信息："}, {kMbInformation, "信息", "信息"}};
  for (const Case& c : cases) EXPECT_EQ(ui.MessageBox(G("书架已满!"), c.style, G(c.title)), 1);

  std::atomic<bool> done{false};
  ui.StartWorker([&] {
    ui.MessageBox(G("读取失败!"), kMbWarning);
    done = true;
  });
  ASSERT_TRUE(PumpUntil([&] { return done.load(); }));

  const auto& seen = driver_.SeenBoxes();
  ASSERT_EQ(seen.size(), std::size(cases) + 1);
  for (std::size_t i = 0; i < std::size(cases); ++i) {
    SCOPED_TRACE(cases[i].style);
    EXPECT_EQ(seen[i].shown,
              (ShownMessageBox{G("书架已满!"), cases[i].style, G(cases[i].expectedTitle)}));
    EXPECT_EQ(seen[i].modality, Qt::ApplicationModal) << "blocks the window thread's windows";
  }
  EXPECT_EQ(seen.back().shown, (ShownMessageBox{G("读取失败!"), kMbWarning, G("信息：")}));
  EXPECT_EQ(seen.back().modality, Qt::NonModal) << "a worker's box blocks no window";
  for (const auto& box : seen) EXPECT_EQ(box.role, QAccessible::AlertMessage);
}

// A screen reader announces each window of the program as a window, by its caption.
TEST_F(QtWindowLayerTest, EveryWindowReadsAsAWindow) {
  for (const char* window : {"MainWindow", "BookWindow", "BookshelfWindow"}) {
    SCOPED_TRACE(window);
    ui.LoadWindow(window);
    ui.SetText(window, "", G("窗口"));
    QAccessibleInterface* a = QAccessible::queryAccessibleInterface(W(window, ""));
    ASSERT_NE(a, nullptr);
    EXPECT_EQ(a->role(), QAccessible::Window);
    EXPECT_EQ(a->text(QAccessible::Name), U("窗口"));
  }
  // Its parts keep their own roles.
  EXPECT_EQ(QAccessible::queryAccessibleInterface(W(kMain, G("分组框3")))->role(),
            QAccessible::Grouping);
  EXPECT_EQ(QAccessible::queryAccessibleInterface(W(kMain, G("画板1")))->role(),
            QAccessible::Client);
}

// What the user typed, as the handlers get it: characters without a GBK form are told apart
// from a typed "?".
TEST_F(QtWindowLayerTest, TypedTextThatGbkCannotWriteIsTold) {
  ui.LoadWindow(kMain);
  const struct {
    const char* typed;
    bool fits;
  } cases[] = {{"三体 abc?", true}, {"三体😀", false}, {"한국", false}, {"", true}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.typed);
    W<QLineEdit>(kMain, G("编辑框1"))->setText(U(c.typed));
    EXPECT_EQ(ui.TextFitsGbk(kMain, G("编辑框1")), c.fits);
  }
  ui.SetText(kMain, G("编辑框1"), G("三体"));
  EXPECT_TRUE(ui.TextFitsGbk(kMain, G("编辑框1")));
}

TEST_F(QtWindowLayerTest, BrowserEngineStartsOnlyWhenTheBookWindowPreparesIt) {
  if (qt::BrowserModuleLoaded()) GTEST_SKIP() << "an earlier test in this process loaded it";
  for (const char* window : {"MainWindow", "BookshelfWindow", "StripeCanvasWindow", kBook}) {
    ui.LoadWindow(window);
    QCoreApplication::processEvents();
    EXPECT_FALSE(qt::BrowserModuleLoaded()) << window;
  }
  // Once the book window has drawn what it was given: beside the window, not in its way.
  ui.PrepareBrowser(kBook, G("超文本浏览框1"));
  EXPECT_TRUE(PumpUntil([] { return qt::BrowserModuleLoaded(); }));
  QWidget* box = ui.Widget(kBook, G("超文本浏览框1"));
  EXPECT_TRUE(PumpUntil([&] { return box->findChild<QWidget*>() != nullptr; }))
      << "the view is made once the module is in";
}

QByteArray Encoded(const char* format, QSize size) {
  QImage image(size, QImage::Format_RGB32);
  image.fill(QColor(10, 120, 200));
  QByteArray bytes;
  QBuffer buffer(&bytes);
  buffer.open(QIODevice::WriteOnly);
  image.save(&buffer, format);
  return bytes;
}

TEST_F(QtWindowLayerTest, PictureBoxesShowPictureBytesAndDropAnythingElse) {
  ui.LoadWindow(kBook);
  const std::string cover = G("书籍封面_");  // 105x130
  struct Case {
    const char* what;
    QByteArray bytes;
    QSize shown;  // 0x0: no picture
  };
  const Case cases[] = {
      {"BMP", Encoded("BMP", {90, 120}), {90, 120}},
      {"JPEG", Encoded("JPG", {100, 125}), {100, 125}},
      {"PNG", Encoded("PNG", {80, 110}), {80, 110}},
      {"GIF",
       QByteArray("GIF89a\x01\x00\x01\x00\x80\x00\x00\x00\x00\x00\xff\xff\xff\x21\xf9\x04"
                  "\x01\x00\x00\x00\x00\x2c\x00\x00\x00\x00\x01\x00\x01\x00\x00\x02\x02"
                  "\x44\x01\x00\x3b",
                  43),
       {1, 1}},
      {"a larger one is scaled into the box", Encoded("BMP", {210, 260}), {105, 130}},
      {"not a picture", QByteArray("<html>404</html>"), {0, 0}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ui.SetPicture(kBook, cover, std::string_view(c.bytes.constData(), c.bytes.size()));
    EXPECT_EQ(W<QLabel>(kBook, cover)->pixmap().size(), c.shown);
  }
}

// Workers fill lists without a trip to the window thread per call; the widget must still end
// up holding exactly the rows and cells the layer reports, through clears and rewrites.
TEST_F(QtWindowLayerTest, ListWidgetFollowsTheRowsWorkersWrite) {
  ui.LoadWindow(kMain);
  const std::string list = G("超级列表框1");
  auto* tree = W<QTreeWidget>(kMain, list);
  std::atomic<bool> done{false};
  std::atomic<bool> caughtUp{false};  // the widget shows the second fill
  ui.StartWorker([&] {
    auto fill = [&](int rows, const std::string& tag) {
      for (int r = 0; r < rows; ++r) {
        const int row = ui.AppendRow(kMain, list);
        for (int c = 0; c < 5; ++c)
          ui.SetCell(kMain, list, row, c, tag + std::to_string(r * 10 + c));
      }
    };
    fill(200, "a");
    ui.ClearRows(kMain, list);
    fill(120, G("书"));
    while (!caughtUp) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    for (int r = 0; r < 120; r += 7) ui.SetCell(kMain, list, r, 1, G("第") + std::to_string(r));
    ui.SetCell(kMain, list, 500, 0, "no such row");
    done = true;
  });
  const bool finished = PumpUntil([&] {
    if (tree->topLevelItemCount() == 120 &&
        qt::ToGbk(tree->topLevelItem(119)->text(0)) == G("书") + "1190")
      caughtUp = true;
    return done.load();
  });
  caughtUp = true;  // a worker left waiting goes on
  ASSERT_TRUE(finished);
  // The last batch arrives through the event loop.
  const auto shown = [&] {
    if (tree->topLevelItemCount() != ui.RowCount(kMain, list)) return false;
    for (int r = 0; r < tree->topLevelItemCount(); ++r) {
      for (int c = 0; c < 5; ++c) {
        if (qt::ToGbk(tree->topLevelItem(r)->text(c)) != ui.Cell(kMain, list, r, c)) return false;
      }
    }
    return true;
  };
  ASSERT_TRUE(PumpUntil(shown));
  ASSERT_EQ(tree->topLevelItemCount(), 120);
  ASSERT_EQ(ui.RowCount(kMain, list), 120);
  for (int r = 0; r < 120; ++r) {
    for (int c = 0; c < 5; ++c) {
      ASSERT_EQ(qt::ToGbk(tree->topLevelItem(r)->text(c)), ui.Cell(kMain, list, r, c))
          << r << "," << c;
    }
  }
  EXPECT_EQ(ui.Cell(kMain, list, 7, 1), G("第7"));
}

// The striped background measures rows before the list has any: item positions answer then.
TEST_F(QtWindowLayerTest, ListItemPositionsAnswerBeforeAndAfterRowsExist) {
  ui.LoadWindow(kMain);
  const std::string list = G("超级列表框1");
  auto y = [&](int item) {
    qt::ListPoint p{-1, -1};
    ui.SendMessage(kMain, list, qt::kLvmGetItemPosition, item, reinterpret_cast<std::intptr_t>(&p));
    return p.y;
  };
  const int emptyRow = y(1) - y(0);
  EXPECT_GT(emptyRow, 10);
  for (int i = 0; i < 3; ++i) ui.AppendRow(kMain, list);
  auto* tree = W<QTreeWidget>(kMain, list);
  EXPECT_EQ(emptyRow, tree->visualItemRect(tree->topLevelItem(1)).top() -
                          tree->visualItemRect(tree->topLevelItem(0)).top());
  EXPECT_EQ(ui.SendMessage(kMain, list, 0x9999, 0, 0), 0) << "an unknown message";
}

TEST_F(QtWindowLayerTest, LinkBoxRunsItsHandlerThenOpensItsLink) {
  std::vector<std::string> order;
  ui.SetOpenAddressHandler([&](const std::string& url) { order.push_back("open " + url); });
  ui.On(kMain, G("消息标签"), EventKind::LinkOpened,
        [&](const Event& e) { order.push_back("handler " + e.text); });
  ui.LoadWindow(kMain);
  const std::string link = std::string(kQtServiceBase) + "/?pagewisp";
  QTest::mouseClick(W(kMain, G("消息标签")), Qt::LeftButton);
  EXPECT_EQ(order, (std::vector<std::string>{"handler " + link, "open " + link}));
}

// Links come from the service host: only web addresses reach the desktop's opener.
TEST_F(QtWindowLayerTest, OnlyWebAddressesAreOpened) {
  std::vector<std::string> opened;
  ui.SetOpenAddressHandler([&](const std::string& url) { opened.push_back(url); });
  ui.LoadWindow(kMain);
  ui.SetLink(kMain, G("消息标签"), "file:///etc/passwd");
  QTest::mouseClick(W(kMain, G("消息标签")), Qt::LeftButton);
  ui.OpenAddress("javascript:alert(1)");
  ui.OpenAddress("HTTPS://example.org/a");
  EXPECT_EQ(opened, std::vector<std::string>{"HTTPS://example.org/a"});
}

// A click on a label inside a picture box is the label's alone, at its own coordinates.
TEST_F(QtWindowLayerTest, LeftButtonReleasedReachesOnlyTheControlClicked) {
  ui.LoadWindow(kMain);
  ui.SetVisible(kMain, G("加载中_"), true);
  std::vector<Event> seen;
  for (const char* c : {"加载中_", "透明标签1", "最近更新_"}) {
    ui.On(kMain, G(c), EventKind::LeftButtonReleased, [&](const Event& e) { seen.push_back(e); });
  }
  QTest::mouseClick(W(kMain, G("透明标签1")), Qt::LeftButton, {}, QPoint(5, 6));
  QTest::mouseClick(W(kMain, G("最近更新_")), Qt::LeftButton, {}, QPoint(20, 3));
  QTest::mouseClick(W(kMain, G("最近更新_")), Qt::RightButton, {}, QPoint(20, 3));
  ASSERT_EQ(seen.size(), 2u);
  EXPECT_EQ((std::tuple{seen[0].control, seen[0].x, seen[0].y}),
            (std::tuple{G("透明标签1"), 5, 6}));
  EXPECT_EQ((std::tuple{seen[1].control, seen[1].x, seen[1].y}),
            (std::tuple{G("最近更新_"), 20, 3}));
}

// A disabled window, or a disabled control, takes no input: no click on a label (the new-version
// message disables the main window while it is open), no double click or right button on a
// list, no Enter in an edit box that presses a default button.
TEST_F(QtWindowLayerTest, ADisabledWindowOrControlRaisesNoEvent) {
  ui.LoadWindow(kMain);
  ui.LoadWindow("BookshelfWindow");
  const std::string list = G("超级列表框1");
  ui.SetCell("BookshelfWindow", list, ui.AppendRow("BookshelfWindow", list), 1, "x");
  std::vector<std::string> seen;
  ui.On(kMain, G("最近更新_"), EventKind::LeftButtonReleased,
        [&](const Event& e) { seen.push_back(e.control); });
  for (EventKind k :
       {EventKind::DoubleClicked, EventKind::RightButtonPressed, EventKind::RightButtonReleased})
    ui.On("BookshelfWindow", list, k, [&](const Event& e) { seen.push_back(e.control); });
  ui.On(kMain, G("登陆_"), EventKind::Clicked, [&](const Event& e) { seen.push_back(e.control); });

  auto clickEverything = [&] {
    QTest::mouseClick(W(kMain, G("最近更新_")), Qt::LeftButton, {}, QPoint(20, 3));
    auto* tree = W<QTreeWidget>("BookshelfWindow", list);
    const QPoint row = tree->visualItemRect(tree->topLevelItem(0)).center();
    QTest::mouseDClick(tree->viewport(), Qt::LeftButton, {}, row);
    QTest::mousePress(tree->viewport(), Qt::RightButton, {}, row);
    QTest::mouseRelease(tree->viewport(), Qt::RightButton, {}, row);
    ui.Focus(kMain, G("密码_"));
    ui.SetDefaultButton(kMain, G("登陆_"), true);
    QTest::keyClick(W(kMain, G("密码_")), Qt::Key_Return);
  };
  ui.SetDisabled(kMain, "", true);
  ui.SetDisabled("BookshelfWindow", "", true);
  clickEverything();
  EXPECT_TRUE(seen.empty()) << seen.size() << " events from disabled windows";

  ui.SetDisabled(kMain, "", false);
  ui.SetDisabled("BookshelfWindow", "", false);
  ui.SetDisabled(kMain, G("最近更新_"), true);
  ui.SetDisabled("BookshelfWindow", list, true);
  ui.SetDisabled(kMain, G("登陆_"), true);
  clickEverything();
  EXPECT_TRUE(seen.empty()) << seen.size() << " events from disabled controls";

  ui.SetDisabled(kMain, G("最近更新_"), false);
  ui.SetDisabled("BookshelfWindow", list, false);
  ui.SetDisabled(kMain, G("登陆_"), false);
  clickEverything();
  EXPECT_EQ(seen.size(), 5u) << "enabled again, each takes its input";
}

TEST_F(QtWindowLayerTest, ListViewReportsDoubleClicksAndTheRightButton) {
  ui.LoadWindow("BookshelfWindow");
  const std::string list = G("超级列表框1");
  for (int i = 0; i < 3; ++i)
    ui.SetCell("BookshelfWindow", list, ui.AppendRow("BookshelfWindow", list), 1, "x");
  std::vector<std::pair<EventKind, int>> seen;  // kind, selection when it ran
  for (EventKind k :
       {EventKind::DoubleClicked, EventKind::RightButtonPressed, EventKind::RightButtonReleased}) {
    ui.On("BookshelfWindow", list, k, [&](const Event& e) {
      seen.emplace_back(e.kind, ui.Selection("BookshelfWindow", list));
    });
  }
  auto* tree = W<QTreeWidget>("BookshelfWindow", list);
  const QPoint row2 = tree->visualItemRect(tree->topLevelItem(2)).center();
  const QPoint row1 = tree->visualItemRect(tree->topLevelItem(1)).center();
  QTest::mouseDClick(tree->viewport(), Qt::LeftButton, {}, row2);
  QTest::mouseClick(tree->viewport(), Qt::LeftButton, {}, row2);  // the rest of a double click
  QTest::mousePress(tree->viewport(), Qt::RightButton, {}, row1);
  QTest::mouseRelease(tree->viewport(), Qt::RightButton, {}, row1);
  EXPECT_EQ(seen, (std::vector<std::pair<EventKind, int>>{{EventKind::DoubleClicked, 2},
                                                          {EventKind::RightButtonPressed, 1},
                                                          {EventKind::RightButtonReleased, 1}}))
      << "the row under the pointer is selected when the handler runs";
}

// A panel shown over others (the reader over the book information) covers them.
TEST_F(QtWindowLayerTest, AControlShownLiesAboveItsSiblings) {
  ui.LoadWindow(kBook);
  QWidget* top = ui.Widget(kBook, "");
  const QPoint inside(200, 100);  // inside both group boxes
  auto owner = [&] {
    QWidget* at = top->childAt(inside);
    while (at && at->parentWidget() != top) at = at->parentWidget();
    return at;
  };
  EXPECT_EQ(owner(), W(kBook, G("分组框3")));
  ui.SetVisible(kBook, G("分组框1"), true);
  EXPECT_EQ(owner(), W(kBook, G("分组框1")));
}

TEST_F(QtWindowLayerTest, ChineseTextRoundTripsThroughTheWidgets) {
  ui.LoadWindow(kMain);
  ui.SetText(kMain, G("分组框3"), G("玄幻魔法"));
  EXPECT_EQ(W<QGroupBox>(kMain, G("分组框3"))->title(), U("玄幻魔法"));
  ui.SetText(kMain, G("按钮1"), G("搜&索"));
  EXPECT_EQ(ui.Text(kMain, G("按钮1")), G("搜&索")) << "an ampersand is no mnemonic";
  ui.SetText(kMain, G("密码_"), "secret");
  EXPECT_EQ(W<QLineEdit>(kMain, G("密码_"))->displayText(), U("******"));
}

// What a screen reader reads: a label's text exactly (an empty one is not named after its
// group box), link boxes as links, a group box by its caption as the handlers set it.
TEST_F(QtWindowLayerTest, AssistiveTechnologyReadsCaptionsAsShown) {
  ui.LoadWindow(kMain);
  ui.SetText(kMain, G("分组框3"), G("最近更新"));
  struct Case {
    const char* control;
    QAccessible::Role role;
    const char* name;
  };
  const Case cases[] = {
      {"最近更新_", QAccessible::StaticText, "最近更新"},
      {"公告", QAccessible::Link, ""},
      {"消息标签", QAccessible::Link, "文字广告位联系Zorvik"},
      {"页码_", QAccessible::StaticText, ""},
      {"分组框3", QAccessible::Grouping, "最近更新"},
      {"超级列表框1", QAccessible::Tree, "超级列表框1"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.control);
    QAccessibleInterface* a = QAccessible::queryAccessibleInterface(W(kMain, G(c.control)));
    ASSERT_NE(a, nullptr);
    EXPECT_EQ(a->role(), c.role);
    EXPECT_EQ(a->text(QAccessible::Name), U(c.name));
    EXPECT_EQ(a->text(QAccessible::Description), U(c.control));
  }
}

// The period rules on the real timer, read from its remaining time rather than from ticks.
TEST_F(QtWindowLayerTest, TimerPeriodRestartsOnlyForADifferentValue) {
  ui.LoadWindow(kMain);
  const std::string name = G("消息等待时钟");
  QTimer* timer = reinterpret_cast<QTimer*>(ui.Handle(kMain, name));
  ASSERT_NE(timer, nullptr);
  struct Case {
    const char* what;
    int again;  // the period set once 300 ms of an interval of 1000 have passed
    bool restarts;
  };
  const Case cases[] = {
      {"the same period changes nothing", 1000, false},
      {"a different period restarts the interval", 2000, true},
      {"zero stops it", 0, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ui.SetTimerPeriod(kMain, name, 0);
    ui.SetTimerPeriod(kMain, name, 1000);
    QTest::qWait(300);
    const int before = timer->remainingTime();  // under 1000 now, however late the wait ended
    ui.SetTimerPeriod(kMain, name, c.again);
    EXPECT_EQ(ui.TimerPeriod(kMain, name), c.again);
    const int after = timer->remainingTime();
    if (c.again == 0) {
      EXPECT_EQ(after, -1);
    } else if (c.restarts) {
      EXPECT_GT(after, before);
      EXPECT_EQ(timer->interval(), c.again);
    } else {
      EXPECT_LE(after, before);
    }
  }
}

// The chapter page: a local file shown in the browser box raises DocumentComplete with its
// address; arrow keys released inside the page reach the handler as virtual-key codes; the
// right button reaches the handler and no menu of the engine's own appears.
TEST_F(QtWindowLayerTest, BrowserBoxReportsTheLoadedPageAndItsKeys) {
  QTemporaryDir dir;
  const QString file = dir.filePath(QStringLiteral("1001.html"));
  QFile page(file);
  ASSERT_TRUE(page.open(QIODevice::WriteOnly));
  page.write("<html><body><p>chapter</p><a href='http://x.test/'>link</a></body></html>");
  page.close();

  ui.LoadWindow(kBook);
  ui.SetVisible(kBook, G("分组框1"), true);
  const std::string box = G("超文本浏览框1");
  std::vector<Event> seen;
  for (EventKind k :
       {EventKind::DocumentComplete, EventKind::KeyReleased, EventKind::RightButtonPressed}) {
    ui.On(kBook, box, k, [&](const Event& e) { seen.push_back(e); });
  }
  ui.Navigate(kBook, box, file.toStdString());
  ASSERT_TRUE(PumpUntil([&] { return !seen.empty(); })) << "no DocumentComplete";
  const std::string address = "file://" + file.toStdString();
  EXPECT_EQ(seen[0].kind, EventKind::DocumentComplete);
  EXPECT_EQ(seen[0].text, address);
  EXPECT_EQ(ui.BrowserAddress(kBook, box), address);

  QWidget* view = W(kBook, box)->focusProxy();
  ASSERT_NE(view, nullptr) << "no engine view in the box";
  EXPECT_TRUE(view->inherits("QWebEngineView"));
  QWidget* proxy = view->focusProxy();
  ASSERT_NE(proxy, nullptr) << "the page has no input widget";
  seen.clear();
  for (Qt::Key key : {Qt::Key_Right, Qt::Key_Left, Qt::Key_Return}) QTest::keyClick(proxy, key);
  QTest::mouseClick(proxy, Qt::RightButton, {}, QPoint(30, 40));
  ASSERT_TRUE(PumpUntil([&] { return seen.size() >= 4; }));
  std::vector<std::pair<EventKind, int>> got;
  for (const Event& e : seen)
    got.emplace_back(e.kind, e.kind == EventKind::KeyReleased ? e.key : e.x);
  EXPECT_EQ(got, (std::vector<std::pair<EventKind, int>>{{EventKind::KeyReleased, 0x27},
                                                         {EventKind::KeyReleased, 0x25},
                                                         {EventKind::KeyReleased, 0x0D},
                                                         {EventKind::RightButtonPressed, 30}}));
  EXPECT_EQ(QApplication::activePopupWidget(), nullptr) << "no context menu of the engine's own";
}

}  // namespace
}  // namespace zorvik::ui::testing
