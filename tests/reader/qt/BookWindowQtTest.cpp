// The book window on the real widgets (offscreen, and under an X server) against the demo site:
// the chapter shows in the engine, the keys of the page move between chapters once per release,
// a right click anywhere in the page raises the window's own menu, never the engine's, and
// under X the window stays one native window as the engine's view comes into it.
#include <QApplication>
#include <QEventLoop>
#include <QGuiApplication>
#include <QLabel>
#include <QMenu>
#include <QTest>
#include <QTimer>
#include <QTreeWidget>
#include <QWebEngineScript>
#include <QWebEngineScriptCollection>
#include <QWebEngineView>
#include <QWheelEvent>

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <set>
#include <string>
#include <vector>

#include "../TempFolder.h"
#include "Catalogue.h"
#include "DemoSite.h"
#include "QtDriver.h"
#include "net/Fetch.h"
#include "reader/BookWindowHandlers.h"
#include "reader/BookWindowNames.h"
#include "text/Gbk.h"
#include "ui/qt/GbkText.h"

namespace zorvik::reader {
namespace {

using namespace names;
using ui::testing::Spin;

class BookWindowQtTest : public ::testing::Test {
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
    ::setenv("XDG_DATA_HOME", data_.Path().c_str(), 1);
    ASSERT_TRUE(site_.Start()) << site_.Error();
    settings_ = core::Settings::Defaults();
    settings_.siteBase = site_.SiteBase();
    settings_.serviceBase = site_.ServiceBase();
    ctx_ = std::make_unique<core::Context>(core::Context{driver_.Layer(), settings_, state_});
    Install(*ctx_);
    qApp->installEventFilter(&menuWatch_);
  }
  void TearDown() override { qApp->removeEventFilter(&menuWatch_); }

  const demo::Book& Book(int index) { return site_.Books().Books()[index]; }
  void Open(const demo::Book& b) {
    state_.currentBook = {b.title, "", b.author, std::to_string(b.id)};
    ui().LoadWindow(kBookWindow);
    driver_.WaitForWorkers();
  }
  ui::qt::QtWindowLayer& ui() { return driver_.Qt(); }
  template <class W = QWidget>
  W* Widget(const std::string& control) {
    return qobject_cast<W*>(ui().Widget(kBookWindow, control));
  }
  QWebEngineView* View() { return Widget(Browser())->findChild<QWebEngineView*>(); }
  std::string Address() { return ui().BrowserAddress(kBookWindow, Browser()); }
  std::string FileAddress(const demo::Book& b, int n) {
    return "file://" + data_ / "zorvik/" + std::to_string(demo::Catalogue::ChapterId(b, n)) +
           ".shtml";
  }
  // Shown: the engine has the chapter's page, whose title starts with the chapter's.
  bool Shown(const demo::Book& b, int n) {
    const QString title = ui::qt::FromGbk(site_.Books().ChapterTitle(b, n));
    return Spin([&] {
      return Address() == FileAddress(b, n) && View() && !View()->page()->isLoading() &&
             View()->title().startsWith(title);
    });
  }
  void DoubleClickRow(int row) {
    auto* list = Widget<QTreeWidget>(ChapterList());
    QTreeWidgetItem* item = list->topLevelItem(row);
    ASSERT_NE(item, nullptr);
    list->scrollToItem(item);
    const QPoint at = list->visualItemRect(item).center();
    QTest::mouseDClick(list->viewport(), Qt::LeftButton, {}, at);
  }
  QWidget* PageInput() { return View() ? View()->focusProxy() : nullptr; }

