#include "ui/qt/AccessibleLabels.h"

#include <QAccessibleWidget>
#include <QLabel>

#include "ui/Layout.h"

namespace zorvik::ui::qt {
namespace {

class AccessibleLabel final : public QAccessibleWidget {
 public:
  AccessibleLabel(QLabel* label, bool link)
      : QAccessibleWidget(label, link ? QAccessible::Link : QAccessible::StaticText) {}

  QString text(QAccessible::Text t) const override {
    if (t == QAccessible::Name) return static_cast<const QLabel*>(widget())->text();
    return QAccessibleWidget::text(t);
  }
};

// A window made of a plain widget: the program's windows. Qt asks for the classes of an
// object from the most derived one up, so dialogs, menus and other widgets with an interface
// of their own never get here.
QAccessibleInterface* WindowInterface(QObject* object) {
  auto* widget = qobject_cast<QWidget*>(object);
  if (!widget || widget->metaObject() != &QWidget::staticMetaObject) return nullptr;
  if (widget->windowType() != Qt::Window) return nullptr;
  return new QAccessibleWidget(widget, QAccessible::Window);
}

QAccessibleInterface* LabelFactory(const QString& className, QObject* object) {
  if (className == QLatin1String("QWidget")) return WindowInterface(object);
  if (className != QLatin1String("QLabel")) return nullptr;
  const QVariant kind = object->property(kAccessibleKindProperty);
  if (!kind.isValid()) return nullptr;
  switch (static_cast<ControlKind>(kind.toInt())) {
    case ControlKind::Label:
    case ControlKind::TransparentLabel:
      return new AccessibleLabel(static_cast<QLabel*>(object), false);
    case ControlKind::LinkBox:
      return new AccessibleLabel(static_cast<QLabel*>(object), true);
    default:
      return nullptr;  // picture boxes keep Qt's image description
  }
}

}  // namespace

void InstallAccessibleLabels() {
  static const bool installed = [] {
    QAccessible::installFactory(LabelFactory);
    return true;
  }();
  (void)installed;
}

}  // namespace zorvik::ui::qt
