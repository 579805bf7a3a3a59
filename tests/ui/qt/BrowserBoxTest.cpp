// The browser box on the real engine (offscreen): the program's local page shows, its scripts
// cannot read other local files, nothing but the program takes the box to a local file, and a
// web link the user follows opens in the default browser instead of the box.

#include <QApplication>
#include <QDir>
#include <QEventLoop>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QWebEngineView>

#include <gtest/gtest.h>

#include <chrono>

#include "QtDriver.h"
#include "text/Gbk.h"
#include "ui/LayerTestNames.h"
#include "ui/qt/BrowserModule.h"

namespace zorvik::ui::testing {
namespace {

// The QFile closes when it leaves scope, so the bytes are on disk before a caller navigates to the
// file; if the open fails, ASSERT_TRUE fails the test and returns from this helper before writing.
void Write(const QString& path, const QByteArray& bytes) {
  QFile f(path);
  ASSERT_TRUE(f.open(QIODevice::WriteOnly));
  f.write(bytes);
}

// Each test gets a fresh QtDriver and two temporary folders: cache_ holds the pages the box is
// shown, outside_ holds files that no page may reach. Both folders are removed when the fixture is
// destroyed.
class BrowserBoxTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ui.LoadWindow(kBook);
    ui.SetVisible(kBook, text::Gbk("分组框1"), true);
    // opened_ collects every address the layer hands to the open-address handler, so a test can
    // check what went to the default browser and what did not.
    ui.SetOpenAddressHandler([this](const std::string& url) { opened_.push_back(url); });
    // loads_ counts the box's DocumentComplete events; Show compares it with its value from before
    // the call, so only a load that completes after navigating counts.
    ui.On(kBook, box_, EventKind::DocumentComplete, [this](const Event&) { ++loads_; });
    // A secret beside the cache folder, and the page's folder.
    Write(outside_.filePath("secret.txt"), "TOP-SECRET");
    Write(outside_.filePath("other.html"), "<html><title>other</title></html>");
  }
  // findChild gives nullptr while the box has no engine view yet, which the first test relies on.
  QWebEngineView* View() { return ui.Widget(kBook, box_)->findChild<QWebEngineView*>(); }
  // Shows a page of the cache folder the way the reader does, and waits for it.
  void Show(const QString& name, const QByteArray& html) {
    Write(cache_.filePath(name), html);
    // The count is read before navigating, so a DocumentComplete from an earlier page cannot
    // satisfy the wait.
    const int before = loads_;
    ui.Navigate(kBook, box_, cache_.filePath(name).toStdString());
    ASSERT_TRUE(Spin([&] { return loads_ > before; })) << "the page did not load";
  }
  std::string Address() { return ui.BrowserAddress(kBook, box_); }
  QString Secret() { return QUrl::fromLocalFile(outside_.filePath("secret.txt")).toString(); }

  QtDriver driver_;
  // Bound after driver_ is built, because members are initialised in declaration order.
  qt::QtWindowLayer& ui = driver_.Qt();
  const std::string box_ = text::Gbk("超文本浏览框1");
  QTemporaryDir cache_, outside_;
  std::vector<std::string> opened_;
  int loads_ = 0;
};

TEST_F(BrowserBoxTest, TheEngineComesWithTheFirstPage) {
  EXPECT_EQ(View(), nullptr) << "no engine view before a page is shown";
  EXPECT_EQ(Address(), "");
  Show("1.shtml", "<html><title>one</title><body>one</body></html>");
  ASSERT_NE(View(), nullptr);
  EXPECT_EQ(View()->geometry(), QRect(QPoint(), ui.Widget(kBook, box_)->size()));
  EXPECT_EQ(Address(), "file://" + cache_.filePath("1.shtml").toStdString());
  ui.Move(kBook, box_, std::nullopt, std::nullopt, 300, 200);
  EXPECT_EQ(View()->size(), QSize(300, 200)) << "the view fills the box as it changes";
}

