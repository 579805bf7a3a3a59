#pragma once
// The window-and-control layer in memory, for tests: the fake. Windows are created from their
// layouts, and every property, row and selection is kept in memory. What a user or the system
// would do (clicks, Enter, focus, elapsed time, answers to message boxes and menus) comes from
// the driver that plays the user (HeadlessUser). As on Qt, the thread that made the layer is its
// window thread: handlers run there, jobs compute on workers, and their apply steps run on the
// window thread when it handles events. Every operation is safe from any thread.

#include <atomic>
#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <thread>
#include <tuple>
#include <vector>

#include "ui/Layout.h"
#include "ui/WindowLayer.h"

namespace zorvik::ui {

// A message box as it was shown.
struct MessageBoxRecord {
  std::string text;
  int style = kMbOk;
  std::string title;              // the default "信息：" (GBK) when none was given
  bool fromWindowThread = false;  // shown modal, blocking the window thread until answered
  bool operator==(const MessageBoxRecord&) const = default;
};

// A pop-up menu as it was shown, and the index chosen (-1: none).
struct PopupRecord {
  std::string window;
  std::string menu;
  Point at;
  int chosen = -1;
  bool operator==(const PopupRecord&) const = default;
};

// How a browser box shows its pages (SetBrowserLook).
struct BrowserLook {
  int textPercent = 100;
  bool night = false;
  bool operator==(const BrowserLook&) const = default;
};

// A save dialog as it was shown.
struct SaveDialogRecord {
  std::string window;
  std::string caption;
  std::string suggestedName;
  std::vector<std::string> filters;
};

// A message sent to a control.
struct SentMessage {
  std::string window;
  std::string control;
  unsigned message = 0;
  std::uintptr_t wparam = 0;
  std::intptr_t lparam = 0;
};

class HeadlessWindowLayer final : public WindowLayer {
 public:
  // Non-client metrics: a window's outer size is its client size plus these.
  // unless a test gives a window manager's frame of another size (SetWindowFrame).
  static constexpr Size kFixedFrame{kNominalFixedFrame.width, kNominalFixedFrame.height};
  static constexpr Size kResizableFrame{kNominalResizableFrame.width,
                                        kNominalResizableFrame.height};
  // A list's rows as this layer lays them out: under a header kListHeaderHeight px tall, each
  // row kListRowHeight px, across the list's whole width.
  static constexpr int kListHeaderHeight = 24;
  static constexpr int kListRowHeight = 18;

  // serviceBase replaces "{ServiceBase}" in the layouts' link addresses. The thread that
  // constructs the layer is its window thread.
  explicit HeadlessWindowLayer(std::string serviceBase = {});
  // Joins every worker still running.
  ~HeadlessWindowLayer() override;

  // --- WindowLayer ---
  void SetText(std::string_view window, std::string_view control, std::string_view text) override;
  std::string Text(std::string_view window, std::string_view control) override;
  // The text is kept as GBK bytes; a test stands for a character GBK lacks with a byte that
  // is no GBK (0xFF).
  bool TextFitsGbk(std::string_view window, std::string_view control) override;
  void SetVisible(std::string_view window, std::string_view control, bool visible) override;
  bool Visible(std::string_view window, std::string_view control) override;
  void SetDisabled(std::string_view window, std::string_view control, bool disabled) override;
  bool Disabled(std::string_view window, std::string_view control) override;
  void SetTextColour(std::string_view window, std::string_view control, Colour colour) override;
  Colour TextColour(std::string_view window, std::string_view control) override;
  void SetPicture(std::string_view window, std::string_view control,
                  std::string_view bytes) override;
  void SetLink(std::string_view window, std::string_view control, std::string_view url) override;
  std::string Link(std::string_view window, std::string_view control) override;
  void SetDefaultButton(std::string_view window, std::string_view control, bool isDefault) override;
  bool DefaultButton(std::string_view window, std::string_view control) override;
  void SetTimerPeriod(std::string_view window, std::string_view control, int ms) override;
  int TimerPeriod(std::string_view window, std::string_view control) override;
  void Move(std::string_view window, std::string_view control, std::optional<int> left,
            std::optional<int> top, std::optional<int> width = std::nullopt,
            std::optional<int> height = std::nullopt) override;
  int Left(std::string_view window, std::string_view control) override;
  int Top(std::string_view window, std::string_view control) override;
  int Width(std::string_view window, std::string_view control) override;
  int Height(std::string_view window, std::string_view control) override;
  Size ClientSize(std::string_view window) override;
  Size OuterSize(std::string_view window) override;

