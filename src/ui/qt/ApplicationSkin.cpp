#include "ui/qt/ApplicationSkin.h"

#include <QApplication>
#include <QFont>
#include <QPalette>
#include <QStyleFactory>
#include <QWidget>

#include "ui/qt/ControlProperties.h"
#include "ui/qt/SkinStyle.h"

namespace zorvik::ui::qt {
namespace {

constexpr QPalette::ColorRole kRoles[kSkinRoleCount] = {
    QPalette::Window,
    QPalette::WindowText,
    QPalette::Base,
    QPalette::AlternateBase,
    QPalette::Text,
    QPalette::Button,
    QPalette::ButtonText,
    QPalette::Highlight,
    QPalette::HighlightedText,
    QPalette::Link,
    QPalette::ToolTipBase,
    QPalette::ToolTipText,
    QPalette::PlaceholderText,
    QPalette::Light,
    QPalette::Midlight,
    QPalette::Mid,
    QPalette::Dark,
    QPalette::Shadow,
};

QPalette SkinPalette(const Skin& skin) {
  QPalette palette = QApplication::palette();
  for (const SkinColour& c : skin.palette) {
    const auto role = static_cast<std::size_t>(c.role);
    if (role >= std::size(kRoles)) continue;
    switch (c.group) {
      case SkinGroup::All:
        palette.setColor(kRoles[role], ToQColor(c.colour));
        break;
      case SkinGroup::Active:
        palette.setColor(QPalette::Active, kRoles[role], ToQColor(c.colour));
        break;
      case SkinGroup::Inactive:
        palette.setColor(QPalette::Inactive, kRoles[role], ToQColor(c.colour));
        break;
      case SkinGroup::Disabled:
        palette.setColor(QPalette::Disabled, kRoles[role], ToQColor(c.colour));
        break;
    }
  }
  return palette;
}

// The skin's family first; the families the font had stay behind it for the characters the
// skin's family lacks.
QFont SkinFont(const Skin& skin) {
  QFont font = QApplication::font();
  if (!skin.fontFamily.empty()) {
    QStringList families = font.families();
    const QString family = QString::fromLatin1(skin.fontFamily);
    families.removeAll(family);
    families.prepend(family);
    font.setFamilies(families);
  }
  if (skin.fontPixelSize > 0) font.setPixelSize(skin.fontPixelSize);
  if (skin.fontWeight > 0) font.setWeight(QFont::Weight(skin.fontWeight));
  return font;
}

}  // namespace

void ApplySkinToApplication(const Skin& skin) {
  auto* style = dynamic_cast<SkinStyle*>(QApplication::style());
  if (!style) {  // an application not made by MakeApplication
    style = new SkinStyle(QStyleFactory::create(QStringLiteral("Fusion")));
    QApplication::setStyle(style);
  }
  style->SetLooks(skin);
  // Each of these reaches every widget: only what changes is set.
  if (const QFont font = SkinFont(skin); font != QApplication::font()) QApplication::setFont(font);
  if (const QPalette palette = SkinPalette(skin); palette != QApplication::palette())
    QApplication::setPalette(palette);
  // Qt tells a window of the new palette through its platform window, which a window not yet
  // shown lacks (the main window while it is being created): each is told here, and its
  // controls follow it.
  QEvent paletteChange(QEvent::ApplicationPaletteChange);
  for (QWidget* window : QApplication::topLevelWidgets()) {
    QCoreApplication::sendEvent(window, &paletteChange);
    window->update();
  }
}

}  // namespace zorvik::ui::qt