TEST_F(BrowserBoxTest, APageScriptReadsNoOtherLocalFile) {
  // The synchronous XHR runs at once, while the iframe read and the fetch wait 300 ms. The title
  // is set only when the fetch settles, so "fetch:" in the title means all three results are in.
  const QByteArray page =
      "<html><body><iframe id='f' src='" + Secret().toUtf8() +
      "'></iframe><script>\n"
      "var out = [];\n"
      "try { var x = new XMLHttpRequest(); x.open('GET', '" +
      Secret().toUtf8() +
      "', false); x.send(); out.push('xhr:' + x.responseText); }"
      " catch (e) { out.push('xhr:refused'); }\n"
      "setTimeout(function () {\n"
      "  try { out.push('frame:' + document.getElementById('f').contentDocument.body.innerText); }"
      "  catch (e) { out.push('frame:refused'); }\n"
      "  fetch('" +
      Secret().toUtf8() +
      "').then(function (r) { return r.text(); })\n"
      "    .then(function (t) { out.push('fetch:' + t); document.title = out.join(' '); },\n"
      "          function () { out.push('fetch:refused'); document.title = out.join(' '); });\n"
      "}, 300);\n"
      "</script></body></html>";
  Show("1.shtml", page);
  ASSERT_TRUE(Spin([&] { return View()->title().contains("fetch:"); }));
  EXPECT_FALSE(View()->title().contains("TOP-SECRET")) << View()->title().toStdString();
  EXPECT_TRUE(View()->title().contains("fetch:refused")) << View()->title().toStdString();
}

TEST_F(BrowserBoxTest, NoPageTakesTheBoxToALocalFile) {
  const QString other = QUrl::fromLocalFile(outside_.filePath("other.html")).toString();
  Write(cache_.filePath("2.shtml"), "<html><title>two</title></html>");
  // Every case tries to leave 1.shtml from the page itself. Even 2.shtml in the same folder, which
  // a user's click may reach, must be refused here.
  const struct {
    const char* what;
    QByteArray body;
  } cases[] = {
      {"script", "<script>location.href = '" + other.toUtf8() + "';</script>"},
      {"refresh", "<meta http-equiv='refresh' content='0; url=" + other.toUtf8() + "'>"},
      {"script to a page of the same folder", "<script>location.href = '2.shtml';</script>"},
      {"script to a web page", "<script>location.href = 'http://127.0.0.1:9/';</script>"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    Show("1.shtml", "<html><head>" + c.body + "</head><body>page</body></html>");
    // Gives the script or zero-second refresh time to act before the address is checked.
    QTest::qWait(400);
    EXPECT_EQ(Address(), "file://" + cache_.filePath("1.shtml").toStdString());
  }
  // Checked over all cases together: a script heading for a web address opens nothing either.
  EXPECT_TRUE(opened_.empty()) << "a page's own navigation opens nothing";
}

TEST_F(BrowserBoxTest, ALinkTheUserFollowsLeavesTheBoxForTheDefaultBrowser) {
  Write(cache_.filePath("2.shtml"), "<html><title>two</title><body>two</body></html>");
  // With no margin and a full-width block 400 px tall, the point (40, 40) always lands on the
  // link.
  const auto page = [](const QByteArray& href) {
    return "<html><body style='margin:0'><a href='" + href +
           "' style='display:block;width:100%;height:400px'>link</a></body></html>";
  };
  const QString file = QUrl::fromLocalFile(outside_.filePath("other.html")).toString();
  const struct {
    QByteArray href;
    std::vector<std::string> opened;
    std::string address;  // after the click
  } cases[] = {
      {"http://127.0.0.1:9/next?a=1", {"http://127.0.0.1:9/next?a=1"}, "1.shtml"},
      {file.toUtf8(), {}, "1.shtml"},
      {"javascript:alert(1)", {}, "1.shtml"},
      {"2.shtml", {}, "2.shtml"},  // a page of the same folder stays in the box
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.href.toStdString());
    // opened_ accumulates across cases, so each case starts it empty.
    opened_.clear();
    Show("1.shtml", page(c.href));
    // The click is sent to the view's focus proxy rather than to the view itself.
    QWidget* input = View()->focusProxy();
    ASSERT_NE(input, nullptr);
    QTest::mouseClick(input, Qt::LeftButton, {}, QPoint(40, 40));
    QTest::qWait(400);
    // Waits up to 3000 ms for the expected address. The result is not asserted, so a wrong address
    // is reported by the EXPECT_EQ below. For cases that stay on 1.shtml, the wait ends at once.
    Spin([&] { return Address().ends_with(c.address); }, 3000);
    EXPECT_EQ(opened_, c.opened);
    EXPECT_EQ(Address(),
              "file://" + cache_.filePath(QString::fromStdString(c.address)).toStdString());
  }
}

}  // namespace
}  // namespace zorvik::ui::testing