  void ClearRows(std::string_view window, std::string_view list) override;
  int AppendRow(std::string_view window, std::string_view list) override;
  void SetCell(std::string_view window, std::string_view list, int row, int column,
               std::string_view text) override;
  std::string Cell(std::string_view window, std::string_view list, int row, int column) override;
  int RowCount(std::string_view window, std::string_view list) override;
  int Selection(std::string_view window, std::string_view list) override;
  void SelectRow(std::string_view window, std::string_view list, int row) override;
  int SelectRowAt(std::string_view window, std::string_view list, Point at) override;

  void AppendText(std::string_view window, std::string_view edit, std::string_view text) override;
  // Records the address and queues the box's DocumentComplete event, which arrives with the
  // next ProcessPendingEvents on the window thread, as a real page load would.
  void Navigate(std::string_view window, std::string_view browser, std::string_view path) override;
  std::string BrowserAddress(std::string_view window, std::string_view browser) override;
  // Recorded (PreparedBrowsers); there is no engine to start.
  void PrepareBrowser(std::string_view window, std::string_view browser) override;
  // Recorded (Progress).
  void SetProgress(std::string_view window, std::string_view bar, int value, int maximum) override;
  // Recorded (SaveDialogs); answered by AnswerSaveDialog (none scripted: cancelled), the
  // answer applied on the window thread like a job's result.
  void AskSavePath(std::string_view window, std::string_view caption,
                   std::string_view suggestedName, const std::vector<std::string>& filters,
                   std::function<void(const std::string&, int)> chosen) override;
  // Recorded (Look, PageNotice, Scroll).
  void SetBrowserLook(std::string_view window, std::string_view browser, int textPercent,
                      bool night) override;
  void SetBrowserNotice(std::string_view window, std::string_view browser,
                        std::string_view text) override;
  void ScrollBrowser(std::string_view window, std::string_view browser,
                     int tenThousandths) override;

  void LoadWindow(std::string_view window) override;
  void DestroyWindow(std::string_view window) override;
  bool IsOpen(std::string_view window) override;
  // Raises LostFocus on the control that had the focus, then GotFocus on the new one.
  void Focus(std::string_view window, std::string_view control) override;
  std::uintptr_t Handle(std::string_view window, std::string_view control) override;
  // Answered by ChooseMenuItem (none scripted: -1, nothing chosen).
  int PopupMenu(std::string_view window, std::string_view menu,
                std::optional<Point> at = std::nullopt) override;
  // Recorded; answered by the handler of SetMessageHandler (none: 0).
  std::intptr_t SendMessage(std::string_view window, std::string_view control, unsigned message,
                            std::uintptr_t wparam, std::intptr_t lparam) override;

  // Recorded; answered by AnswerMessageBox or SetMessageBoxHandler (none scripted: 1, OK).
  int MessageBox(std::string_view text, int style = kMbOk, std::string_view title = {}) override;
  // Recorded as a box that blocks no window; answered as MessageBox is, the answer applied on
  // the window thread like a job's result.
  void ShowMessage(std::string_view text, int style = kMbOk, std::string_view title = {},
                   std::function<void(int)> answered = {}) override;
  void OpenAddress(std::string_view url) override;
  void StartWorker(std::function<void()> procedure) override;
  // The job runs on a worker; its apply step waits for ProcessPendingEvents or WaitForWorkers
  // on the window thread, as on a real window thread.
  void StartJob(std::function<std::function<void()>()> job) override;
  // Runs the window events and the jobs' apply steps that have arrived (window thread only).
  void ProcessPendingEvents();
  Point MousePosition() override;
  // Recorded; the test process goes on.
  void ExitProgram(int code) override;
  // Recorded (AppliedSkins).
  void ApplySkin(const Skin& skin) override;
  void On(std::string_view window, std::string_view control, EventKind kind,
          Handler handler) override;

