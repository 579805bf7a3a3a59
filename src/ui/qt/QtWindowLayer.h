#pragma once
// The window layer on Qt 6 Widgets. Every operation may be called from any thread: it runs
// on the GUI thread (the one that made the layer) and the caller waits for it. List rows and
// cells are kept apart (ListRows), so that a worker filling a list pays no trip to the GUI
// thread per call; the widget follows them within one turn of the event loop.

#include <QObject>
#include <QPointer>

#include <atomic>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <tuple>
#include <vector>

#include "ui/WindowLayer.h"
#include "ui/qt/ControlEvents.h"
#include "ui/qt/GuiThread.h"
#include "ui/qt/QtWindow.h"
#include "ui/qt/WindowBuilder.h"

class QWidget;

namespace zorvik::ui::qt {

class ListRows;

class QtWindowLayer final : public WindowLayer, private ControlEventSink {
 public:
  // Needs the application (MakeApplication); serviceBase fills the layouts' link addresses.
  explicit QtWindowLayer(std::string serviceBase);
  ~QtWindowLayer() override;

  void SetText(std::string_view window, std::string_view control, std::string_view text) override;
  std::string Text(std::string_view window, std::string_view control) override;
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
  void Navigate(std::string_view window, std::string_view browser, std::string_view path) override;
  std::string BrowserAddress(std::string_view window, std::string_view browser) override;
  void PrepareBrowser(std::string_view window, std::string_view browser) override;
  void SetBrowserLook(std::string_view window, std::string_view browser, int textPercent,
                      bool night) override;
  void SetBrowserNotice(std::string_view window, std::string_view browser,
                        std::string_view text) override;
  void ScrollBrowser(std::string_view window, std::string_view browser,
                     int tenThousandths) override;
  void SetProgress(std::string_view window, std::string_view bar, int value, int maximum) override;
  void AskSavePath(std::string_view window, std::string_view caption,
                   std::string_view suggestedName, const std::vector<std::string>& filters,
                   std::function<void(const std::string&, int)> chosen) override;

  void LoadWindow(std::string_view window) override;
  void DestroyWindow(std::string_view window) override;
  bool IsOpen(std::string_view window) override;
  void Focus(std::string_view window, std::string_view control) override;
  std::uintptr_t Handle(std::string_view window, std::string_view control) override;
  int PopupMenu(std::string_view window, std::string_view menu,
                std::optional<Point> at = std::nullopt) override;
  std::intptr_t SendMessage(std::string_view window, std::string_view control, unsigned message,
                            std::uintptr_t wparam, std::intptr_t lparam) override;

  int MessageBox(std::string_view text, int style = kMbOk, std::string_view title = {}) override;
  void ShowMessage(std::string_view text, int style = kMbOk, std::string_view title = {},
                   std::function<void(int)> answered = {}) override;
  void OpenAddress(std::string_view url) override;
  void StartWorker(std::function<void()> procedure) override;
  void StartJob(std::function<std::function<void()>()> job) override;
  Point MousePosition() override;
  void ExitProgram(int code) override;
  void ApplySkin(const Skin& skin) override;

  void On(std::string_view window, std::string_view control, EventKind kind,
          Handler handler) override;

  // The message loop of the GUI thread; returns when the program ends.
  int RunMessageLoop();
  // The widget behind a window or control (GUI thread only); nullptr when there is none.
  QWidget* Widget(std::string_view window, std::string_view control);
  // Replaces the shell's "open" of addresses, e.g. to record them in tests.
  void SetOpenAddressHandler(std::function<void(const std::string& url)> handler);
  // Workers started by StartWorker (jobs among them) that have not ended yet, and jobs whose
  // apply step has not run yet: work that the program has not finished.
  int RunningWorkers() const;
  // Ends every worker before the program or the layer goes (GUI thread): their fetches are
  // cut short, their calls into the layer run nothing from now on, and each is waited for.
  void EndWorkers();

 private:
  // ControlEventSink
  void Raise(const Event& event) override;
  bool EnterInEdit(const std::string& window, QWidget* edit) override;
  void LinkClicked(const std::string& window, const std::string& control) override;
  void WindowClosing(const std::string& window) override;
  void BrowserLinkFollowed(const std::string& url) override;

  QtWindow* FindWindow(std::string_view window) const;
  QtControl* FindControl(std::string_view window, std::string_view control) const;
  QWidget* Target(std::string_view window, std::string_view control) const;
  QtControl* TimerControl(std::string_view window, std::string_view control) const;
  QRect Place(std::string_view window, std::string_view control) const;
  void MoveWindow(QtWindow& window, std::optional<int> left, std::optional<int> top,
                  std::optional<int> width, std::optional<int> height);
  void CloseWindow(const std::string& window);
  void Activate(QWidget* window);
  std::shared_ptr<ListRows> Rows(std::string_view window, std::string_view list);
  void ShowRowsSoon(std::string_view window, std::string_view list);
  void ShowRows(std::string_view window, std::string_view list);
  void RegisterLists(const QtWindow& window, bool add);
  void OpenLink(const std::string& url);

  std::unique_ptr<QObject> guiObject_;
  GuiThread gui_;
  ControlEvents events_;
  WindowBuilder builder_;
  std::map<std::string, std::unique_ptr<QtWindow>, std::less<>> windows_;
  std::map<std::tuple<std::string, std::string, EventKind>, Handler> handlers_;
  // The rows of the open windows' lists, which workers reach without the window thread.
  std::mutex listsMutex_;
  std::map<std::pair<std::string, std::string>, std::shared_ptr<ListRows>, std::less<>> lists_;
  std::function<void(const std::string&)> openAddress_;
  bool tearingDown_ = false;
  std::atomic<int> runningWorkers_{0};  // every worker ends before the layer goes
  std::atomic<int> unapplied_{0};       // jobs whose apply step has yet to run
  // Every worker thread, joined when it has ended (at the next start) or at the end.
  struct Worker {
    std::thread thread;
    std::shared_ptr<std::atomic<bool>> done;
  };
  std::mutex workersMutex_;
  std::vector<Worker> workers_;
};

}  // namespace zorvik::ui::qt
