// The browser box module: a Qt WebEngine view that reports load, status, keys and right
// clicks to the window layer and never shows the engine's own context menu.

#include <QContextMenuEvent>
#include <QEvent>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPointer>
#include <QWebEnginePage>
#include <QWebEngineView>

#include "ui/qt/BrowserBox.h"

namespace zorvik::ui::qt {
namespace {

// Virtual-key codes of the keys the reader binds, and the plain ones besides.
int VirtualKey(const QKeyEvent& e) {
  switch (e.key()) {
    case Qt::Key_Left:
      return 0x25;
    case Qt::Key_Up:
      return 0x26;
    case Qt::Key_Right:
      return 0x27;
    case Qt::Key_Down:
      return 0x28;
    case Qt::Key_Return:
    case Qt::Key_Enter:
      return 0x0D;
    case Qt::Key_Escape:
      return 0x1B;
    case Qt::Key_Space:
      return 0x20;
    case Qt::Key_Shift:
      return 0x10;
    default:
      break;
  }
  const int key = e.key();
  if ((key >= Qt::Key_0 && key <= Qt::Key_9) || (key >= Qt::Key_A && key <= Qt::Key_Z)) return key;
  return 0;
}

class WebBrowserBox final : public QWebEngineView, public BrowserBox {
 public:
  WebBrowserBox(QWidget* parent, BrowserEvents events)
      : QWebEngineView(parent), events_(std::move(events)) {
    setContextMenuPolicy(Qt::PreventContextMenu);
    connect(this, &QWebEngineView::loadFinished, this, [this](bool) {
      WatchFocusProxy();
      if (events_.documentComplete) events_.documentComplete(url().toString());
    });
    connect(page(), &QWebEnginePage::linkHovered, this, [this](const QString& link) {
      if (events_.statusTextChanged) events_.statusTextChanged(link);
    });
  }

  QWidget* Widget() override { return this; }
  void Navigate(const QUrl& url) override { setUrl(url); }
  QUrl Address() const override { return url(); }

 protected:
  void contextMenuEvent(QContextMenuEvent* e) override { e->accept(); }

  // The page's input goes to the view's focus proxy, which the engine makes once it renders.
  bool eventFilter(QObject* watched, QEvent* e) override {
    if (watched != proxy_) return QWebEngineView::eventFilter(watched, e);
    switch (e->type()) {
      case QEvent::KeyRelease: {
        auto* key = static_cast<QKeyEvent*>(e);
        if (!key->isAutoRepeat() && events_.keyReleased) {
          if (int vk = VirtualKey(*key)) events_.keyReleased(vk);
        }
        return false;
      }
      case QEvent::MouseButtonPress:
      case QEvent::MouseButtonRelease: {
        auto* mouse = static_cast<QMouseEvent*>(e);
        if (mouse->button() != Qt::RightButton) return false;
        const QPoint at = mapFromGlobal(mouse->globalPosition().toPoint());
        const auto& report = e->type() == QEvent::MouseButtonPress ? events_.rightButtonPressed
                                                                   : events_.rightButtonReleased;
        if (report) report(at);
        return true;  // the page never sees the right button, so it asks for no menu
      }
      case QEvent::ContextMenu:
        return true;
      default:
        return false;
    }
  }

  bool event(QEvent* e) override {
    if (e->type() == QEvent::ChildAdded || e->type() == QEvent::ChildPolished) WatchFocusProxy();
    return QWebEngineView::event(e);
  }

 private:
  void WatchFocusProxy() {
    QWidget* proxy = focusProxy();
    if (!proxy || proxy == proxy_) return;
    proxy_ = proxy;
    proxy->installEventFilter(this);
  }

  BrowserEvents events_;
  QPointer<QWidget> proxy_;
};

}  // namespace
}  // namespace zorvik::ui::qt

extern "C" __attribute__((visibility("default"))) zorvik::ui::qt::BrowserBox*
ZorvikCreateBrowserBox(QWidget* parent, zorvik::ui::qt::BrowserEvents events) {
  return new zorvik::ui::qt::WebBrowserBox(parent, std::move(events));
}