  static test::TempFolder* cookies_;
  test::TempFolder data_;
  demo::DemoSite site_;
  ui::testing::QtDriver driver_;
  core::Settings settings_;
  core::ProgramState state_;
  std::unique_ptr<core::Context> ctx_;
  // Every pop-up menu that shows, by its title.
  struct MenuWatch : QObject {
    std::set<std::string> titles;
    bool eventFilter(QObject* o, QEvent* e) override {
      if (e->type() == QEvent::Show)
        if (auto* m = qobject_cast<QMenu*>(o)) titles.insert(m->title().toStdString());
      return false;
    }
  } menuWatch_;
  std::set<std::string>& menus_ = menuWatch_.titles;
};
test::TempFolder* BookWindowQtTest::cookies_ = nullptr;

TEST_F(BookWindowQtTest, TheChapterShowsInTheEngineAndTheKeysMoveOnce) {
  const demo::Book& b = Book(7);
  Open(b);
  EXPECT_EQ(Widget<QLabel>(Cover())->pixmap().size(), QSize(105, 130));
  EXPECT_EQ(Widget<QLabel>(PanelSwitch())->pixmap().size(), QSize(16, 13));
  DoubleClickRow(1);
  ASSERT_TRUE(Shown(b, 2));
  EXPECT_TRUE(Widget(ReaderGroup())->isVisible());
  EXPECT_EQ(ui::qt::ToGbk(Widget(ReaderGroup())->property("title").toString()),
            site_.Books().ChapterTitle(b, 2));
  QString text;
  View()->page()->toPlainText([&](const QString& t) { text = t; });
  ASSERT_TRUE(Spin([&] { return !text.isEmpty(); }));
  for (const std::string& p : site_.Books().ChapterParagraphs(b, 2))
    EXPECT_TRUE(text.contains(ui::qt::FromGbk(p).replace(QStringLiteral("&nbsp;"), "").trimmed()));

  // Held down, the key repeats; the page moves on the one real release.
  QWidget* input = PageInput();
  ASSERT_NE(input, nullptr);
  for (int i = 0; i < 5; ++i) {
    QKeyEvent press(QEvent::KeyPress, Qt::Key_Right, Qt::NoModifier, {}, i > 0);
    QApplication::sendEvent(input, &press);
    QKeyEvent repeat(QEvent::KeyRelease, Qt::Key_Right, Qt::NoModifier, {}, true);
    QApplication::sendEvent(input, &repeat);
  }
  QTest::keyRelease(input, Qt::Key_Right);
  ASSERT_TRUE(Shown(b, 3));
  QTest::qWait(300);
  EXPECT_EQ(Address(), FileAddress(b, 3)) << "one chapter on, not six";
  QTest::keyClick(PageInput(), Qt::Key_Left);
  ASSERT_TRUE(Shown(b, 2));
  // Enter that closed a message box over the page lets go of its key in the page: nothing.
  QTest::keyRelease(PageInput(), Qt::Key_Return);
  QTest::qWait(100);
  EXPECT_TRUE(Widget(ReaderGroup())->isVisible());
  QTest::keyClick(PageInput(), Qt::Key_Return);
  EXPECT_TRUE(Spin([&] { return !Widget(ReaderGroup())->isVisible(); }));
  EXPECT_TRUE(Widget(InfoGroup())->isVisible());
}

TEST_F(BookWindowQtTest, ARightClickInThePageRaisesTheWindowsMenu) {
  const demo::Book& b = Book(7);
  Open(b);
  DoubleClickRow(0);
  ASSERT_TRUE(Shown(b, 1));
  // Anywhere in the page: on the text and near the corner.
  for (const QPoint at :
       {QPoint(30, 40), QPoint(PageInput()->width() - 5, PageInput()->height() - 5)}) {
    driver_.ChooseNextMenuItem(kNextItem);
    const std::string before = Address();
    QTest::mouseClick(PageInput(), Qt::RightButton, {}, at);
    ASSERT_TRUE(Spin([&] { return Address() != before; })) << "the menu's next chapter";
  }
  ASSERT_TRUE(Shown(b, 3));
  EXPECT_EQ(menus_, std::set<std::string>{ui::qt::FromGbk(PageMenu()).toStdString()});
  EXPECT_EQ(QApplication::activePopupWidget(), nullptr);
  // The chapter list's own right click shows no menu.
  QTest::mouseClick(Widget<QTreeWidget>(ChapterList())->viewport(), Qt::RightButton, {}, {20, 20});
  QTest::qWait(100);
  EXPECT_EQ(menus_.size(), 1u);
}

// A data folder whose name holds letters that GBK lacks ("søren", Hangul): the page file is
// written there and the engine shows it from that path.
TEST_F(BookWindowQtTest, AChapterShowsFromAFolderNamedOutsideGbk) {
  const std::string home = data_ / "s\xC3\xB8ren \xED\x95\x9C\xEA\xB8\x80";
  std::filesystem::create_directories(home);
  ::setenv("XDG_DATA_HOME", home.c_str(), 1);
  const demo::Book& b = Book(7);
  Open(b);
  DoubleClickRow(0);
  const QString file = QString::fromStdString(
      home + "/zorvik/" + std::to_string(demo::Catalogue::ChapterId(b, 1)) + ".shtml");
  const QString title = ui::qt::FromGbk(site_.Books().ChapterTitle(b, 1));
  EXPECT_TRUE(Spin([&] {
    return View() && !View()->page()->isLoading() && View()->url().toLocalFile() == file &&
           View()->title().startsWith(title);
  })) << (View() ? View()->url().toString().toStdString() : "no view");
}

// The page's answer to a script, once the engine has given it.
QVariant Evaluate(QWebEngineView* view, const QString& script) {
  QVariant result;
  bool done = false;
  view->page()->runJavaScript(script, QWebEngineScript::ApplicationWorld, [&](const QVariant& v) {
    result = v;
    done = true;
  });
  EXPECT_TRUE(Spin([&] { return done; }));
  return result;
}

// The look, the notice and the place in the page, in the engine: the night look darkens the
// page and the text's size is the view's zoom, both for the next page too; a notice stands at
// the top of the page shown after it is set; the page scrolls where it is put and reports
// where the user scrolls it; Ctrl + and Ctrl with the wheel ask for another size.
TEST_F(BookWindowQtTest, TheLookNoticeAndPlaceReachThePage) {
  const demo::Book& b = Book(7);
  Open(b);
  std::vector<int> scrolls, zooms;
  ui().On(kBookWindow, Browser(), ui::EventKind::ScrollChanged,
          [&](const ui::Event& e) { scrolls.push_back(e.index); });
  ui().On(kBookWindow, Browser(), ui::EventKind::ZoomRequested,
          [&](const ui::Event& e) { zooms.push_back(e.index); });
  ui().SetBrowserLook(kBookWindow, Browser(), 150, true);
  DoubleClickRow(0);
  ASSERT_TRUE(Shown(b, 1));
  EXPECT_DOUBLE_EQ(View()->zoomFactor(), 1.5);
  const QString background = QStringLiteral("getComputedStyle(document.body).backgroundColor");
  EXPECT_EQ(Evaluate(View(), background).toString(), QStringLiteral("rgb(28, 28, 30)"));

  // The notice on the page shown after it is set, and gone from the one after it is cleared.
  const QString notice = QStringLiteral(
      "(function(){var n=document.getElementById('zorvik-notice');return n?n.textContent:'';})()");
  const std::string page = View()->url().toLocalFile().toStdString();
  ui().SetBrowserNotice(kBookWindow, Browser(), OfflineNotice());
  ui().Navigate(kBookWindow, Browser(), page);
  ASSERT_TRUE(Spin([&] { return Evaluate(View(), notice).toString() != ""; }));
  EXPECT_EQ(Evaluate(View(), notice).toString(), ui::qt::FromGbk(OfflineNotice()));
  ui().SetBrowserNotice(kBookWindow, Browser(), "");

  // The day look for the page shown, and for the next.
  ui().SetBrowserLook(kBookWindow, Browser(), 100, false);
  ASSERT_TRUE(Spin([&] { return Evaluate(View(), background).toString() != "rgb(28, 28, 30)"; }));
  DoubleClickRow(1);
  ASSERT_TRUE(Shown(b, 2));
  EXPECT_EQ(Evaluate(View(), notice).toString(), "");
  EXPECT_NE(Evaluate(View(), background).toString(), "rgb(28, 28, 30)");
  EXPECT_DOUBLE_EQ(View()->zoomFactor(), 1.0);

  ui().ScrollBrowser(kBookWindow, Browser(), 10000);
  ASSERT_TRUE(Spin([&] { return !scrolls.empty() && scrolls.back() == 10000; }));
  EXPECT_GT(Evaluate(View(), QStringLiteral("window.scrollY")).toInt(), 0);
  ui().ScrollBrowser(kBookWindow, Browser(), 0);
  ASSERT_TRUE(Spin([&] { return scrolls.back() == 0; })) << ::testing::PrintToString(scrolls);

  QTest::keyClick(PageInput(), Qt::Key_Plus, Qt::ControlModifier);
  QTest::keyClick(PageInput(), Qt::Key_Minus, Qt::ControlModifier);
  QTest::keyClick(PageInput(), Qt::Key_0, Qt::ControlModifier);
  const QPoint middle = PageInput()->rect().center();
  QWheelEvent wheel(middle, PageInput()->mapToGlobal(middle), {}, {0, 120}, Qt::NoButton,
                    Qt::ControlModifier, Qt::NoScrollPhase, false);
  QApplication::sendEvent(PageInput(), &wheel);
  EXPECT_EQ(zooms, (std::vector<int>{1, -1, 0, 1}));
  EXPECT_DOUBLE_EQ(View()->zoomFactor(), 1.0) << "the engine leaves the size to the reader";
}

// The warnings Qt and the engine report while it lives, kept in order.
class WarningWatch {
 public:
  WarningWatch() {
    seen_ = &texts_;
    next_ = qInstallMessageHandler(Handle);
  }
  ~WarningWatch() {
    qInstallMessageHandler(next_);
    seen_ = nullptr;
  }
  const std::vector<std::string>& Texts() const { return texts_; }

