// The yardstick: a bare Qt Widgets window of the main window's size, started the same way
// (same application set-up), ending once it is shown; built a second time with one label of
// Chinese text.

#include <QLabel>

#include "ShownThenExit.h"
#include "ui/qt/QtApplication.h"

int main(int argc, char** argv) {
  auto app = zorvik::ui::qt::MakeApplication(argc, argv);
  QWidget window;
  window.setGeometry(50, 50, 874, 622);
  window.setFixedSize(874, 622);
#ifdef ZORVIK_BARE_WITH_TEXT
  // One line of Chinese text: the font set-up any window with text pays.
  QLabel label(QString::fromUtf8("最近更新"), &window);
#endif
  window.show();
  zorvik::bench::ExitOnceShown(&window);
  return app->exec();
}
