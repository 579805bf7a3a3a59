#include "QtDriver.h"

#include <gtest/gtest.h>
#include <QAbstractButton>
#include <QApplication>
#include <QEventLoop>
#include <QLineEdit>
#include <QMenu>
#include <QMessageBox>
#include <QTest>
#include <QTreeWidget>

#include <chrono>
#include <thread>

#include "ui/qt/BrowserModule.h"
#include "ui/qt/GbkText.h"
#include "ui/qt/QtApplication.h"

namespace zorvik::ui::testing {
namespace {

int StyleOf(QMessageBox::Icon icon) {
  switch (icon) {
    case QMessageBox::Warning:
      return kMbWarning;
    case QMessageBox::Information:
      return kMbInformation;
    case QMessageBox::Critical:
      return 16;
    case QMessageBox::Question:
      return 32;
    default:
      return kMbOk;
  }
}

constexpr char kAnsweredProperty[] = "zorvikAnsweredByDriver";

QMessageBox::StandardButton ButtonOf(int answer) {
  switch (answer) {
    case 2:
      return QMessageBox::Cancel;
    case 6:
      return QMessageBox::Yes;
    case 7:
      return QMessageBox::No;
    default:
      return QMessageBox::Ok;
  }
}

}  // namespace

namespace {

// The test process's one application, made on first use and ended after the last test, once
// every thread that the tests started has ended: the browser module's load among them, which
// must not run on while Qt goes.
class QtApplicationEnvironment final : public ::testing::Environment {
 public:
  QApplication& Application() {
    if (!app_) {
      static int argc = 1;
      static char name[] = "zorvik-qt-test";
      static char* argv[] = {name, nullptr};
      app_ = qt::MakeApplication(argc, argv);
    }
    return *app_;
  }
  void TearDown() override {
    if (!app_) return;
    qt::WaitForBrowserModule();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    app_.reset();
  }

 private:
  std::unique_ptr<QApplication> app_;
};

QtApplicationEnvironment* const environment = static_cast<QtApplicationEnvironment*>(
    ::testing::AddGlobalTestEnvironment(new QtApplicationEnvironment));

}  // namespace

void EnsureQtApplication() { environment->Application(); }

bool Spin(const std::function<bool()>& done, int ms) {
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
  while (!done()) {
    if (std::chrono::steady_clock::now() > deadline) return false;
    QEventLoop loop;
    QTimer::singleShot(2, &loop, &QEventLoop::quit);
    loop.exec();
  }
  return true;
}

QtDriver::QtDriver() {
  EnsureQtApplication();
  layer_ = std::make_unique<qt::QtWindowLayer>(kQtServiceBase);
  QObject::connect(&poll_, &QTimer::timeout, [this] { AnswerWhatIsShown(); });
  poll_.start(2);
}

QtDriver::~QtDriver() {
  poll_.stop();
  // The layer ends what is left of the workers (a worker waiting for a box that was never
  // answered among them) and waits for the browser module.
  layer_.reset();
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

void QtDriver::Click(std::string_view window, std::string_view button) {
  if (QWidget* w = layer_->Widget(window, button)) QTest::mouseClick(w, Qt::LeftButton);
}

void QtDriver::PressEnter(std::string_view window, std::string_view edit) {
  if (QWidget* w = layer_->Widget(window, edit)) QTest::keyClick(w, Qt::Key_Return);
}

void QtDriver::TypeText(std::string_view window, std::string_view edit, std::string_view utf8) {
  auto* box = qobject_cast<QLineEdit*>(layer_->Widget(window, edit));
  if (!box) return;
  // Key clicks carry only ASCII keys; the box takes the text as an input method gives it.
  box->clear();
  box->insert(QString::fromUtf8(utf8.data(), static_cast<qsizetype>(utf8.size())));
}

Point QtDriver::PointInRow(std::string_view window, std::string_view list, int row) {
  auto* tree = qobject_cast<QTreeWidget*>(layer_->Widget(window, list));
  QTreeWidgetItem* item = tree ? tree->topLevelItem(row) : nullptr;
  if (!item) return {-1, -1};
  const QPoint centre = tree->viewport()->mapTo(tree, tree->visualItemRect(item).center());
  return {centre.x(), centre.y()};
}

void QtDriver::PostClick(std::string_view window, std::string_view button) {
  QMetaObject::invokeMethod(
      &poll_, [this, w = std::string(window), b = std::string(button)] { Click(w, b); },
      Qt::QueuedConnection);
}

void QtDriver::AdvanceTime(int ms) { QTest::qWait(ms); }

void QtDriver::HandlePendingEvents() { QCoreApplication::processEvents(); }

void QtDriver::WaitForWorkers() {
  // Workers and jobs end; their apply steps and writes arrive through the event loop. A
  // worker that never ends is a fault of the test or of the program: it is said, not waited
  // for to the end of the test run.
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
  while (layer_ && layer_->RunningWorkers() > 0) {
    if (std::chrono::steady_clock::now() > deadline) {
      ADD_FAILURE() << "workers still running after 60 s";
      return;
    }
    QCoreApplication::processEvents();
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  QCoreApplication::processEvents();
}

void QtDriver::AnswerWhatIsShown() {
  if (auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget())) {
    Answer(*menu);
    return;
  }
  for (QWidget* w : QApplication::topLevelWidgets()) {
    auto* box = qobject_cast<QMessageBox*>(w);
    if (box && box->isVisible() && !box->property(kAnsweredProperty).toBool()) {
      Answer(*box);
      return;  // answering may have changed the list of windows
    }
  }
}

void QtDriver::Answer(QMessageBox& box) {
  // Marked on the box itself: a new box may take the address of one answered and gone.
  box.setProperty(kAnsweredProperty, true);
  ShownMessageBox shown{qt::ToGbk(box.text()), StyleOf(box.icon()), qt::ToGbk(box.windowTitle())};
  shown_.push_back(shown);
  const QAccessibleInterface* a = QAccessible::queryAccessibleInterface(&box);
  seen_.push_back({shown, box.windowModality(), a ? a->role() : QAccessible::NoRole});
  int answer = 1;
  if (!answers_.empty()) {
    answer = answers_.front();
    answers_.pop_front();
  }
  if (QAbstractButton* b = box.button(ButtonOf(answer))) b->click();
}

void QtDriver::Answer(QMenu& menu) {
  int index = -1;
  if (!menuChoices_.empty()) {
    index = menuChoices_.front();
    menuChoices_.pop_front();
  }
  const QList<QAction*> actions = menu.actions();
  if (index < 0 || index >= actions.size()) {
    menu.close();
    return;
  }
  menu.setActiveAction(actions[index]);
  QTest::keyClick(&menu, Qt::Key_Return);
}

}  // namespace zorvik::ui::testing
