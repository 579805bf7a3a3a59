#include "ui/qt/QtApplication.h"

#include <QDir>
#include <QFont>
#include <QIcon>
#include <QStyleFactory>

#include "ui/qt/SkinStyle.h"

// The window icon's pictures, compiled in (data/CMakeLists.txt). Outside any namespace, as the
// resource's initialiser is declared.
static void InitWindowIconResource() { Q_INIT_RESOURCE(window_icon); }

namespace zorvik::ui::qt {
namespace {

// The program's icon in every size it was rendered in; the window manager picks among them.
QIcon WindowIcon() {
  InitWindowIconResource();
  QIcon icon;
  const QDir pictures(QStringLiteral(":/window-icon"));
  for (const QString& name : pictures.entryList(QDir::Files)) {
    icon.addFile(pictures.filePath(name));
  }
  return icon;
}

}  // namespace

std::unique_ptr<QApplication> MakeApplication(int& argc, char** argv) {
  auto app = std::make_unique<QApplication>(argc, argv);
  app->setApplicationName(QStringLiteral("zorvik-reader"));
  // Lets the desktop match the windows to the menu entry (on Wayland, by this id alone).
  app->setDesktopFileName(QStringLiteral(ZORVIK_APP_ID));
  app->setWindowIcon(WindowIcon());
  app->setQuitOnLastWindowClosed(false);  // the main window's handler ends the program
  // Fusion, in which a skin attached later draws its looks without a change of style.
  if (QStyle* fusion = QStyleFactory::create(QStringLiteral("Fusion")))
    app->setStyle(new SkinStyle(fusion));
  // The layouts were drawn for a 12-pixel CJK font.
  QFont font(QStringLiteral("WenQuanYi Micro Hei"));
  font.setPixelSize(12);
  app->setFont(font);
  return app;
}

}  // namespace zorvik::ui::qt