  // --- Records ---
  std::vector<MessageBoxRecord> MessageBoxes();
  std::vector<PopupRecord> Popups();
  std::vector<std::string> OpenedAddresses();
  std::optional<int> ExitCode();
  std::vector<Skin> AppliedSkins();
  std::vector<SentMessage> SentMessages();
  std::thread::id WindowThread() const { return windowThread_; }
  std::int64_t Now();

  // --- Workers ---
  // Joins every worker started so far, also those that workers start meanwhile; on the window
  // thread it also applies the jobs' results as they come, until no worker is left.
  void WaitForWorkers();
  int WorkersStarted();
  // Workers started that have not ended yet.
  int WorkersRunning();

  // --- State beyond the interface ---
  // The window that was last loaded or brought to the front; empty when none is open.
  std::string FrontWindow();
  // The control with the focus in the window (empty: the window itself or none).
  std::string FocusedControl(std::string_view window);
  // Visible, with every parent up to the window visible too.
  bool Shown(std::string_view window, std::string_view control);
  // The picture bytes last set, else the layout's built-in picture name; empty when none.
  std::string Picture(std::string_view window, std::string_view control);
  // How often the window was created (loaded while not open).
  int CreatedCount(std::string_view window);
  // How often a browser box was asked to prepare its engine.
  int PreparedBrowsers();
  // A browser box's look; the notice that the page it shows carries (set before its
  // Navigate); how far down that page is scrolled (0 to 10000; 0 when a page is shown).
  BrowserLook Look(std::string_view window, std::string_view browser);
  // A progress bar's value and maximum.
  std::pair<int, int> Progress(std::string_view window, std::string_view bar);
  std::vector<SaveDialogRecord> SaveDialogs();
  std::string PageNotice(std::string_view window, std::string_view browser);
  int Scroll(std::string_view window, std::string_view browser);

 private:
  // What a user and the system do (clicks, keys, resizes, scripted answers, the clock) comes
  // in through the driver that plays them (HeadlessUser), not through the fake.
  friend class HeadlessUser;

  // --- Events a test raises (each runs the handler on the calling thread) ---
  // Runs the registered handler with `extra` completed by kind, window and control. Returns
  // false when the window is not open or no handler is registered.
  bool Raise(std::string_view window, std::string_view control, EventKind kind, Event extra = {});
  // A user's click: Clicked on a button, LinkOpened and then the link opened for a link box,
  // LeftButtonReleased (at 1,1) on anything else. Nothing happens to a control that is disabled
  // or not shown. Returns whether the click happened.
  bool Click(std::string_view window, std::string_view control);
  // Selects the row (a row that does not exist clears the selection), then DoubleClicked.
  bool DoubleClick(std::string_view window, std::string_view list, int row);
  // The user scrolls the page a browser box shows: ScrollChanged with how far down. False
  // when the box shows no page.
  bool ScrollPage(std::string_view window, std::string_view browser, int tenThousandths);
  // The right button pressed and then released at the point, relative to the list:
  // RightButtonPressed and RightButtonReleased with that point. Selects nothing by itself.
  bool RightClick(std::string_view window, std::string_view list, Point at);
  // The middle of a row's left end, relative to the list (see kListRowHeight).
  static Point RowPoint(int row) {
    return {8, kListHeaderHeight + row * kListRowHeight + kListRowHeight / 2};
  }
  // Enter typed in a one-line edit box (focused first if it is not): presses the default
  // button that this edit box's focus made default, if that button is enabled and shown. A
  // default button set while no edit box had the focus is pressed from any edit box.
  bool PressEnter(std::string_view window, std::string_view edit);
  // The user types a text (UTF-8) into an edit box: it is kept as GBK, each character that
  // GBK lacks as "?", and TextFitsGbk tells whether any was lost. No focus event is raised.
  void TypeText(std::string_view window, std::string_view edit, std::string_view utf8);
  // The user resizes a window to the client size: the window's size changes, SizeChanged runs.
  void ResizeClient(std::string_view window, int clientWidth, int clientHeight);
  // A window manager frames the window with decorations of this size: the client area stays,
  // the outer size changes.
  void SetWindowFrame(std::string_view window, Size frame);
  // The user closes a window (same as DestroyWindow).
  void Close(std::string_view window);

