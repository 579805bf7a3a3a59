#pragma once
// The window-and-control layer: every operation the handlers perform on windows, controls,
// timers, menus, list views, message boxes and the shell. Windows and controls are addressed
// by the names of the layout tables ("MainWindow", "页码_" in GBK); an empty control name
// means the window itself. All texts are GBK. Every operation is safe from any thread.

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "ui/Skin.h"

namespace zorvik::ui {

// Windows colour value 0x00BBGGRR: 255 is red, 0 black, 0x808080 grey.
using Colour = std::uint32_t;

struct Point {
  int x = 0;
  int y = 0;
  bool operator==(const Point&) const = default;
};

struct Size {
  int width = 0;
  int height = 0;
  bool operator==(const Size&) const = default;
};

enum class EventKind {
  Created,              // a window: after its controls exist
  WillBeDestroyed,      // a window: before it goes
  SizeChanged,          // a window
  Clicked,              // a button
  LeftButtonReleased,   // a label, picture box...; x, y relative to the control
  DoubleClicked,        // a list view
  RightButtonPressed,   // a list view
  RightButtonReleased,  // a list view
  GotFocus,             // an edit box
  LostFocus,            // an edit box
  Timer,                // a timer's period elapsed
  MenuItem,             // a menu item chosen; text = the item's caption, index = its place
  LinkOpened,           // a link box clicked, before its link opens
  DocumentComplete,     // a browser box; text = the address
  StatusTextChanged,    // a browser box; text = the status text
  KeyReleased,    // a browser box page; key = virtual-key code (0x25 left, 0x27 right, 0x0D Enter)
  ScrollChanged,  // a browser box page scrolled; index = how far down, 0 (top) to 10000 (bottom)
  ZoomRequested,  // a browser box: Ctrl +, Ctrl -, Ctrl 0 or Ctrl with the wheel; index = the
                  // step: 1 larger, -1 smaller, 0 back to the page's own size
};

struct Event {
  EventKind kind = EventKind::Created;
  std::string window;
  std::string control;  // empty: the window itself; for MenuItem the menu's name
  int x = 0;
  int y = 0;
  int key = 0;
  int index = -1;
  std::string text;
};

using Handler = std::function<void(const Event&)>;

// Message box styles.
inline constexpr int kMbOk = 0;
inline constexpr int kMbWarning = 48;
inline constexpr int kMbInformation = 64;

class WindowLayer {
 public:
  virtual ~WindowLayer() = default;

  // --- Properties (immediate effect) ---
  virtual void SetText(std::string_view window, std::string_view control,
                       std::string_view text) = 0;
  virtual std::string Text(std::string_view window, std::string_view control) = 0;
  // Whether the text the user typed has a GBK form: false when it holds a character that GBK
  // lacks, which Text() gives as "?". Texts set through SetText always have one.
  virtual bool TextFitsGbk(std::string_view window, std::string_view control) = 0;
  virtual void SetVisible(std::string_view window, std::string_view control, bool visible) = 0;
  virtual bool Visible(std::string_view window, std::string_view control) = 0;
  virtual void SetDisabled(std::string_view window, std::string_view control, bool disabled) = 0;
  virtual bool Disabled(std::string_view window, std::string_view control) = 0;
  virtual void SetTextColour(std::string_view window, std::string_view control, Colour colour) = 0;
  virtual Colour TextColour(std::string_view window, std::string_view control) = 0;
  // Picture bytes in JPEG, PNG, BMP or GIF; bytes that are no picture leave the box empty.
  virtual void SetPicture(std::string_view window, std::string_view control,
                          std::string_view bytes) = 0;
  // A link box's address.
  virtual void SetLink(std::string_view window, std::string_view control, std::string_view url) = 0;
  virtual std::string Link(std::string_view window, std::string_view control) = 0;
  // A button's default flag: Enter in the edit box whose focus made it default presses it.
  virtual void SetDefaultButton(std::string_view window, std::string_view control,
                                bool isDefault) = 0;
  virtual bool DefaultButton(std::string_view window, std::string_view control) = 0;
  // A timer's period in ms: positive starts it, a different value restarts the interval,
  // the same value changes nothing, 0 stops it.
  virtual void SetTimerPeriod(std::string_view window, std::string_view control, int ms) = 0;
  virtual int TimerPeriod(std::string_view window, std::string_view control) = 0;
  // Place and size, relative to the parent (a window's relative to the screen).
  // Move leaves omitted values unchanged.
  virtual void Move(std::string_view window, std::string_view control, std::optional<int> left,
                    std::optional<int> top, std::optional<int> width = std::nullopt,
                    std::optional<int> height = std::nullopt) = 0;
  virtual int Left(std::string_view window, std::string_view control) = 0;
  virtual int Top(std::string_view window, std::string_view control) = 0;
  virtual int Width(std::string_view window, std::string_view control) = 0;
  virtual int Height(std::string_view window, std::string_view control) = 0;
  // A window's client area, and its outer size with title bar and borders.
  virtual Size ClientSize(std::string_view window) = 0;
  virtual Size OuterSize(std::string_view window) = 0;

