/*
 * Keeps an in-memory model of windows and controls built from layouts, so UI code and a test
 * driver run without real windows. All model state sits behind mu_ and worker bookkeeping behind
 * workersMu_; each method locks only to read or change state and unlocks before raising events, so
 * handlers run unlocked and may call back in. Events arrive three ways: raised at once, posted to
 * pending_ for ProcessPendingEvents, or queued in applies_ by jobs, save dialogs and non-modal
 * boxes for ApplyNext. Scripted answers are used first in, first out, and what the program did is
 * recorded for tests to read.
 */
#include "ui/headless/HeadlessWindowLayer.h"

#include <algorithm>
#include <utility>

#include "text/Gbk.h"
#include "ui/GbkCheck.h"
#include "ui/WebAddress.h"

namespace zorvik::ui {

// One entry per control, and one for the window itself under the name "", holding every property
// any kind might use; each setter writes its field whatever the kind, so a field that means
// nothing for a kind simply stays unread.
struct HeadlessWindowLayer::Control {
  std::string name;
  std::string parent;
  ControlKind kind = ControlKind::Label;
  bool isWindow = false;
  std::string text;
  // Cleared by SetText and set by TypeText, so TextFitsGbk can report loss that the stored GBK
  // text no longer shows.
  bool textLostCharacters = false;  // typed with characters that GBK lacks
  bool visible = true;
  bool disabled = false;
  Colour colour = 0;
  std::string picture;
  std::string link;
  bool isDefault = false;
  std::string defaultOwner;  // the edit box whose focus made the button default
  // Timer state: period 0 means stopped, and due is the virtual time of the next firing, kept at 0
  // while stopped.
  int period = 0;
  std::int64_t due = 0;
  int left = 0, top = 0, width = 0, height = 0;
  // The column count from the layout; AppendRow sizes each new row to it and SetCell rejects
  // columns at or beyond it.
  std::size_t columns = 0;
  std::vector<std::vector<std::string>> rows;
  // -1 means no row is selected; ClearRows and a miss in SelectRowAt both return it to -1.
  int selection = -1;
  std::string address;
  BrowserLook look;
  int progress = 0, progressMaximum = 0;
  std::string notice;      // for the pages shown from now on
  std::string pageNotice;  // the one the page shown carries
  // Ten-thousandths of the page height, always clamped to 0..10000 and reset to 0 by Navigate.
  int scroll = 0;
  // Handles come from nextHandle_ stepped by 4 at each creation, so within one layer no two live
  // entries share a handle.
  std::uintptr_t handle = 0;
  // Creation order across all windows of this layer; it breaks ties when two timers are due
  // together and when two default buttons compete for Enter.
  std::int64_t order = 0;
};

// An open window: its layout, its controls keyed by name, the focused control's name ("" when none
// or the window itself) and its frame override.
struct HeadlessWindowLayer::Window {
  const WindowLayout* layout = nullptr;
  std::map<std::string, Control, std::less<>> controls;  // "" is the window itself
  std::string focused;
  // Set by DestroyNow before WillBeDestroyed runs, so a second destroy request made meanwhile is
  // ignored rather than raising the event twice.
  bool closing = false;
  std::optional<Size> frame;  // a window manager's, when a test gave one

