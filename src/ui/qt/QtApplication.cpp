#include "ui/qt/QtApplication.h"

#include <QFont>
#include <QStyleFactory>

#include "ui/qt/SkinStyle.h"

namespace zorvik::ui::qt {

std::unique_ptr<QApplication> MakeApplication(int& argc, char** argv) {
  auto app = std::make_unique<QApplication>(argc, argv);
  app->setApplicationName(QStringLiteral("zorvik-reader"));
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
