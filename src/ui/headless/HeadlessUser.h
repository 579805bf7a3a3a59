#pragma once
// The driver that plays the user and the system against the in-memory layer: clicks, double
// clicks, the right button, Enter and typing, resizes and the window manager's frame, closing,
// the answers to message boxes and menus, the pointer, and the virtual clock. Each action runs
// the handlers it raises on the calling thread, which must be the layer's window thread, as a
// user's input arrives there.

#include <cstdint>
#include <functional>
#include <string_view>

#include "ui/headless/HeadlessWindowLayer.h"

namespace zorvik::ui {

class HeadlessUser {
 public:
  explicit HeadlessUser(HeadlessWindowLayer& fake) : fake_(fake) {}

  // Runs the registered handler with `extra` completed by kind, window and control. Returns
  // false when the window is not open or no handler is registered.
  bool Raise(std::string_view window, std::string_view control, EventKind kind, Event extra = {}) {
    return fake_.Raise(window, control, kind, std::move(extra));
  }
  // A click: Clicked on a button, LinkOpened and then the link opened for a link box,
  // LeftButtonReleased (at 1,1) on anything else. Nothing happens to a control that is disabled
  // or not shown. Returns whether the click happened.
  bool Click(std::string_view window, std::string_view control) {
    return fake_.Click(window, control);
  }
  // Selects the row (a row that does not exist clears the selection), then DoubleClicked.
  bool DoubleClick(std::string_view window, std::string_view list, int row) {
    return fake_.DoubleClick(window, list, row);
  }
  // The page a browser box shows scrolled by the user to how far down (0 to 10000):
  // ScrollChanged. False when the box shows no page.
  bool ScrollPage(std::string_view window, std::string_view browser, int tenThousandths) {
    return fake_.ScrollPage(window, browser, tenThousandths);
  }
  // Ctrl +, Ctrl - or Ctrl 0 in the page (step 1, -1 or 0): ZoomRequested.
  bool ZoomPage(std::string_view window, std::string_view browser, int step) {
    Event e;
    e.index = step;
    return fake_.Raise(window, browser, EventKind::ZoomRequested, e);
  }
  // The right button pressed and then released at the point, relative to the list.
  bool RightClick(std::string_view window, std::string_view list, Point at) {
    return fake_.RightClick(window, list, at);
  }
  // The middle of a row's left end, relative to the list.
  static Point RowPoint(int row) { return HeadlessWindowLayer::RowPoint(row); }
  // Enter typed in a one-line edit box: presses the default button its focus made default.
  bool PressEnter(std::string_view window, std::string_view edit) {
    return fake_.PressEnter(window, edit);
  }
  // Text (UTF-8) typed into an edit box, kept as GBK ("?" for what GBK lacks).
  void TypeText(std::string_view window, std::string_view edit, std::string_view utf8) {
    fake_.TypeText(window, edit, utf8);
  }
  // The window resized to the client size; SizeChanged runs.
  void ResizeClient(std::string_view window, int clientWidth, int clientHeight) {
    fake_.ResizeClient(window, clientWidth, clientHeight);
  }
  // A window manager's frame of this size around the window.
  void SetWindowFrame(std::string_view window, Size frame) { fake_.SetWindowFrame(window, frame); }
  // The window closed by the user.
  void Close(std::string_view window) { fake_.Close(window); }
  // A window event that waits for the window thread to handle events.
  void Post(std::string_view window, std::string_view control, EventKind kind, Event extra = {}) {
    fake_.Post(window, control, kind, std::move(extra));
  }
  void Post(std::function<void()> task) { fake_.Post(std::move(task)); }

  // The answer of the next message box; or one handler that answers every box.
  void AnswerMessageBox(int button) { fake_.AnswerMessageBox(button); }
  void SetMessageBoxHandler(std::function<int(const MessageBoxRecord&)> handler) {
    fake_.SetMessageBoxHandler(std::move(handler));
  }
  // The answer of the next save dialog: the path (empty: cancelled) and the kind of file.
  void AnswerSaveDialog(std::string path, int filter) {
    fake_.AnswerSaveDialog(std::move(path), filter);
  }
  // The item chosen in the next pop-up menu.
  void ChooseMenuItem(int index) { fake_.ChooseMenuItem(index); }
  // Answers the messages sent to controls.
  void SetMessageHandler(std::function<std::intptr_t(const SentMessage&)> handler) {
    fake_.SetMessageHandler(std::move(handler));
  }
  void SetMousePosition(Point at) { fake_.SetMousePosition(at); }
  // Lets ms pass on the virtual clock: every timer due runs its handler, in time order.
  void AdvanceClock(int ms) { fake_.AdvanceClock(ms); }
  // Runs after every apply step of a job: a test looks at what one step left.
  void SetApplyObserver(std::function<void()> observer) {
    fake_.SetApplyObserver(std::move(observer));
  }
  // The window thread handles events until every worker has ended and its result is applied.
  void WaitForWorkers() { fake_.WaitForWorkers(); }

 private:
  HeadlessWindowLayer& fake_;
};

}  // namespace zorvik::ui