  // The frame is the difference between outer and client size; a frame a test gave wins, otherwise
  // the layout's resizable flag picks one of two constants.
  Size Frame() const {
    if (frame) return *frame;
    return layout->resizable ? kResizableFrame : kFixedFrame;
  }
};

namespace {

// Handlers running on this thread, and the windows whose destruction waits for them.
thread_local int tHandlerDepth = 0;
// Each entry pairs the layer with a window name, because one thread may drive several layers and
// RunDeferredDestroys must take only its own.
thread_local std::vector<std::pair<const void*, std::string>> tDeferredDestroys;

bool IsOneLineEdit(ControlKind kind) {
  return kind == ControlKind::EditBox || kind == ControlKind::PasswordBox;
}

// Accepts only bytes that begin with one of the four listed signatures; SetPicture stores an empty
// picture for anything else.
bool IsPicture(std::string_view bytes) {
  return bytes.starts_with("\xFF\xD8") || bytes.starts_with("BM") || bytes.starts_with("GIF8") ||
         bytes.starts_with("\x89PNG");
}

// "file:///" and the path with forward slashes.
std::string FileAddress(std::string_view path) {
  std::string p(path);
  std::replace(p.begin(), p.end(), '\\', '/');
  std::size_t start = p.find_first_not_of('/');
  return "file:///" + (start == std::string::npos ? std::string() : p.substr(start));
}

}  // namespace

// The constructing thread is taken as the window thread, so OnWindowThread-gated work (processing
// events, modal boxes, applying results) happens only there.
HeadlessWindowLayer::HeadlessWindowLayer(std::string serviceBase)
    : serviceBase_(std::move(serviceBase)), windowThread_(std::this_thread::get_id()) {}

// WaitForWorkers still joins every worker, but with destroying_ set it stops running queued
// applies, which could touch program objects already gone.
HeadlessWindowLayer::~HeadlessWindowLayer() {
  destroying_ = true;  // the results that arrive now are applied to nothing
  WaitForWorkers();
}

// --- lookup ---

HeadlessWindowLayer::Window* HeadlessWindowLayer::FindWindow(std::string_view window) {
  auto it = windows_.find(window);
  return it == windows_.end() ? nullptr : it->second.get();
}

// Null both when the window is not open and when it has no control of that name; callers must hold
// mu_.
HeadlessWindowLayer::Control* HeadlessWindowLayer::Find(std::string_view window,
                                                        std::string_view control) {
  Window* w = FindWindow(window);
  if (!w) return nullptr;
  auto it = w->controls.find(control);
  return it == w->controls.end() ? nullptr : &it->second;
}

// The read callback receives a non-const Control under mu_, so AppendRow and SelectRowAt use Read
// to change a control and return a result in one locked step.
template <typename T, typename F>
T HeadlessWindowLayer::Read(std::string_view window, std::string_view control, T fallback, F read) {
  std::lock_guard lock(mu_);
  Control* c = Find(window, control);
  return c ? read(*c) : fallback;
}

template <typename F>
void HeadlessWindowLayer::Write(std::string_view window, std::string_view control, F write) {
  std::lock_guard lock(mu_);
  if (Control* c = Find(window, control)) write(*c);
}

// Walks up the parent chain from the control; shown only if every step up to the window entry is
// visible. A chain that reaches a missing name ends the loop and counts as not shown.
bool HeadlessWindowLayer::ShownLocked(const Window& w, std::string_view control) const {
  for (auto it = w.controls.find(control); it != w.controls.end();
       it = w.controls.find(it->second.parent)) {
    if (!it->second.visible) return false;
    if (it->second.isWindow) return true;
  }
  return false;
}

// Same walk as ShownLocked, with disabled in place of hidden: any disabled ancestor, or the window
// itself disabled, disables the control.
bool HeadlessWindowLayer::EnabledLocked(const Window& w, std::string_view control) const {
  for (auto it = w.controls.find(control); it != w.controls.end();
       it = w.controls.find(it->second.parent)) {
    if (it->second.disabled) return false;
    if (it->second.isWindow) return true;
  }
  return false;
}

// --- properties ---

void HeadlessWindowLayer::SetText(std::string_view window, std::string_view control,
                                  std::string_view text) {
  Write(window, control, [&](Control& c) {
    c.text = text;
    c.textLostCharacters = false;
  });
}

std::string HeadlessWindowLayer::Text(std::string_view window, std::string_view control) {
  return Read(window, control, std::string(), [](Control& c) { return c.text; });
}

// A missing control counts as fitting. Text set directly is checked for being whole GBK, and typed
// text also fails if the conversion dropped characters.
bool HeadlessWindowLayer::TextFitsGbk(std::string_view window, std::string_view control) {
  return Read(window, control, true,
              [](Control& c) { return !c.textLostCharacters && IsWholeGbk(c.text); });
}

void HeadlessWindowLayer::TypeText(std::string_view window, std::string_view edit,
                                   std::string_view utf8) {
  std::string gbk = text::Utf8ToGbk(utf8);
  // Round trip: if converting back to UTF-8 does not give the typed text, some character had no
  // GBK form and was replaced.
  const bool lost = text::GbkToUtf8(gbk) != utf8;
  Write(window, edit, [&](Control& c) {
    c.text = std::move(gbk);
    c.textLostCharacters = lost;
  });
}

void HeadlessWindowLayer::SetVisible(std::string_view window, std::string_view control,
                                     bool visible) {
  Write(window, control, [&](Control& c) { c.visible = visible; });
}

bool HeadlessWindowLayer::Visible(std::string_view window, std::string_view control) {
  return Read(window, control, false, [](Control& c) { return c.visible; });
}

void HeadlessWindowLayer::SetDisabled(std::string_view window, std::string_view control,
                                      bool disabled) {
  Write(window, control, [&](Control& c) { c.disabled = disabled; });
}

bool HeadlessWindowLayer::Disabled(std::string_view window, std::string_view control) {
  return Read(window, control, false, [](Control& c) { return c.disabled; });
}

void HeadlessWindowLayer::SetTextColour(std::string_view window, std::string_view control,
                                        Colour colour) {
  Write(window, control, [&](Control& c) { c.colour = colour; });
}

Colour HeadlessWindowLayer::TextColour(std::string_view window, std::string_view control) {
  return Read(window, control, Colour{0}, [](Control& c) { return c.colour; });
}

void HeadlessWindowLayer::SetPicture(std::string_view window, std::string_view control,
                                     std::string_view bytes) {
  Write(window, control,
        [&](Control& c) { c.picture = IsPicture(bytes) ? std::string(bytes) : std::string(); });
}

std::string HeadlessWindowLayer::Picture(std::string_view window, std::string_view control) {
  return Read(window, control, std::string(), [](Control& c) { return c.picture; });
}

void HeadlessWindowLayer::SetLink(std::string_view window, std::string_view control,
                                  std::string_view url) {
  Write(window, control, [&](Control& c) { c.link = url; });
}

std::string HeadlessWindowLayer::Link(std::string_view window, std::string_view control) {
  return Read(window, control, std::string(), [](Control& c) { return c.link; });
}

// The button remembers which one-line edit had focus when it became default; PressEnter prefers
// such a button for that edit. With no focus, or focus on another kind, it is default for the
// whole window.
void HeadlessWindowLayer::SetDefaultButton(std::string_view window, std::string_view control,
                                           bool isDefault) {
  std::lock_guard lock(mu_);
  Window* w = FindWindow(window);
  Control* c = Find(window, control);
  if (!c) return;
  c->isDefault = isDefault;
  c->defaultOwner.clear();
  if (isDefault && !w->focused.empty()) {
    auto focused = w->controls.find(w->focused);
    if (focused != w->controls.end() && IsOneLineEdit(focused->second.kind)) {
      c->defaultOwner = w->focused;
    }
  }
}

bool HeadlessWindowLayer::DefaultButton(std::string_view window, std::string_view control) {
  return Read(window, control, false, [](Control& c) { return c.isDefault; });
}

// Only a control of kind Timer that is not the window can have a period; negative periods are
// taken as 0, which stops the timer.
void HeadlessWindowLayer::SetTimerPeriod(std::string_view window, std::string_view control,
                                         int ms) {
  std::lock_guard lock(mu_);
  Control* c = Find(window, control);
  if (!c || c->kind != ControlKind::Timer || c->isWindow) return;
  ms = std::max(ms, 0);
  // Setting the same period again keeps the current due time, so re-arming with an unchanged value
  // does not push the next firing back.
  if (ms == c->period) return;
  c->period = ms;
  // Example: at now_ 1000 a period of 250 makes the first firing due at 1250.
  c->due = ms > 0 ? now_ + ms : 0;
}

int HeadlessWindowLayer::TimerPeriod(std::string_view window, std::string_view control) {
  return Read(window, control, 0, [](Control& c) { return c.period; });
}

// Each side left empty keeps its current value, so one call can move without resizing or resize
// without moving.
void HeadlessWindowLayer::Move(std::string_view window, std::string_view control,
                               std::optional<int> left, std::optional<int> top,
                               std::optional<int> width, std::optional<int> height) {
  Write(window, control, [&](Control& c) {
    c.left = left.value_or(c.left);
    c.top = top.value_or(c.top);
    c.width = width.value_or(c.width);
    c.height = height.value_or(c.height);
  });
}

int HeadlessWindowLayer::Left(std::string_view window, std::string_view control) {
  return Read(window, control, 0, [](Control& c) { return c.left; });
}

int HeadlessWindowLayer::Top(std::string_view window, std::string_view control) {
  return Read(window, control, 0, [](Control& c) { return c.top; });
}

int HeadlessWindowLayer::Width(std::string_view window, std::string_view control) {
  return Read(window, control, 0, [](Control& c) { return c.width; });
}

int HeadlessWindowLayer::Height(std::string_view window, std::string_view control) {
  return Read(window, control, 0, [](Control& c) { return c.height; });
}

Size HeadlessWindowLayer::OuterSize(std::string_view window) {
  return Read(window, "", Size{}, [](Control& c) { return Size{c.width, c.height}; });
}

// The window entry's size is the outer size; the client size subtracts the frame and never goes
// below 0. Example: outer 500x400 with a frame of 8x28 gives 492x372.
Size HeadlessWindowLayer::ClientSize(std::string_view window) {
  std::lock_guard lock(mu_);
  Window* w = FindWindow(window);
  if (!w) return {};
  const Control& c = w->controls.at("");
  const Size frame = w->Frame();
  return {std::max(c.width - frame.width, 0), std::max(c.height - frame.height, 0)};
}

// --- list views ---

void HeadlessWindowLayer::ClearRows(std::string_view window, std::string_view list) {
  Write(window, list, [](Control& c) {
    c.rows.clear();
    c.selection = -1;
  });
}

// Returns the new row's index, or -1 for a control that is not a list view, an unknown list, or a
// closed window.
int HeadlessWindowLayer::AppendRow(std::string_view window, std::string_view list) {
  return Read(window, list, -1, [](Control& c) {
    if (c.kind != ControlKind::ListView) return -1;
    c.rows.emplace_back(c.columns);
    return static_cast<int>(c.rows.size()) - 1;
  });
}

void HeadlessWindowLayer::SetCell(std::string_view window, std::string_view list, int row,
                                  int column, std::string_view text) {
  Write(window, list, [&](Control& c) {
    if (row < 0 || row >= static_cast<int>(c.rows.size())) return;
    if (column < 0 || column >= static_cast<int>(c.columns)) return;
    c.rows[row][column] = text;
  });
}

// Checks the row's own width rather than the column count, since both only match for rows made by
// AppendRow.
std::string HeadlessWindowLayer::Cell(std::string_view window, std::string_view list, int row,
                                      int column) {
  return Read(window, list, std::string(), [&](Control& c) {
    if (row < 0 || row >= static_cast<int>(c.rows.size())) return std::string();
    if (column < 0 || column >= static_cast<int>(c.rows[row].size())) return std::string();
    return c.rows[row][column];
  });
}

int HeadlessWindowLayer::RowCount(std::string_view window, std::string_view list) {
  return Read(window, list, 0, [](Control& c) { return static_cast<int>(c.rows.size()); });
}

int HeadlessWindowLayer::Selection(std::string_view window, std::string_view list) {
  return Read(window, list, -1, [](Control& c) { return c.selection; });
}

// A row out of range leaves the selection as it was, unlike DoubleClick and SelectRowAt, which
// clear it.
void HeadlessWindowLayer::SelectRow(std::string_view window, std::string_view list, int row) {
  Write(window, list, [&](Control& c) {
    if (row >= 0 && row < static_cast<int>(c.rows.size())) c.selection = row;
  });
}

// Rows start below the header. Example: a point at y = kListHeaderHeight + 2 * kListRowHeight + 1
// lands in row 2; a point in the header, outside the width or below the last row clears the
// selection.
int HeadlessWindowLayer::SelectRowAt(std::string_view window, std::string_view list, Point at) {
  return Read(window, list, -1, [&](Control& c) {
    const bool inside = at.x >= 0 && at.x < c.width && at.y >= kListHeaderHeight && at.y < c.height;
    const int row = inside ? (at.y - kListHeaderHeight) / kListRowHeight : -1;
    c.selection = row < static_cast<int>(c.rows.size()) ? row : -1;
    return c.selection;
  });
}

// --- edit box and browser box ---

void HeadlessWindowLayer::AppendText(std::string_view window, std::string_view edit,
                                     std::string_view text) {
  Write(window, edit, [&](Control& c) { c.text += text; });
}

// Stores the address at once but posts DocumentComplete, so the load handler runs only when the
// window thread processes pending events, as a real page load finishes later.
void HeadlessWindowLayer::Navigate(std::string_view window, std::string_view browser,
                                   std::string_view path) {
  std::string address;
  {
    std::lock_guard lock(mu_);
    Control* c = Find(window, browser);
    if (!c || c->kind != ControlKind::BrowserBox) return;
    c->address = address = FileAddress(path);
    // The notice is captured per page: a notice set after this call shows only on the next page
    // navigated to.
    c->pageNotice = c->notice;
    c->scroll = 0;
  }
  Event loaded;
  loaded.text = address;
  Post(window, browser, EventKind::DocumentComplete, loaded);
}

std::string HeadlessWindowLayer::BrowserAddress(std::string_view window, std::string_view browser) {
  return Read(window, browser, std::string(), [](Control& c) { return c.address; });
}

void HeadlessWindowLayer::SetBrowserLook(std::string_view window, std::string_view browser,
                                         int textPercent, bool night) {
  Write(window, browser, [&](Control& c) { c.look = {textPercent, night}; });
}

void HeadlessWindowLayer::SetBrowserNotice(std::string_view window, std::string_view browser,
                                           std::string_view text) {
  Write(window, browser, [&](Control& c) { c.notice = text; });
}

void HeadlessWindowLayer::ScrollBrowser(std::string_view window, std::string_view browser,
                                        int tenThousandths) {
  Write(window, browser, [&](Control& c) { c.scroll = std::clamp(tenThousandths, 0, 10000); });
}

// A negative maximum becomes 0 and the value is clamped into 0..maximum; example: (150, 100)
// stores 150 as 100, and (5, -3) stores 0 of 0.
void HeadlessWindowLayer::SetProgress(std::string_view window, std::string_view bar, int value,
                                      int maximum) {
  Write(window, bar, [&](Control& c) {
    c.progressMaximum = std::max(maximum, 0);
    c.progress = std::clamp(value, 0, c.progressMaximum);
  });
}

std::pair<int, int> HeadlessWindowLayer::Progress(std::string_view window, std::string_view bar) {
  return Read(window, bar, std::pair<int, int>{}, [](Control& c) {
    return std::pair<int, int>{c.progress, c.progressMaximum};
  });
}

// Records the request, then takes the next scripted answer, or ("", -1), meaning cancelled, when
// none is left. The callback is queued in applies_ rather than called here, so it runs later
// through ApplyNext.
void HeadlessWindowLayer::AskSavePath(std::string_view window, std::string_view caption,
                                      std::string_view suggestedName,
                                      const std::vector<std::string>& filters,
                                      std::function<void(const std::string&, int)> chosen) {
  std::lock_guard lock(mu_);
  saveDialogs_.push_back(
      {std::string(window), std::string(caption), std::string(suggestedName), filters});
  std::pair<std::string, int> answer{"", -1};
  if (!saveAnswers_.empty()) {
    answer = saveAnswers_.front();
    saveAnswers_.pop_front();
  }
  if (chosen)
    applies_.push_back(
        [chosen = std::move(chosen), answer] { chosen(answer.first, answer.second); });
}

std::vector<SaveDialogRecord> HeadlessWindowLayer::SaveDialogs() {
  std::lock_guard lock(mu_);
  return saveDialogs_;
}

void HeadlessWindowLayer::AnswerSaveDialog(std::string path, int filter) {
  std::lock_guard lock(mu_);
  saveAnswers_.emplace_back(std::move(path), filter);
}

BrowserLook HeadlessWindowLayer::Look(std::string_view window, std::string_view browser) {
  return Read(window, browser, BrowserLook{}, [](Control& c) { return c.look; });
}

std::string HeadlessWindowLayer::PageNotice(std::string_view window, std::string_view browser) {
  return Read(window, browser, std::string(), [](Control& c) { return c.pageNotice; });
}

int HeadlessWindowLayer::Scroll(std::string_view window, std::string_view browser) {
  return Read(window, browser, 0, [](Control& c) { return c.scroll; });
}

// The stored scroll changes even when no ScrollChanged handler exists, but the result is then
// false because it is what Raise returned.
bool HeadlessWindowLayer::ScrollPage(std::string_view window, std::string_view browser,
                                     int tenThousandths) {
  {
    std::lock_guard lock(mu_);
    Control* c = Find(window, browser);
    if (!c || c->kind != ControlKind::BrowserBox || c->address.empty()) return false;
    c->scroll = std::clamp(tenThousandths, 0, 10000);
  }
  Event e;
  e.index = std::clamp(tenThousandths, 0, 10000);
  return Raise(window, browser, EventKind::ScrollChanged, e);
}

// Only counts browser boxes prepared; the control itself is unchanged.
void HeadlessWindowLayer::PrepareBrowser(std::string_view window, std::string_view browser) {
  Write(window, browser, [this](Control& c) {
    if (c.kind == ControlKind::BrowserBox) ++preparedBrowsers_;
  });
}

int HeadlessWindowLayer::PreparedBrowsers() {
  std::lock_guard lock(mu_);
  return preparedBrowsers_;
}

// --- windows ---

void HeadlessWindowLayer::LoadWindow(std::string_view window) {
  {
    std::lock_guard lock(mu_);
    if (FindWindow(window)) {
      front_ = window;
      return;
    }
    const WindowLayout* layout = FindLayout(window);
    if (!layout) return;
    auto w = std::make_unique<Window>();
    w->layout = layout;
    // The window itself lives in its own control map under "", so the property readers and writers
    // work on it with control "".
    Control& self = w->controls[""];
    self.isWindow = true;
    self.name = layout->name;
    self.text = layout->caption;
    self.visible = !layout->hidden;
    self.left = layout->left;
    self.top = layout->top;
    self.width = layout->width;
    self.height = layout->height;
    self.handle = nextHandle_ += 4;
    self.order = nextOrder_++;
    for (const ControlLayout& cs : layout->controls) {
      // Controls are keyed by name, so two layout entries with the same name end up as one control
      // holding the later entry's values.
      Control& c = w->controls[cs.name];
      c.name = cs.name;
      c.parent = cs.parent;
      c.kind = cs.kind;
      c.text = cs.text;
      c.visible = !cs.hidden;
      c.picture = cs.picture;
      c.link = ResolveLink(cs.link, serviceBase_);
      c.left = cs.left;
      c.top = cs.top;
      c.width = cs.width;
      c.height = cs.height;
      c.columns = cs.columns.size();
      c.handle = nextHandle_ += 4;
      c.order = nextOrder_++;
    }
    windows_.emplace(layout->name, std::move(w));
    // Counts every load that built the window, including after it was destroyed and loaded again.
    ++createdCounts_[layout->name];
    front_ = window;
  }
  Raise(window, "", EventKind::Created);
}

// A destroy asked for from inside a handler waits until the outermost handler on this thread
// returns, so the running handler never loses its window or controls under it.
void HeadlessWindowLayer::DestroyWindow(std::string_view window) {
  if (tHandlerDepth > 0) {
    tDeferredDestroys.emplace_back(this, std::string(window));
    return;
  }
  DestroyNow(std::string(window));
}

void HeadlessWindowLayer::Close(std::string_view window) { DestroyWindow(window); }

// The window stays in windows_ while WillBeDestroyed runs, so that handler can still read and
// change its controls; only then is it erased.
void HeadlessWindowLayer::DestroyNow(const std::string& window) {
  {
    std::lock_guard lock(mu_);
    Window* w = FindWindow(window);
    if (!w || w->closing) return;
    w->closing = true;
  }
  Raise(window, "", EventKind::WillBeDestroyed);
  std::lock_guard lock(mu_);
  windows_.erase(window);
  // The new front window is the first open one in name order, not the one opened most recently.
  if (front_ == window) front_ = windows_.empty() ? std::string() : windows_.begin()->first;
}

// Takes one entry at a time and searches again, because each DestroyNow runs handlers that may add
// or remove entries in the list.
void HeadlessWindowLayer::RunDeferredDestroys() {
  while (true) {
    auto it = std::find_if(tDeferredDestroys.begin(), tDeferredDestroys.end(),
                           [this](const auto& entry) { return entry.first == this; });
    if (it == tDeferredDestroys.end()) return;
    std::string window = std::move(it->second);
    tDeferredDestroys.erase(it);
    DestroyNow(window);
  }
}

bool HeadlessWindowLayer::IsOpen(std::string_view window) {
  std::lock_guard lock(mu_);
  return FindWindow(window) != nullptr;
}

// Focusing a control that does not exist, or the one already focused, does nothing. LostFocus on
// the old control runs before GotFocus on the new one; focusing "" (the window) raises only
// LostFocus.
void HeadlessWindowLayer::Focus(std::string_view window, std::string_view control) {
  std::string previous;
  {
    std::lock_guard lock(mu_);
    Window* w = FindWindow(window);
    if (!w || !w->controls.contains(control) || w->focused == control) return;
    previous = std::exchange(w->focused, std::string(control));
  }
  if (!previous.empty()) Raise(window, previous, EventKind::LostFocus);
  if (!control.empty()) Raise(window, control, EventKind::GotFocus);
}

std::uintptr_t HeadlessWindowLayer::Handle(std::string_view window, std::string_view control) {
  return Read(window, control, std::uintptr_t{0}, [](Control& c) { return c.handle; });
}

// A scripted choice at or beyond the item count, or no scripted choice, is recorded as -1 and
// raises nothing. Without a given point the popup is recorded 3 pixels right of and below the
// mouse.
int HeadlessWindowLayer::PopupMenu(std::string_view window, std::string_view menu,
                                   std::optional<Point> at) {
  Event chosen;
  {
    std::lock_guard lock(mu_);
    Window* w = FindWindow(window);
    if (!w) return -1;
    auto layout = std::find_if(w->layout->menus.begin(), w->layout->menus.end(),
                               [&](const MenuLayout& m) { return m.name == menu; });
    if (layout == w->layout->menus.end()) return -1;
    int choice = -1;
    if (!menuChoices_.empty()) {
      choice = menuChoices_.front();
      menuChoices_.pop_front();
    }
    if (choice >= static_cast<int>(layout->items.size())) choice = -1;
    popups_.push_back({std::string(window), std::string(menu),
                       at.value_or(Point{mouse_.x + 3, mouse_.y + 3}), choice});
    if (choice < 0) return -1;
    chosen.index = choice;
    chosen.text = layout->items[choice];
  }
  Raise(window, menu, EventKind::MenuItem, chosen);
  return chosen.index;
}

// Every message is recorded; the reply comes from the test's handler, copied under the lock and
// called without it, or is 0 when no handler is set.
std::intptr_t HeadlessWindowLayer::SendMessage(std::string_view window, std::string_view control,
                                               unsigned message, std::uintptr_t wparam,
                                               std::intptr_t lparam) {
  SentMessage sent{std::string(window), std::string(control), message, wparam, lparam};
  std::function<std::intptr_t(const SentMessage&)> handler;
  {
    std::lock_guard lock(mu_);
    sent_.push_back(sent);
    handler = messageHandler_;
  }
  return handler ? handler(sent) : 0;
}

// --- shell and program ---

int HeadlessWindowLayer::MessageBox(std::string_view text, int style, std::string_view title) {
  // Only a box shown from the window thread is recorded as modal.
  return ShowBox(text, style, title, OnWindowThread());
}

// The answer is taken at once but handed to the callback through applies_, so it runs only when
// ApplyNext runs.
void HeadlessWindowLayer::ShowMessage(std::string_view text, int style, std::string_view title,
                                      std::function<void(int)> answered) {
  const int answer = ShowBox(text, style, title, false);
  if (!answered) return;
  std::lock_guard lock(mu_);
  applies_.push_back([answered = std::move(answered), answer] { answered(answer); });
}

// A handler, when set, answers every box and leaves the scripted answers untouched; without one
// the next scripted answer is used, and with neither the answer is 1.
int HeadlessWindowLayer::ShowBox(std::string_view text, int style, std::string_view title,
                                 bool modal) {
  MessageBoxRecord record{std::string(text), style,
                          title.empty() ? text::Gbk("信息：") : std::string(title), modal};
  std::function<int(const MessageBoxRecord&)> handler;
  int answer = 1;
  {
    std::lock_guard lock(mu_);
    boxes_.push_back(record);
    handler = boxHandler_;
    if (!handler && !boxAnswers_.empty()) {
      answer = boxAnswers_.front();
      boxAnswers_.pop_front();
    }
  }
  return handler ? handler(record) : answer;
}

// Only web addresses are recorded, trimmed; anything else is dropped without record.
void HeadlessWindowLayer::OpenAddress(std::string_view url) {
  if (!IsWebAddress(url)) return;
  std::lock_guard lock(mu_);
  opened_.emplace_back(TrimAddress(url));
}

// The running count goes up before the thread starts, so a test reading WorkersRunning right after
// never misses a worker that has yet to begin.
void HeadlessWindowLayer::StartWorker(std::function<void()> procedure) {
  std::lock_guard lock(workersMu_);
  ++workersRunning_;
  workers_.emplace_back([this, procedure = std::move(procedure)] {
    procedure();
    --workersRunning_;
  });
  ++workersStarted_;
}

// The job runs on the worker thread; the function it returns is the part that must touch the UI,
// so it is queued for the window thread. An empty function means nothing to apply.
void HeadlessWindowLayer::StartJob(std::function<std::function<void()>()> job) {
  StartWorker([this, job = std::move(job)] {
    std::function<void()> apply = job();
    if (!apply) return;
    std::lock_guard lock(mu_);
    applies_.push_back(std::move(apply));
  });
}

// Posted tasks always run before queued applies: an apply runs only when pending_ is empty. It
// returns once both queues are empty, including work added by the tasks it ran.
void HeadlessWindowLayer::ProcessPendingEvents() {
  if (!OnWindowThread()) return;
  while (true) {
    std::function<void()> task;
    {
      std::lock_guard lock(mu_);
      if (!pending_.empty()) {
        task = std::move(pending_.front());
        pending_.pop_front();
      }
    }
    if (task) {
      task();
    } else if (!ApplyNext()) {
      return;
    }
  }
}

// The observer is copied together with the step so a test sees the state exactly after that one
// apply and before the next.
bool HeadlessWindowLayer::ApplyNext() {
  std::function<void()> apply, observer;
  {
    std::lock_guard lock(mu_);
    if (applies_.empty()) return false;
    apply = std::move(applies_.front());
    applies_.pop_front();
    observer = applyObserver_;
  }
  apply();
  if (observer) observer();
  return true;
}

void HeadlessWindowLayer::SetApplyObserver(std::function<void()> observer) {
  std::lock_guard lock(mu_);
  applyObserver_ = std::move(observer);
}

Point HeadlessWindowLayer::MousePosition() {
  std::lock_guard lock(mu_);
  return mouse_;
}

void HeadlessWindowLayer::ExitProgram(int code) {
  std::lock_guard lock(mu_);
  exitCode_ = code;
}

// One handler per window, control and kind: registering again replaces it, and an empty handler
// removes it.
void HeadlessWindowLayer::On(std::string_view window, std::string_view control, EventKind kind,
                             Handler handler) {
  std::lock_guard lock(mu_);
  auto key = std::make_tuple(std::string(window), std::string(control), kind);
  if (handler) {
    handlers_[key] = std::move(handler);
  } else {
    handlers_.erase(key);
  }
}

// --- events ---

Handler HeadlessWindowLayer::HandlerFor(std::string_view window, std::string_view control,
                                        EventKind kind) {
  std::lock_guard lock(mu_);
  if (!FindWindow(window)) return {};
  auto it = handlers_.find(std::make_tuple(std::string(window), std::string(control), kind));
  return it == handlers_.end() ? Handler() : it->second;
}

// Depth counts nested handlers on this thread; deferred destroys run only when the outermost one
// returns.
void HeadlessWindowLayer::RunHandler(const Handler& handler, const Event& event) {
  ++tHandlerDepth;
  handler(event);
  if (--tHandlerDepth == 0) RunDeferredDestroys();
}

bool HeadlessWindowLayer::Raise(std::string_view window, std::string_view control, EventKind kind,
                                Event extra) {
  Handler handler = HandlerFor(window, control, kind);
  if (!handler) return false;
  // Kind, window and control always overwrite whatever the caller put in extra.
  extra.kind = kind;
  extra.window = window;
  extra.control = control;
  RunHandler(handler, extra);
  return true;
}

// The click counts as happened even when no handler runs; it fails only for a missing control, the
// window itself, or one hidden or disabled through any ancestor.
bool HeadlessWindowLayer::Click(std::string_view window, std::string_view control) {
  ControlKind kind;
  {
    std::lock_guard lock(mu_);
    Window* w = FindWindow(window);
    Control* c = Find(window, control);
    if (!c || c->isWindow || !ShownLocked(*w, control) || !EnabledLocked(*w, control)) {
      return false;
    }
    kind = c->kind;
  }
  switch (kind) {
    case ControlKind::Button:
      Raise(window, control, EventKind::Clicked);
      break;
    case ControlKind::LinkBox: {
      Raise(window, control, EventKind::LinkOpened);
      // The link is read after LinkOpened, so a handler that changes the link changes what opens.
      std::string link = Link(window, control);
      if (!link.empty()) OpenAddress(link);
      break;
    }
    default: {
      Event at;
      at.x = at.y = 1;
      Raise(window, control, EventKind::LeftButtonReleased, at);
    }
  }
  return true;
}

// Only a list view that is shown and enabled, with every ancestor, can take mouse input; callers
// must hold mu_.
HeadlessWindowLayer::Control* HeadlessWindowLayer::ListUnderMouseLocked(std::string_view window,
                                                                        std::string_view list) {
  Window* w = FindWindow(window);
  Control* c = Find(window, list);
  if (!c || c->kind != ControlKind::ListView || !ShownLocked(*w, list) ||
      !EnabledLocked(*w, list)) {
    return nullptr;
  }
  return c;
}

// The row is selected before DoubleClicked runs so the handler reads it through Selection; a row
// out of range clears the selection.
bool HeadlessWindowLayer::DoubleClick(std::string_view window, std::string_view list, int row) {
  {
    std::lock_guard lock(mu_);
    Control* c = ListUnderMouseLocked(window, list);
    if (!c) return false;
    c->selection = row >= 0 && row < static_cast<int>(c->rows.size()) ? row : -1;
  }
  Raise(window, list, EventKind::DoubleClicked);
  return true;
}

// The selection is left as it is; a handler can select the row under the point through
// SelectRowAt.
bool HeadlessWindowLayer::RightClick(std::string_view window, std::string_view list, Point at) {
  {
    std::lock_guard lock(mu_);
    if (!ListUnderMouseLocked(window, list)) return false;
  }
  Event where;
  where.x = at.x;
  where.y = at.y;
  Raise(window, list, EventKind::RightButtonPressed, where);
  Raise(window, list, EventKind::RightButtonReleased, where);
  return true;
}

bool HeadlessWindowLayer::PressEnter(std::string_view window, std::string_view edit) {
  {
    std::lock_guard lock(mu_);
    Control* c = Find(window, edit);
    if (!c || !IsOneLineEdit(c->kind)) return false;
  }
  // Focus comes first, raising the focus events, as typing into the box would have.
  if (FocusedControl(window) != edit) Focus(window, edit);
  std::string button;
  {
    std::lock_guard lock(mu_);
    Window* w = FindWindow(window);
    if (!w) return false;
    const Control* best = nullptr;
    for (const auto& [name, c] : w->controls) {
      // Candidates are default buttons owned by this edit or by no edit; one owned by another edit
      // is skipped.
      if (!c.isDefault || (c.defaultOwner != edit && !c.defaultOwner.empty())) continue;
      // An owned button beats an unowned one; between equals, the one created earlier wins.
      // Example: unowned button order 5 and button owned by this edit order 9 give the owned one.
      bool better = !best || (c.defaultOwner == edit && best->defaultOwner != edit) ||
                    (c.defaultOwner == best->defaultOwner && c.order < best->order);
      if (better) best = &c;
    }
    // The winning button must still be shown and enabled; if not, Enter does nothing rather than
    // falling back to another button.
    if (!best || !ShownLocked(*w, best->name) || !EnabledLocked(*w, best->name)) return false;
    button = best->name;
  }
  Raise(window, button, EventKind::Clicked);
  return true;
}

// Example: a client of 300x200 in a frame of 8x28 gives an outer size of 308x228.
void HeadlessWindowLayer::ResizeClient(std::string_view window, int clientWidth, int clientHeight) {
  {
    std::lock_guard lock(mu_);
    Window* w = FindWindow(window);
    if (!w) return;
    const Size frame = w->Frame();
    Control& c = w->controls.at("");
    c.width = clientWidth + frame.width;
    c.height = clientHeight + frame.height;
  }
  Raise(window, "", EventKind::SizeChanged);
}

// Keeps the client size fixed by moving the outer size by the change in frame. Example: outer 500
// wide, frame width from 10 to 8, gives 498. No SizeChanged is raised.
void HeadlessWindowLayer::SetWindowFrame(std::string_view window, Size frame) {
  std::lock_guard lock(mu_);
  Window* w = FindWindow(window);
  if (!w) return;
  Control& c = w->controls.at("");
  const Size old = w->Frame();
  c.width += frame.width - old.width;
  c.height += frame.height - old.height;
  w->frame = frame;
}

void HeadlessWindowLayer::Post(std::function<void()> task) {
  std::lock_guard lock(mu_);
  pending_.push_back(std::move(task));
}

void HeadlessWindowLayer::Post(std::string_view window, std::string_view control, EventKind kind,
                               Event extra) {
  // Window and control are copied into the task, since the views passed in may not outlive the
  // call.
  Post([this, window = std::string(window), control = std::string(control), kind,
        extra = std::move(extra)] { Raise(window, control, kind, extra); });
}

// --- scripts and records ---

void HeadlessWindowLayer::AnswerMessageBox(int button) {
  std::lock_guard lock(mu_);
  boxAnswers_.push_back(button);
}

void HeadlessWindowLayer::SetMessageBoxHandler(
    std::function<int(const MessageBoxRecord&)> handler) {
  std::lock_guard lock(mu_);
  boxHandler_ = std::move(handler);
}

std::vector<MessageBoxRecord> HeadlessWindowLayer::MessageBoxes() {
  std::lock_guard lock(mu_);
  return boxes_;
}

void HeadlessWindowLayer::ChooseMenuItem(int index) {
  std::lock_guard lock(mu_);
  menuChoices_.push_back(index);
}

std::vector<PopupRecord> HeadlessWindowLayer::Popups() {
  std::lock_guard lock(mu_);
  return popups_;
}

std::vector<std::string> HeadlessWindowLayer::OpenedAddresses() {
  std::lock_guard lock(mu_);
  return opened_;
}

void HeadlessWindowLayer::ApplySkin(const Skin& skin) {
  std::lock_guard lock(mu_);
  skins_.push_back(skin);
}

std::vector<Skin> HeadlessWindowLayer::AppliedSkins() {
  std::lock_guard lock(mu_);
  return skins_;
}

std::optional<int> HeadlessWindowLayer::ExitCode() {
  std::lock_guard lock(mu_);
  return exitCode_;
}

void HeadlessWindowLayer::SetMessageHandler(
    std::function<std::intptr_t(const SentMessage&)> handler) {
  std::lock_guard lock(mu_);
  messageHandler_ = std::move(handler);
}

std::vector<SentMessage> HeadlessWindowLayer::SentMessages() {
  std::lock_guard lock(mu_);
  return sent_;
}

void HeadlessWindowLayer::SetMousePosition(Point at) {
  std::lock_guard lock(mu_);
  mouse_ = at;
}

// --- virtual clock ---

void HeadlessWindowLayer::AdvanceClock(int ms) {
  std::int64_t target;
  {
    std::lock_guard lock(mu_);
    target = now_ + std::max(ms, 0);
  }
  while (true) {
    std::string window, timer;
    {
      std::lock_guard lock(mu_);
      const Control* next = nullptr;
      for (const auto& [name, w] : windows_) {
        for (const auto& [controlName, c] : w->controls) {
          if (c.period <= 0 || c.due > target) continue;
          // Equal due times go to the control created first.
          if (!next || c.due < next->due || (c.due == next->due && c.order < next->order)) {
            next = &c;
            window = name;
          }
        }
      }
      if (!next) {
        now_ = target;
        return;
      }
      Control& fired = const_cast<Control&>(*next);
      now_ = fired.due;
      // Example: period 100, due 100, AdvanceClock(250) from 0 fires at 100 and 200, ends with
      // now_ 250 and the next firing due at 300.
      fired.due += fired.period;
      timer = fired.name;
    }
    Raise(window, timer, EventKind::Timer);
  }
}

std::int64_t HeadlessWindowLayer::Now() {
  std::lock_guard lock(mu_);
  return now_;
}

// --- workers ---

void HeadlessWindowLayer::WaitForWorkers() {
  // Workers started while others are joined land in a fresh workers_ and are picked up on the next
  // pass.
  while (true) {
    std::vector<std::thread> running;
    {
      std::lock_guard lock(workersMu_);
      running.swap(workers_);
    }
    if (running.empty()) {
      // The results that came in are applied; an apply step may start more work.
      if (OnWindowThread() && !destroying_ && ApplyNext()) continue;
      return;
    }
    for (std::thread& t : running) {
      if (t.get_id() == std::this_thread::get_id()) {
        t.detach();  // a worker waiting for all workers cannot wait for itself
      } else {
        t.join();
      }
    }
  }
}

int HeadlessWindowLayer::WorkersStarted() {
  std::lock_guard lock(workersMu_);
  return workersStarted_;
}

int HeadlessWindowLayer::WorkersRunning() { return workersRunning_; }

// --- state beyond the interface ---

std::string HeadlessWindowLayer::FrontWindow() {
  std::lock_guard lock(mu_);
  return front_;
}

std::string HeadlessWindowLayer::FocusedControl(std::string_view window) {
  std::lock_guard lock(mu_);
  Window* w = FindWindow(window);
  return w ? w->focused : std::string();
}

bool HeadlessWindowLayer::Shown(std::string_view window, std::string_view control) {
  std::lock_guard lock(mu_);
  Window* w = FindWindow(window);
  return w && ShownLocked(*w, control);
}

int HeadlessWindowLayer::CreatedCount(std::string_view window) {
  std::lock_guard lock(mu_);
  auto it = createdCounts_.find(window);
  return it == createdCounts_.end() ? 0 : it->second;
}

}  // namespace zorvik::ui
