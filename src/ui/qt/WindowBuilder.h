#pragma once
// Builds a window from its layout: every control as a Qt widget of its kind, at its place and
// size, with its text and state; timers and menus besides.

#include <memory>
#include <string>

#include "ui/Layout.h"
#include "ui/qt/QtWindow.h"

namespace zorvik::ui::qt {

class ControlEvents;

class WindowBuilder {
 public:
  // serviceBase takes the place of the layouts' {ServiceBase} in links.
  WindowBuilder(ControlEvents& events, std::string serviceBase)
      : events_(events), serviceBase_(std::move(serviceBase)) {}

  std::unique_ptr<QtWindow> Build(const WindowLayout& layout);

 private:
  std::unique_ptr<QtControl> MakeControl(const ControlLayout& layout, QtWindow& window,
                                         QWidget* parent);
  QWidget* MakeWidget(const ControlLayout& layout, QtControl& control, QtWindow& window,
                      QWidget* parent);
  QWidget* MakeBrowserBox(QtControl& control, QtWindow& window, QWidget* parent);
  void MakeMenus(const WindowLayout& layout, QtWindow& window);

  ControlEvents& events_;
  std::string serviceBase_;
};

}  // namespace zorvik::ui::qt
