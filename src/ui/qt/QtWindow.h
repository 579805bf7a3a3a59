#pragma once
// What the Qt backend keeps of one open window and its controls.

#include <QPointer>
#include <QRect>
#include <QSize>
#include <QWidget>

#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "ui/Layout.h"
#include "ui/WindowLayer.h"
#include "ui/qt/BrowserBox.h"

class QMenu;
class QTimer;

namespace zorvik::ui::qt {

class ListRows;

// A window's decorations when no window manager draws any (offscreen, a bare X server): the
// layouts give outer sizes, and the handlers lay out the client area inside them.
inline QSize NominalFrame(bool resizable) {
  const FrameSize f = resizable ? kNominalResizableFrame : kNominalFixedFrame;
  return QSize(f.width, f.height);
}

struct QtControl {
  std::string name;  // GBK, as the layout names it
  ControlKind kind = ControlKind::Label;
  QPointer<QWidget> widget;  // every kind but the timer
  QTimer* timer = nullptr;   // a timer; the window widget owns it
  QRect timerPlace;          // a timer has a place in the layout but no widget
  bool timerVisible = true;  // and a visible and disabled flag that change nothing
  bool timerDisabled = false;
  BrowserBox* browser = nullptr;  // a browser box; owned through its widget
  PageLook look;                  // and how it shows its pages
  Colour colour = 0;
  std::string link;                   // a link box's address
  bool isDefault = false;             // a button's default flag
  QPointer<QWidget> defaultOwner;     // the edit box whose focus made the button default
  std::vector<int> columnAlignments;  // a list view's, as Qt::Alignment values
  std::shared_ptr<ListRows> rows;     // a list view's rows, shared with the workers
};

struct QtWindow {
  std::string name;
  const WindowLayout* layout = nullptr;
  std::unique_ptr<QWidget> widget;                   // owns every control widget, timer and menu
  std::vector<std::unique_ptr<QtControl>> controls;  // in creation order
  std::map<std::string, QMenu*, std::less<>> menus;
  bool created = false;  // its Created handler has run
  bool closing = false;

  // The decorations around the client area: the window manager's once it has framed the
  // window, else the nominal ones.
  QSize Frame() const {
    const QSize real = widget->frameGeometry().size() - widget->size();
    if (real.width() > 0 || real.height() > 0) return real;
    return NominalFrame(layout && layout->resizable);
  }

  QtControl* Find(std::string_view control) const {
    for (const auto& c : controls) {
      if (c->name == control) return c.get();
    }
    return nullptr;
  }
};

}  // namespace zorvik::ui::qt