  // --- Window events that wait for ProcessPendingEvents on the window thread ---
  void Post(std::function<void()> task);
  void Post(std::string_view window, std::string_view control, EventKind kind, Event extra = {});

  // --- Scripted answers and records ---
  void AnswerMessageBox(int button);  // queues the answer of the next box
  // Queues the answer of the next save dialog: the path chosen (empty: cancelled) and the kind.
  void AnswerSaveDialog(std::string path, int filter);
  // When set, answers every box instead of the queue (it runs while the box is "open").
  void SetMessageBoxHandler(std::function<int(const MessageBoxRecord&)> handler);
  void ChooseMenuItem(int index);  // queues the choice of the next pop-up menu
  void SetMessageHandler(std::function<std::intptr_t(const SentMessage&)> handler);
  void SetMousePosition(Point at);

  // Runs after every apply step of a job (window thread): a test looks at what one step left.
  void SetApplyObserver(std::function<void()> observer);

  // --- Virtual clock ---
  // Lets ms pass: every timer due runs its Timer handler, in time order (at equal times in
  // creation order), with the clock at the moment it fires.
  void AdvanceClock(int ms);

  struct Control;
  struct Window;

  Control* Find(std::string_view window, std::string_view control);
  Window* FindWindow(std::string_view window);
  template <typename T, typename F>
  T Read(std::string_view window, std::string_view control, T fallback, F read);
  template <typename F>
  void Write(std::string_view window, std::string_view control, F write);
  Handler HandlerFor(std::string_view window, std::string_view control, EventKind kind);
  void RunHandler(const Handler& handler, const Event& event);
  void DestroyNow(const std::string& window);
  void RunDeferredDestroys();
  // Records a box and gives the scripted answer.
  int ShowBox(std::string_view text, int style, std::string_view title, bool modal);
  // Runs the oldest apply step that has arrived; false when none has.
  bool ApplyNext();
  bool OnWindowThread() const { return std::this_thread::get_id() == windowThread_; }
  bool ShownLocked(const Window& w, std::string_view control) const;
  bool EnabledLocked(const Window& w, std::string_view control) const;
  // A list that the user's mouse can reach (shown and enabled); nullptr otherwise.
  Control* ListUnderMouseLocked(std::string_view window, std::string_view list);

  const std::string serviceBase_;
  const std::thread::id windowThread_;

  std::mutex mu_;
  std::map<std::string, std::unique_ptr<Window>, std::less<>> windows_;
  std::map<std::string, int, std::less<>> createdCounts_;
  std::map<std::tuple<std::string, std::string, EventKind>, Handler> handlers_;
  std::deque<std::function<void()>> pending_;
  std::deque<std::function<void()>> applies_;  // jobs' apply steps, for the window thread
  std::atomic<bool> destroying_{false};
  std::function<void()> applyObserver_;
  std::string front_;
  std::uintptr_t nextHandle_ = 0x1000;
  std::int64_t nextOrder_ = 0;
  std::int64_t now_ = 0;
  Point mouse_;
  std::deque<std::pair<std::string, int>> saveAnswers_;
  std::vector<SaveDialogRecord> saveDialogs_;
  std::deque<int> boxAnswers_;
  std::function<int(const MessageBoxRecord&)> boxHandler_;
  std::vector<MessageBoxRecord> boxes_;
  std::deque<int> menuChoices_;
  std::vector<PopupRecord> popups_;
  std::vector<std::string> opened_;
  std::optional<int> exitCode_;
  std::vector<Skin> skins_;
  std::function<std::intptr_t(const SentMessage&)> messageHandler_;
  std::vector<SentMessage> sent_;
  int preparedBrowsers_ = 0;

  std::mutex workersMu_;
  std::vector<std::thread> workers_;
  int workersStarted_ = 0;
  std::atomic<int> workersRunning_{0};
};

}  // namespace zorvik::ui
