#pragma once
// Turns what happens to the Qt widgets of the windows into the layer's events.

#include <QObject>

#include <string>

#include "ui/Layout.h"
#include "ui/WindowLayer.h"

class QWidget;

namespace zorvik::ui::qt {

inline Event MakeEvent(EventKind kind, std::string window, std::string control = {}) {
  Event e;
  e.kind = kind;
  e.window = std::move(window);
  e.control = std::move(control);
  return e;
}

// What ControlEvents hands on; the window layer implements it.
class ControlEventSink {
 public:
  virtual ~ControlEventSink() = default;
  virtual void Raise(const Event& event) = 0;
  // Enter in an edit box; true when it pressed a default button.
  virtual bool EnterInEdit(const std::string& window, QWidget* edit) = 0;
  // A link box was clicked: its LinkOpened handler runs, then its link opens.
  virtual void LinkClicked(const std::string& window, const std::string& control) = 0;
  // The user asked to close the window.
  virtual void WindowClosing(const std::string& window) = 0;
  // A link the user followed in a browser box's page, for the default browser.
  virtual void BrowserLinkFollowed(const std::string& url) = 0;
};

class ControlEvents final : public QObject {
 public:
  explicit ControlEvents(ControlEventSink& sink) : sink_(sink) {}

  // Starts watching a window's own widget.
  void WatchWindow(QWidget* window, const std::string& name);
  // Starts watching a control's widget (for a list view also its viewport) and connects the
  // signals of its kind.
  void WatchControl(QWidget* widget, const std::string& window, const std::string& control,
                    ControlKind kind);

  ControlEventSink& Sink() { return sink_; }

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  bool WindowEvent(QWidget* window, QEvent* event);
  bool ControlEvent(QWidget* widget, QEvent* event);

  ControlEventSink& sink_;
};

}  // namespace zorvik::ui::qt