  // --- List views (rows and columns count from 0) ---
  virtual void ClearRows(std::string_view window, std::string_view list) = 0;
  // Appends an empty row; returns its index.
  virtual int AppendRow(std::string_view window, std::string_view list) = 0;
  virtual void SetCell(std::string_view window, std::string_view list, int row, int column,
                       std::string_view text) = 0;
  // Empty for a missing row or column.
  virtual std::string Cell(std::string_view window, std::string_view list, int row, int column) = 0;
  virtual int RowCount(std::string_view window, std::string_view list) = 0;
  // First selected row, -1 if none.
  virtual int Selection(std::string_view window, std::string_view list) = 0;
  // Selects a row (one at a time); a negative row is ignored.
  virtual void SelectRow(std::string_view window, std::string_view list, int row) = 0;
  // Selects the row under the point (relative to the list, as the list's mouse events give
  // it) and returns it; where there is no row the selection is cleared and the result is -1.
  virtual int SelectRowAt(std::string_view window, std::string_view list, Point at) = 0;

  // --- Edit box and browser box ---
  virtual void AppendText(std::string_view window, std::string_view edit,
                          std::string_view text) = 0;
  // Shows a local file in the browser box. The path is as the file system spells it (UTF-8),
  // not GBK like the other texts.
  virtual void Navigate(std::string_view window, std::string_view browser,
                        std::string_view path) = 0;
  // The browser box's current address ("file:///..." with forward slashes).
  virtual std::string BrowserAddress(std::string_view window, std::string_view browser) = 0;
  // Starts the browser box's engine, showing nothing, so that its first page comes sooner;
  // returns at once, and the window thread does the work once the window has drawn what it
  // was given before.
  virtual void PrepareBrowser(std::string_view window, std::string_view browser) = 0;
  // How the box shows its pages, from the page it shows now on: the text's size in percent
  // of the page's own (30 to 300) and the night look (a dark background, light text). The
  // page files stay as they are.
  virtual void SetBrowserLook(std::string_view window, std::string_view browser, int textPercent,
                              bool night) = 0;
  // A one-line notice (GBK) at the top of every page the box shows from the next one on;
  // empty: none.
  virtual void SetBrowserNotice(std::string_view window, std::string_view browser,
                                std::string_view text) = 0;
  // Scrolls the page the box shows: 0 to its top, 10000 to its bottom.
  virtual void ScrollBrowser(std::string_view window, std::string_view browser,
                             int tenThousandths) = 0;

  // --- Progress bar ---
  // How far the task has come: value of maximum (a maximum of 0: under way, how far unknown).
  virtual void SetProgress(std::string_view window, std::string_view bar, int value,
                           int maximum) = 0;