 private:
  static void Handle(QtMsgType type, const QMessageLogContext& context, const QString& text) {
    if (seen_ && type != QtDebugMsg && type != QtInfoMsg) seen_->push_back(text.toStdString());
    if (next_) next_(type, context, text);
  }
  static inline std::vector<std::string>* seen_ = nullptr;
  static inline QtMessageHandler next_ = nullptr;
  std::vector<std::string> texts_;
};

// Counts the changes of a widget's native window.
struct WindowIdWatch : QObject {
  int changes = 0;
  bool eventFilter(QObject*, QEvent* e) override {
    if (e->type() == QEvent::WinIdChange) ++changes;
    return false;
  }
};

// A window made again is unmapped and mapped under a new id: a flicker, and under a window
// manager it may move. Only an X server shows it; offscreen there is no native window.
TEST_F(BookWindowQtTest, UnderXTheWindowStaysOneNativeWindowThroughItsFirstChapter) {
  if (QGuiApplication::platformName() != QLatin1String("xcb"))
    GTEST_SKIP() << "needs an X server: run it through tests/x11/with-xvfb";
  WarningWatch warnings;
  const demo::Book& b = Book(7);
  Open(b);
  QWidget* window = Widget(ReaderGroup())->window();
  ASSERT_TRUE(window->isVisible());
  const WId id = window->winId();
  WindowIdWatch watch;
  window->installEventFilter(&watch);
  DoubleClickRow(0);
  ASSERT_TRUE(Shown(b, 1));
  QTest::keyClick(PageInput(), Qt::Key_Right);
  ASSERT_TRUE(Shown(b, 2));
  window->removeEventFilter(&watch);
  EXPECT_EQ(window->winId(), id);
  EXPECT_EQ(watch.changes, 0);
  EXPECT_EQ(warnings.Texts(), std::vector<std::string>{});
}

}  // namespace
}  // namespace zorvik::reader
