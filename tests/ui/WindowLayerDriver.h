#pragma once
// What the contract suite needs from a backend beyond the WindowLayer itself: the user's
// actions, the answers to modal boxes and menus, and the passing of time. Each backend's
// test provides one.

#include <functional>
#include <memory>
#include <ostream>
#include <string>
#include <string_view>
#include <vector>

#include "ui/WindowLayer.h"

namespace zorvik::ui::testing {

// A message box as the user saw it.
struct ShownMessageBox {
  std::string text;
  int style = kMbOk;
  std::string title;
  bool operator==(const ShownMessageBox&) const = default;
};

class WindowLayerDriver {
 public:
  virtual ~WindowLayerDriver() = default;

  // The layer under test; its window thread is the thread that made the driver.
  virtual WindowLayer& Layer() = 0;
  // The service base that the layer puts into the layouts' link addresses.
  virtual std::string ServiceBase() = 0;

  // The user clicks a button.
  virtual void Click(std::string_view window, std::string_view button) = 0;
  // The user types Enter into a one-line edit box that has the focus.
  virtual void PressEnter(std::string_view window, std::string_view edit) = 0;
  // The user types this text (UTF-8) into a one-line edit box, in place of what it held.
  virtual void TypeText(std::string_view window, std::string_view edit, std::string_view utf8) = 0;
  // A point inside a list's row, relative to the list as the list's mouse events give it.
  virtual Point PointInRow(std::string_view window, std::string_view list, int row) = 0;
  // The user clicks a button, but the click waits in the window thread's queue until that
  // thread processes pending events.
  virtual void PostClick(std::string_view window, std::string_view button) = 0;

  // The next message box is answered with this button (1 = OK), also one from a worker.
  virtual void AnswerNextMessageBox(int button) = 0;
  // Every message box shown so far, in order.
  virtual std::vector<ShownMessageBox> MessageBoxes() = 0;
  // The next pop-up menu is answered with this item (-1: dismissed).
  virtual void ChooseNextMenuItem(int index) = 0;

  // Lets time pass on the window thread, delivering the timer events due.
  virtual void AdvanceTime(int ms) = 0;
  // Whether AdvanceTime is exact (a virtual clock) rather than real time.
  virtual bool ExactTime() const = 0;

  // The window thread handles the events that wait for it (posted clicks, loaded pages, the
  // results of jobs).
  virtual void HandlePendingEvents() = 0;
  // Waits until every worker started so far has ended and every job's result is applied.
  virtual void WaitForWorkers() = 0;
};

// A backend for the contract suite: a name for the test names and a way to make a fresh
// driver (and layer) for each test.
struct ContractBackend {
  std::string name;
  std::function<std::unique_ptr<WindowLayerDriver>()> make;
};

// Test output names the backend rather than dumping its bytes.
inline void PrintTo(const ContractBackend& backend, std::ostream* os) { *os << backend.name; }

}  // namespace zorvik::ui::testing
