#include "ui/qt/ControlEvents.h"

#include <QAbstractButton>
#include <QEvent>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QTreeWidget>
#include <QWidget>

namespace zorvik::ui::qt {
namespace {

constexpr char kWindowProperty[] = "zorvikWindow";
constexpr char kControlProperty[] = "zorvikControl";
constexpr char kKindProperty[] = "zorvikKind";
constexpr char kIsWindowProperty[] = "zorvikIsWindow";

std::string Property(const QObject* o, const char* name) {
  return o->property(name).toByteArray().toStdString();
}

void Tag(QObject* o, const std::string& window, const std::string& control, ControlKind kind) {
  o->setProperty(kWindowProperty, QByteArray::fromStdString(window));
  o->setProperty(kControlProperty, QByteArray::fromStdString(control));
  o->setProperty(kKindProperty, static_cast<int>(kind));
}

bool IsEdit(ControlKind kind) {
  return kind == ControlKind::EditBox || kind == ControlKind::PasswordBox ||
         kind == ControlKind::MultiLineEditBox;
}

void SelectRowAt(QWidget* viewport, QPoint at) {
  auto* list = qobject_cast<QTreeWidget*>(viewport->parentWidget());
  if (!list) return;
  if (QTreeWidgetItem* item = list->itemAt(at)) list->setCurrentItem(item);
}

}  // namespace

void ControlEvents::WatchWindow(QWidget* window, const std::string& name) {
  window->setProperty(kWindowProperty, QByteArray::fromStdString(name));
  window->setProperty(kIsWindowProperty, true);
  window->installEventFilter(this);
}

void ControlEvents::WatchControl(QWidget* widget, const std::string& window,
                                 const std::string& control, ControlKind kind) {
  Tag(widget, window, control, kind);
  widget->installEventFilter(this);
  if (auto* list = qobject_cast<QTreeWidget*>(widget)) {
    // Mouse input of a list reaches its viewport, not the list itself.
    Tag(list->viewport(), window, control, kind);
    list->viewport()->installEventFilter(this);
  }
  if (auto* button = qobject_cast<QAbstractButton*>(widget)) {
    connect(button, &QAbstractButton::clicked, this, [this, window, control] {
      sink_.Raise(MakeEvent(EventKind::Clicked, window, control));
    });
  }
}

bool ControlEvents::eventFilter(QObject* watched, QEvent* event) {
  auto* widget = qobject_cast<QWidget*>(watched);
  if (!widget) return false;
  if (widget->property(kIsWindowProperty).toBool()) return WindowEvent(widget, event);
  return ControlEvent(widget, event);
}

bool ControlEvents::WindowEvent(QWidget* window, QEvent* event) {
  const std::string name = Property(window, kWindowProperty);
  switch (event->type()) {
    case QEvent::Close:
      event->ignore();  // the layer takes the window down in its own order
      sink_.WindowClosing(name);
      return true;
    case QEvent::Resize:
      sink_.Raise(MakeEvent(EventKind::SizeChanged, name));
      return false;
    default:
      return false;
  }
}

bool ControlEvents::ControlEvent(QWidget* widget, QEvent* event) {
  const auto kind = static_cast<ControlKind>(widget->property(kKindProperty).toInt());
  const auto type = event->type();
  // A disabled control, or one in a disabled window, raises no event: the filter sees input
  // before Qt drops it for a disabled widget, so it drops it here, and no parent gets it.
  if (!widget->isEnabled()) {
    return type == QEvent::MouseButtonPress || type == QEvent::MouseButtonRelease ||
           type == QEvent::MouseButtonDblClick || type == QEvent::KeyPress ||
           type == QEvent::KeyRelease;
  }
  const bool mouse = type == QEvent::MouseButtonPress || type == QEvent::MouseButtonRelease ||
                     type == QEvent::MouseButtonDblClick;
  Event e = MakeEvent(EventKind::Created, Property(widget, kWindowProperty),
                      Property(widget, kControlProperty));
  if (mouse) {
    auto* m = static_cast<QMouseEvent*>(event);
    QPoint at = m->position().toPoint();
    if (kind == ControlKind::ListView && widget->parentWidget())
      at = widget->mapTo(widget->parentWidget(), at);  // viewport to list
    e.x = at.x();
    e.y = at.y();
    if (kind == ControlKind::ListView) {
      if (type == QEvent::MouseButtonDblClick && m->button() == Qt::LeftButton) {
        e.kind = EventKind::DoubleClicked;
      } else if (m->button() == Qt::RightButton && type != QEvent::MouseButtonDblClick) {
        e.kind = type == QEvent::MouseButtonPress ? EventKind::RightButtonPressed
                                                  : EventKind::RightButtonReleased;
      } else {
        return false;
      }
      // The row under the pointer is the selected one when the handler runs, as in a list
      // that selects on the first press; the list then handles the event as usual.
      if (e.kind != EventKind::RightButtonReleased) SelectRowAt(widget, m->position().toPoint());
      sink_.Raise(e);
      return false;
    }
    if (type != QEvent::MouseButtonRelease || m->button() != Qt::LeftButton) return false;
    if (kind == ControlKind::LinkBox) {
      sink_.LinkClicked(e.window, e.control);
      return true;
    }
    if (IsEdit(kind) || kind == ControlKind::Button || kind == ControlKind::BrowserBox)
      return false;
    e.kind = EventKind::LeftButtonReleased;
    sink_.Raise(e);
    return true;  // one event per click: the parent does not get it again
  }
  if (IsEdit(kind) && (type == QEvent::FocusIn || type == QEvent::FocusOut)) {
    e.kind = type == QEvent::FocusIn ? EventKind::GotFocus : EventKind::LostFocus;
    sink_.Raise(e);
    return false;
  }
  if (type == QEvent::KeyPress &&
      (kind == ControlKind::EditBox || kind == ControlKind::PasswordBox)) {
    auto* k = static_cast<QKeyEvent*>(event);
    if (k->key() == Qt::Key_Return || k->key() == Qt::Key_Enter)
      return sink_.EnterInEdit(e.window, widget);
  }
  return false;
}

}  // namespace zorvik::ui::qt