  // --- Windows ---
  // Not modal. Creates the window from its layout and runs its Created handler; a window
  // already open is restored and brought to the front, nothing created again.
  virtual void LoadWindow(std::string_view window) = 0;
  // Closes the window once the running handler has returned.
  virtual void DestroyWindow(std::string_view window) = 0;
  virtual bool IsOpen(std::string_view window) = 0;
  virtual void Focus(std::string_view window, std::string_view control) = 0;
  // A number that identifies the window or control while it exists; 0 when it does not.
  virtual std::uintptr_t Handle(std::string_view window, std::string_view control) = 0;
  // Shows a window's menu at the screen point, else 3 px right of and below the pointer;
  // the chosen item's MenuItem handler runs. Returns the chosen index, -1 when none.
  virtual int PopupMenu(std::string_view window, std::string_view menu,
                        std::optional<Point> at = std::nullopt) = 0;
  // Synchronous message to a control; returns its result.
  virtual std::intptr_t SendMessage(std::string_view window, std::string_view control,
                                    unsigned message, std::uintptr_t wparam,
                                    std::intptr_t lparam) = 0;

  // --- Shell and program ---
  // Style kMbOk, kMbWarning or kMbInformation; title empty means the default "信息：".
  // From the window thread it blocks that thread's windows until closed; from a worker it
  // blocks no window. Returns the button pressed (1 = OK).
  virtual int MessageBox(std::string_view text, int style = kMbOk, std::string_view title = {}) = 0;
  // A message box that blocks no window, as one shown from a worker; returns at once. When
  // the box is closed, answered (if given) runs on the window thread with the button pressed.
  // What an apply step shows where the program must not wait for the user.
  virtual void ShowMessage(std::string_view text, int style = kMbOk, std::string_view title = {},
                           std::function<void(int)> answered = {}) = 0;
  // A dialog that asks where to save a file, over the window, blocking no window; returns at
  // once. The user picks a folder and a name, and one of the kinds of file offered (filters:
  // "name (*.ext)", GBK); when the dialog closes, chosen runs on the window thread with the path
  // (as the file system spells it, UTF-8) and the kind's index, or an empty path when the user
  // cancelled. suggestedName: the name offered first (GBK).
  virtual void AskSavePath(std::string_view window, std::string_view caption,
                           std::string_view suggestedName, const std::vector<std::string>& filters,
                           std::function<void(const std::string& path, int filter)> chosen) = 0;
  // Shows the address in the default browser; returns at once. Only web addresses
  // (IsWebAddress: http and https) are opened; any other address is ignored.
  virtual void OpenAddress(std::string_view url) = 0;
  // Runs the procedure on a new thread; returns at once.
  virtual void StartWorker(std::function<void()> procedure) = 0;
  // Runs the job on a new thread; returns at once. The job touches no control: it computes
  // (fetches, parses, reads files) and returns the step that applies its result, which then
  // runs on the window thread when that thread next handles events, while the layer lasts.
  // An empty step applies nothing. See RunJob (ui/Job.h) for the typed form.
  virtual void StartJob(std::function<std::function<void()>()> job) = 0;
  virtual Point MousePosition() = 0;
  // Ends the program with the exit code: on the window thread at once, after every worker has
  // ended (their fetches cut short); from a worker, the window thread does so as soon as it
  // handles events, and the worker should return.
  virtual void ExitProgram(int code) = 0;

  // --- Look ---
  // Dresses every window, those open and those opened later, in the skin: its palette, font
  // and control looks. Text colours that handlers set stay theirs.
  virtual void ApplySkin(const Skin& skin) = 0;

  // --- Events ---
  // Registers the handler of an event of a window or control; a later registration of the
  // same event replaces the earlier one.
  virtual void On(std::string_view window, std::string_view control, EventKind kind,
                  Handler handler) = 0;
};

}  // namespace zorvik::ui
