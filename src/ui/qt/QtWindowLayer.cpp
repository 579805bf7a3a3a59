/*
 * Implements the window layer on Qt widgets. Nearly every call goes through gui_.Run, which does
 * the work on the GUI thread and blocks the caller until it is done, so its lambdas may capture
 * the arguments by reference. Windows are built by builder_ into windows_, keyed by name, and
 * their handlers' events pass through Raise to handlers_, keyed by window, control and kind. List
 * rows are the exception: lists_, guarded by listsMutex_, lets workers reach a list's ListRows
 * without waiting, and the widget catches up later. Workers and jobs are tracked until EndWorkers
 * closes gui_, after which calls from other threads do nothing and return empty results.
 */
#include "ui/qt/QtWindowLayer.h"

#include <QApplication>
#include <QCursor>
#include <QDesktopServices>
#include <QFileDialog>
#include <QMenu>
#include <QProgressBar>
#include <QPushButton>
#include <QStandardPaths>
#include <QTimer>
#include <QTreeWidget>
#include <QUrl>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <future>
#include <thread>

#include "net/Fetch.h"
#include "ui/GbkCheck.h"
#include "ui/Layout.h"
#include "ui/WebAddress.h"
#include "ui/qt/AccessibleLabels.h"
#include "ui/qt/ApplicationSkin.h"
#include "ui/qt/BrowserBox.h"
#include "ui/qt/BrowserModule.h"
#include "ui/qt/ControlProperties.h"
#include "ui/qt/GbkText.h"
#include "ui/qt/ListRows.h"
#include "ui/qt/ListViewMessages.h"
#include "ui/qt/MessageBoxes.h"

namespace zorvik::ui::qt {
namespace {

// Null for a missing control or for one whose widget is not a list view.
QTreeWidget* ListOf(QtControl* c) {
  return c ? qobject_cast<QTreeWidget*>(c->widget.data()) : nullptr;
}

}  // namespace

// gui_ records the constructing thread as the GUI thread, so the layer is to be made on the thread
// that runs the event loop.
QtWindowLayer::QtWindowLayer(std::string serviceBase)
    : guiObject_(std::make_unique<QObject>()),
      gui_(guiObject_.get()),
      events_(*this),
      builder_(events_, std::move(serviceBase)) {
  InstallAccessibleLabels();
}

QtWindowLayer::~QtWindowLayer() {
  // Workers end first: a worker could otherwise call into a layer whose windows are going.
  EndWorkers();
  // The browser module may still be loading on its own thread; the program must not end,
  // nor Qt go, under it.
  WaitForBrowserModule();
  // Widgets raise events (focus lost...) as they go; no handler runs for a layer that goes.
  tearingDown_ = true;
  // Handlers go before the windows, so events raised as the widgets are destroyed find no code to
  // run, and tearingDown_ already stops Raise.
  handlers_.clear();
  {
    std::lock_guard lock(listsMutex_);
    lists_.clear();
  }
  // Windows go last; their widgets own every control widget, timer and menu.
  windows_.clear();
}

// --- Lookup (GUI thread) ---

QtWindow* QtWindowLayer::FindWindow(std::string_view window) const {
  auto it = windows_.find(window);
  return it == windows_.end() ? nullptr : it->second.get();
}

QtControl* QtWindowLayer::FindControl(std::string_view window, std::string_view control) const {
  QtWindow* w = FindWindow(window);
  return w ? w->Find(control) : nullptr;
}

QWidget* QtWindowLayer::Target(std::string_view window, std::string_view control) const {
  // An empty control name means the window's own widget. A timer control has no widget, so it
  // yields null here.
  if (control.empty()) {
    QtWindow* w = FindWindow(window);
    return w ? w->widget.get() : nullptr;
  }
  QtControl* c = FindControl(window, control);
  return c ? c->widget.data() : nullptr;
}

QtControl* QtWindowLayer::TimerControl(std::string_view window, std::string_view control) const {
  QtControl* c = control.empty() ? nullptr : FindControl(window, control);
  // Null for the window itself and for any control that is not a timer; the property methods below
  // use this to keep a timer's flags and place apart from widgets.
  return c && c->timer ? c : nullptr;
}

QWidget* QtWindowLayer::Widget(std::string_view window, std::string_view control) {
  // Flushing pending rows first means a caller handed the list widget never sees it behind its
  // ListRows.
  if (QtControl* c = control.empty() ? nullptr : FindControl(window, control); c && c->rows)
    ShowRows(window, control);  // whoever looks at the widget sees every row
  return Target(window, control);
}

// --- Properties ---

void QtWindowLayer::SetText(std::string_view window, std::string_view control,
                            std::string_view text) {
  // If gui_ is closed, Run from a worker skips the lambda, so the text is silently not set.
  gui_.Run([&] {
    if (control.empty()) {
      if (QWidget* w = Target(window, control)) w->setWindowTitle(FromGbk(text));
    } else if (QtControl* c = FindControl(window, control)) {
      SetControlText(*c, FromGbk(text));
    }
  });
}

std::string QtWindowLayer::Text(std::string_view window, std::string_view control) {
  // Characters with no GBK form come back altered; TextFitsGbk tells the caller whether that
  // happened.
  return gui_.Run([&]() -> std::string {
    if (control.empty()) {
      QWidget* w = Target(window, control);
      return w ? ToGbk(w->windowTitle()) : std::string();
    }
    QtControl* c = FindControl(window, control);
    return c ? ToGbk(ControlText(*c)) : std::string();
  });
}

bool QtWindowLayer::TextFitsGbk(std::string_view window, std::string_view control) {
  return gui_.Run([&] {
    if (control.empty()) {
      QWidget* w = Target(window, control);
      // A missing window or control counts as fitting, so only text that would really be altered
      // gives false.
      return !w || FitsGbk(w->windowTitle());
    }
    QtControl* c = FindControl(window, control);
    return !c || FitsGbk(ControlText(*c));
  });
}

void QtWindowLayer::SetVisible(std::string_view window, std::string_view control, bool visible) {
  gui_.Run([&] {
    // A timer only records the flag; Target is null for it, so the code below returns at once.
    if (QtControl* t = TimerControl(window, control)) t->timerVisible = visible;
    QWidget* w = Target(window, control);
    // isHidden reflects the widget's own flag, not its parents', so a control set visible inside a
    // hidden window still reads as visible.
    const bool shown = w && !w->isHidden();
    if (!w || shown == visible) return;
    w->setVisible(visible);
    // A control that appears lies above its siblings: shown panels cover what is beneath.
    if (visible) w->raise();
  });
}

bool QtWindowLayer::Visible(std::string_view window, std::string_view control) {
  return gui_.Run([&] {
    if (QtControl* t = TimerControl(window, control)) return t->timerVisible;
    QWidget* w = Target(window, control);
    return w && !w->isHidden();
  });
}

void QtWindowLayer::SetDisabled(std::string_view window, std::string_view control, bool disabled) {
  gui_.Run([&] {
    if (QtControl* t = TimerControl(window, control)) t->timerDisabled = disabled;
    if (QWidget* w = Target(window, control)) w->setDisabled(disabled);
  });
}

bool QtWindowLayer::Disabled(std::string_view window, std::string_view control) {
  return gui_.Run([&] {
    if (QtControl* t = TimerControl(window, control)) return t->timerDisabled;
    QWidget* w = Target(window, control);
    // WA_ForceDisabled is set only by the control's own setDisabled, so a control inside a
    // disabled window still reads as enabled.
    return w && w->testAttribute(Qt::WA_ForceDisabled);
  });
}

void QtWindowLayer::SetTextColour(std::string_view window, std::string_view control,
                                  Colour colour) {
  gui_.Run([&] {
    if (QtControl* c = FindControl(window, control)) ApplyTextColour(*c, colour);
  });
}

Colour QtWindowLayer::TextColour(std::string_view window, std::string_view control) {
  return gui_.Run([&]() -> Colour {
    QtControl* c = FindControl(window, control);
    // A missing control reads as 0, the same as black.
    return c ? c->colour : 0;
  });
}

void QtWindowLayer::SetPicture(std::string_view window, std::string_view control,
                               std::string_view bytes) {
  gui_.Run([&] {
    if (QtControl* c = FindControl(window, control)) SetControlPicture(*c, bytes);
  });
}

void QtWindowLayer::SetLink(std::string_view window, std::string_view control,
                            std::string_view url) {
  gui_.Run([&] {
    if (QtControl* c = FindControl(window, control)) c->link = url;
  });
}

std::string QtWindowLayer::Link(std::string_view window, std::string_view control) {
  return gui_.Run([&]() -> std::string {
    QtControl* c = FindControl(window, control);
    return c ? c->link : std::string();
  });
}

void QtWindowLayer::SetDefaultButton(std::string_view window, std::string_view control,
                                     bool isDefault) {
  gui_.Run([&] {
    QtControl* c = FindControl(window, control);
    auto* button = c ? qobject_cast<QPushButton*>(c->widget.data()) : nullptr;
    if (!button) return;
    // The owner is cleared each time, so setting the flag again binds the button to whichever edit
    // box has the focus now. With no focus in the button's window, or when the flag is cleared,
    // the button has no owner and EnterInEdit lets any edit box press it.
    c->isDefault = isDefault;
    c->defaultOwner = nullptr;
    // The edit box that has the focus now is the one whose Enter presses the button.
    QWidget* focus = QApplication::focusWidget();
    if (isDefault && focus && focus->window() == button->window()) c->defaultOwner = focus;
    button->setDefault(isDefault);
  });
}

bool QtWindowLayer::DefaultButton(std::string_view window, std::string_view control) {
  return gui_.Run([&] {
    QtControl* c = FindControl(window, control);
    return c && c->isDefault;
  });
}

void QtWindowLayer::SetTimerPeriod(std::string_view window, std::string_view control, int ms) {
  gui_.Run([&] {
    QtControl* c = FindControl(window, control);
    if (!c || !c->timer) return;
    // Zero or a negative period stops the timer; TimerPeriod then reports 0.
    if (ms <= 0) {
      c->timer->stop();
    } else if (!c->timer->isActive() || c->timer->interval() != ms) {
      c->timer->start(ms);
    }
  });
}

int QtWindowLayer::TimerPeriod(std::string_view window, std::string_view control) {
  return gui_.Run([&] {
    QtControl* c = FindControl(window, control);
    return c && c->timer && c->timer->isActive() ? c->timer->interval() : 0;
  });
}

void QtWindowLayer::Move(std::string_view window, std::string_view control, std::optional<int> left,
                         std::optional<int> top, std::optional<int> width,
                         std::optional<int> height) {
  gui_.Run([&] {
    // A timer's place is only stored; any part left out keeps its stored value.
    if (QtControl* c = TimerControl(window, control)) {
      QRect& r = c->timerPlace;
      r = QRect(left.value_or(r.x()), top.value_or(r.y()), width.value_or(r.width()),
                height.value_or(r.height()));
      return;
    }
    if (control.empty()) {
      if (QtWindow* w = FindWindow(window)) MoveWindow(*w, left, top, width, height);
      return;
    }
    QWidget* w = Target(window, control);
    if (!w) return;
    // Each part left out keeps the control's current value: Move with only a left value slides the
    // control sideways.
    w->setGeometry(left.value_or(w->x()), top.value_or(w->y()), width.value_or(w->width()),
                   height.value_or(w->height()));
  });
}

int QtWindowLayer::Left(std::string_view window, std::string_view control) {
  return gui_.Run([&] { return Place(window, control).x(); });
}

int QtWindowLayer::Top(std::string_view window, std::string_view control) {
  return gui_.Run([&] { return Place(window, control).y(); });
}

int QtWindowLayer::Width(std::string_view window, std::string_view control) {
  return gui_.Run([&] { return Place(window, control).width(); });
}

int QtWindowLayer::Height(std::string_view window, std::string_view control) {
  return gui_.Run([&] { return Place(window, control).height(); });
}

// A window's place is its outer rectangle on the screen; a control's is relative to its parent.
QRect QtWindowLayer::Place(std::string_view window, std::string_view control) const {
  if (control.empty()) {
    QtWindow* w = FindWindow(window);
    if (!w) return {};
    // A window's pos() is the top-left of its frame, so adding the frame's size gives the outer
    // rectangle.
    return QRect(w->widget->pos(), w->widget->size() + w->Frame());
  }
  QtControl* c = FindControl(window, control);
  if (!c) return {};
  if (c->timer) return c->timerPlace;
  return c->widget ? c->widget->geometry() : QRect();
}

void QtWindowLayer::MoveWindow(QtWindow& window, std::optional<int> left, std::optional<int> top,
                               std::optional<int> width, std::optional<int> height) {
  QWidget* w = window.widget.get();
  // The arguments are outer sizes. With a frame of 10x30 and a client of 400x300, a width of 500
  // and no height give a client of 490x300.
  const QSize frame = window.Frame();
  const QSize outer = w->size() + frame;
  const QSize client =
      QSize(width.value_or(outer.width()), height.value_or(outer.height())) - frame;
  w->move(left.value_or(w->x()), top.value_or(w->y()));
  // A fixed-size window has its minimum equal to its maximum, which would clamp resize; its fixed
  // size moves with it instead.
  if (w->minimumSize() == w->maximumSize()) w->setFixedSize(client);  // a fixed border stays
  w->resize(client);
}

Size QtWindowLayer::ClientSize(std::string_view window) {
  return gui_.Run([&] {
    QWidget* w = Target(window, {});
    // The client area only, without the frame; an unknown window gives an empty Size.
    return w ? Size{w->width(), w->height()} : Size{};
  });
}

Size QtWindowLayer::OuterSize(std::string_view window) {
  return gui_.Run([&] {
    const QRect r = Place(window, {});
    return Size{r.width(), r.height()};
  });
}

// --- List views ---

// Rows and cells live in ListRows: workers change them without a trip to the window thread,
// and the widget follows in batches. Selection belongs to the widget.

std::shared_ptr<ListRows> QtWindowLayer::Rows(std::string_view window, std::string_view list) {
  // Runs on any thread without a trip to the GUI thread. The shared_ptr keeps the rows alive for
  // the caller even if their window closes meanwhile.
  std::lock_guard lock(listsMutex_);
  auto it = lists_.find({std::string(window), std::string(list)});
  return it == lists_.end() ? nullptr : it->second;
}

void QtWindowLayer::ShowRowsSoon(std::string_view window, std::string_view list) {
  if (gui_.IsCurrent()) {
    // On the GUI thread the widget is brought up to date at once; elsewhere it is queued. The
    // names are copied, since the views may not outlive this call.
    ShowRows(window, list);
    return;
  }
  gui_.Post([this, w = std::string(window), l = std::string(list)] { ShowRows(w, l); });
}

void QtWindowLayer::ShowRows(std::string_view window, std::string_view list) {
  QtControl* c = FindControl(window, list);
  QTreeWidget* l = ListOf(c);
  // A list whose window has closed since the post is no longer found, and nothing happens.
  if (l && c->rows) c->rows->ApplyTo(*l, c->columnAlignments, ListRowHeight(*l));
}

void QtWindowLayer::ClearRows(std::string_view window, std::string_view list) {
  // Rows that are unknown, or a change when an update is already queued, post nothing more.
  if (auto rows = Rows(window, list); rows && rows->Clear()) ShowRowsSoon(window, list);
}

int QtWindowLayer::AppendRow(std::string_view window, std::string_view list) {
  auto rows = Rows(window, list);
  // -1 when the window or list is unknown.
  if (!rows) return -1;
  const auto [row, show] = rows->Append();
  if (show) ShowRowsSoon(window, list);
  return row;
}

void QtWindowLayer::SetCell(std::string_view window, std::string_view list, int row, int column,
                            std::string_view text) {
  auto rows = Rows(window, list);
  if (rows && rows->Set(row, column, std::string(text))) ShowRowsSoon(window, list);
}

std::string QtWindowLayer::Cell(std::string_view window, std::string_view list, int row,
                                int column) {
  auto rows = Rows(window, list);
  // Read from the shared rows, so a worker sees its own writes before the widget shows them.
  return rows ? rows->Get(row, column) : std::string();
}

int QtWindowLayer::RowCount(std::string_view window, std::string_view list) {
  auto rows = Rows(window, list);
  return rows ? rows->Count() : 0;
}

int QtWindowLayer::Selection(std::string_view window, std::string_view list) {
  return gui_.Run([&] {
    // Pending rows are shown first so that item indices match row indices.
    ShowRows(window, list);
    QTreeWidget* l = ListOf(FindControl(window, list));
    if (!l) return -1;
    int first = -1;
    for (QTreeWidgetItem* item : l->selectedItems()) {
      const int row = l->indexOfTopLevelItem(item);
      // The lowest selected row wins: with rows 5 and 2 selected the answer is 2. No selection
      // gives -1.
      if (row >= 0 && (first < 0 || row < first)) first = row;
    }
    return first;
  });
}

void QtWindowLayer::SelectRow(std::string_view window, std::string_view list, int row) {
  // A negative row does nothing, and a row past the end is not found.
  if (row < 0) return;
  gui_.Run([&] {
    ShowRows(window, list);
    QTreeWidget* l = ListOf(FindControl(window, list));
    QTreeWidgetItem* item = l ? l->topLevelItem(row) : nullptr;
    if (!item) return;
    l->clearSelection();
    l->setCurrentItem(item);
    item->setSelected(true);
  });
}

int QtWindowLayer::SelectRowAt(std::string_view window, std::string_view list, Point at) {
  return gui_.Run([&] {
    ShowRows(window, list);
    QTreeWidget* l = ListOf(FindControl(window, list));
    if (!l) return -1;
    // Events give points relative to the list; rows live in its viewport, under the header.
    const QPoint inViewport = l->viewport()->mapFrom(l, QPoint(at.x, at.y));
    QTreeWidgetItem* item =
        l->viewport()->rect().contains(inViewport) ? l->itemAt(inViewport) : nullptr;
    // The selection is cleared even when the point hits no row, so a click on empty space selects
    // nothing.
    l->clearSelection();
    l->setCurrentItem(item);
    if (!item) return -1;
    item->setSelected(true);
    return l->indexOfTopLevelItem(item);
  });
}

void QtWindowLayer::RegisterLists(const QtWindow& window, bool add) {
  std::lock_guard lock(listsMutex_);
  for (const auto& c : window.controls) {
    if (!c->rows) continue;
    if (add) {
      // Keyed by window and control name; removed when the window closes, so workers' calls on a
      // closed list find nothing and do nothing.
      lists_[{window.name, c->name}] = c->rows;
    } else {
      lists_.erase({window.name, c->name});
    }
  }
}

// --- Edit box and browser box ---

void QtWindowLayer::AppendText(std::string_view window, std::string_view edit,
                               std::string_view text) {
  gui_.Run([&] {
    // Qt appends only to edit boxes; other controls ignore the call.
    if (QtControl* c = FindControl(window, edit)) AppendControlText(*c, FromGbk(text));
  });
}

void QtWindowLayer::Navigate(std::string_view window, std::string_view browser,
                             std::string_view path) {
  gui_.Run([&] {
    QtControl* c = FindControl(window, browser);
    if (!c || !c->browser) return;
    // The path is UTF-8, not GBK. Anything with "://" or starting with "about:" is an address;
    // anything else, such as "/home/u/page.html", becomes a file URL.
    const QString where = QString::fromUtf8(path.data(), static_cast<qsizetype>(path.size()));
    const bool address = where.contains(QStringLiteral("://")) || where.startsWith("about:");
    c->browser->Navigate(address ? QUrl(where) : QUrl::fromLocalFile(where));
  });
}

std::string QtWindowLayer::BrowserAddress(std::string_view window, std::string_view browser) {
  return gui_.Run([&]() -> std::string {
    QtControl* c = FindControl(window, browser);
    if (!c || !c->browser) return {};
    return ToGbk(c->browser->Address().toString());
  });
}

void QtWindowLayer::PrepareBrowser(std::string_view window, std::string_view browser) {
  // The first post waits behind work already queued at normal priority; from the GUI thread it
  // then queues the start behind the due repaints, which PostBehindRepaints needs to be called
  // from there.
  gui_.Post([this, w = std::string(window), b = std::string(browser)] {
    // The engine's start holds the window thread for a while: the window first shows what it
    // was just given (the rows, the information).
    gui_.PostBehindRepaints([this, w, b] {
      QtControl* c = FindControl(w, b);
      // The window or browser may have gone by the time this runs; it is looked up afresh.
      if (c && c->browser) c->browser->Prepare();
    });
  });
}

void QtWindowLayer::SetBrowserLook(std::string_view window, std::string_view browser,
                                   int textPercent, bool night) {
  gui_.Run([&] {
    QtControl* c = FindControl(window, browser);
    if (!c || !c->browser) return;
    // An unchanged look is not sent again, so the page is not restyled for nothing.
    if (c->look.textPercent == textPercent && c->look.night == night) return;
    c->look.textPercent = textPercent;
    c->look.night = night;
    c->browser->SetLook(c->look);
  });
}

void QtWindowLayer::SetBrowserNotice(std::string_view window, std::string_view browser,
                                     std::string_view text) {
  gui_.Run([&] {
    QtControl* c = FindControl(window, browser);
    if (!c || !c->browser) return;
    const QString notice = FromGbk(text);
    // The notice is compared before SetLook, so an unchanged notice does not touch the page.
    if (c->look.notice == notice) return;  // the page's scripts stay as they are
    c->look.notice = notice;
    c->browser->SetLook(c->look);
  });
}

void QtWindowLayer::ScrollBrowser(std::string_view window, std::string_view browser,
                                  int tenThousandths) {
  gui_.Run([&] {
    QtControl* c = FindControl(window, browser);
    if (c && c->browser) c->browser->ScrollTo(tenThousandths);
  });
}

// --- Windows ---

void QtWindowLayer::LoadWindow(std::string_view window) {
  gui_.Run([&] {
    // An open window is only restored and brought forward; Created does not run twice.
    if (QtWindow* open = FindWindow(window)) {
      QWidget* w = open->widget.get();
      if (w->isMinimized()) w->showNormal();
      Activate(w);
      return;
    }
    const WindowLayout* layout = FindLayout(window);
    if (!layout) return;
    const std::string name = layout->name;
    auto built = windows_.emplace(name, builder_.Build(*layout)).first->second.get();
    // Lists are registered before Created, so its handler and any worker it starts can fill them.
    RegisterLists(*built, true);
    Raise(MakeEvent(EventKind::Created, name));
    // The handler may have removed the window, leaving built dangling, so it is looked up again
    // before use.
    if (FindWindow(name) != built) return;  // the handler closed it already
    built->created = true;
    if (layout->hidden || built->closing) return;
    // The focus is set before the window is shown, so no edit box takes it on its own.
    built->widget->setFocus();  // the window itself, so that no edit box takes the focus unasked
    built->widget->show();
    // Once shown the platform's decorations are known: the outer rectangle is the table's.
    MoveWindow(*built, layout->left, layout->top, layout->width, layout->height);
    Activate(built->widget.get());  // a window that opens takes the focus, as users expect
  });
}

void QtWindowLayer::DestroyWindow(std::string_view window) {
  // Posted, so a handler of the window itself can close it: the close happens after the handler
  // has returned.
  gui_.Post([this, name = std::string(window)] { CloseWindow(name); });
}

void QtWindowLayer::CloseWindow(const std::string& window) {
  QtWindow* w = FindWindow(window);
  // The closing flag stops a second close from a WillBeDestroyed handler or from the widget's own
  // close event.
  if (!w || w->closing) return;
  w->closing = true;
  Raise(MakeEvent(EventKind::WillBeDestroyed, window));
  auto node = windows_.extract(window);
  // Empty when the handler has already taken the window out of the map.
  if (node.empty()) return;
  RegisterLists(*node.mapped(), false);
  // Released so that destroying the node leaves the widget alone; the deferred delete then frees
  // it with every control, timer and menu.
  QWidget* widget = node.mapped()->widget.release();
  widget->hide();
  widget->deleteLater();  // we may be inside one of its own events
}

// At once, as the handlers expect: focus events follow before the next operation.
void QtWindowLayer::Activate(QWidget* window) {
  window->raise();
  window->activateWindow();
  // Some platforms activate a window later or not at all; setting it here makes the change take
  // effect before the next call.
  if (QApplication::activeWindow() != window) QApplication::setActiveWindow(window);
}

void QtWindowLayer::WindowClosing(const std::string& window) {
  // During teardown the windows are destroyed by windows_.clear() and must not be closed a second
  // time.
  if (!tearingDown_) CloseWindow(window);
}

bool QtWindowLayer::IsOpen(std::string_view window) {
  return gui_.Run([&] { return FindWindow(window) != nullptr; });
}

void QtWindowLayer::Focus(std::string_view window, std::string_view control) {
  gui_.Run([&] {
    QWidget* w = Target(window, control);
    if (!w) return;
    // With an empty control only the window is activated; a control also takes the keyboard focus.
    Activate(w->window());  // focus moves only inside the active window
    if (!w->isWindow()) w->setFocus(Qt::OtherFocusReason);
  });
}

std::uintptr_t QtWindowLayer::Handle(std::string_view window, std::string_view control) {
  return gui_.Run([&]() -> std::uintptr_t {
    // The handle is the address of the Qt object: a timer's QTimer, otherwise its widget, or 0 for
    // a missing control or window.
    if (QtControl* c = TimerControl(window, control))
      return reinterpret_cast<std::uintptr_t>(c->timer);
    return reinterpret_cast<std::uintptr_t>(Target(window, control));
  });
}

int QtWindowLayer::PopupMenu(std::string_view window, std::string_view menu,
                             std::optional<Point> at) {
  return gui_.Run([&] {
    QtWindow* w = FindWindow(window);
    auto it = w ? w->menus.find(menu) : decltype(w->menus.end()){};
    if (!w || it == w->menus.end()) return -1;
    // The names are copied before exec, whose nested event loop may close the window or delete the
    // menu; the QPointer then reads null and the answer is -1.
    const std::string windowName = w->name, menuName = it->first;
    QPointer<QMenu> m = it->second;
    // Without a point the menu opens 3 pixels right of and below the cursor.
    const QPoint where = at ? QPoint(at->x, at->y) : QCursor::pos() + QPoint(3, 3);
    QAction* chosen = m->exec(where);
    // The index is the chosen action's position among all the menu's actions.
    const int index = m && chosen ? static_cast<int>(m->actions().indexOf(chosen)) : -1;
    if (index >= 0) {
      Event e = MakeEvent(EventKind::MenuItem, windowName, menuName);
      e.index = index;
      e.text = ToGbk(chosen->text());
      Raise(e);
    }
    return index;
  });
}

std::intptr_t QtWindowLayer::SendMessage(std::string_view window, std::string_view control,
                                         unsigned message, std::uintptr_t wparam,
                                         std::intptr_t lparam) {
  return gui_.Run([&]() -> std::intptr_t {
    // Pending rows are shown first, so a row's position is known for every row that was appended.
    ShowRows(window, control);
    QTreeWidget* l = ListOf(FindControl(window, control));
    return l ? SendListMessage(*l, message, wparam, lparam) : 0;
  });
}

// --- Shell and program ---

int QtWindowLayer::MessageBox(std::string_view text, int style, std::string_view title) {
  // An empty title is replaced by a default caption.
  const QString body = FromGbk(text);
  const QString caption = title.empty() ? QStringLiteral(u"信息：") : FromGbk(title);
  // On the GUI thread the box is modal and exec runs its own event loop.
  if (gui_.IsCurrent()) return ShowModalMessageBox(body, style, caption);
  // From a worker: a box that blocks no window, and the worker waits for its answer, or for
  // the program's end.
  auto answer = std::make_shared<std::promise<int>>();
  std::future<int> result = answer->get_future();
  gui_.Run([&] {
    ShowModelessMessageBox(body, style, caption, [answer](int a) { answer->set_value(a); });
  });
  while (result.wait_for(std::chrono::milliseconds(20)) != std::future_status::ready) {
    // Once the program is ending, a worker stops waiting and takes the answer as 1 (OK).
    if (gui_.Closed()) return 1;
  }
  return result.get();
}

void QtWindowLayer::ShowMessage(std::string_view text, int style, std::string_view title,
                                std::function<void(int)> answered) {
  const QString body = FromGbk(text);
  const QString caption = title.empty() ? QStringLiteral(u"信息：") : FromGbk(title);
  gui_.Run([&] {
    ShowModelessMessageBox(body, style, caption, [this, answered = std::move(answered)](int a) {
      // No answer reaches the caller once the layer is being torn down.
      if (answered && !tearingDown_) answered(a);
    });
  });
}

void QtWindowLayer::SetProgress(std::string_view window, std::string_view bar, int value,
                                int maximum) {
  gui_.Run([&] {
    if (auto* b = qobject_cast<QProgressBar*>(Target(window, bar))) {
      // A negative maximum counts as 0, and the value is clamped into range: 120 out of 100 shows
      // 100.
      b->setRange(0, std::max(maximum, 0));
      b->setValue(std::clamp(value, 0, std::max(maximum, 0)));
    }
  });
}

void QtWindowLayer::AskSavePath(std::string_view window, std::string_view caption,
                                std::string_view suggestedName,
                                const std::vector<std::string>& filters,
                                std::function<void(const std::string&, int)> chosen) {
  QStringList kinds;
  for (const std::string& f : filters) kinds << FromGbk(f);
  const QString title = FromGbk(caption);
  const QString name = FromGbk(suggestedName);
  gui_.Run([&] {
    // Over its window, which it blocks (as a window-modal dialog does) while the others go on;
    // the event loop is not entered here.
    auto* dialog = new QFileDialog(Target(window, ""), title);
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    dialog->setAcceptMode(QFileDialog::AcceptSave);
    dialog->setFileMode(QFileDialog::AnyFile);
    dialog->setNameFilters(kinds);
    dialog->setDirectory(QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation));
    dialog->selectFile(name);
    QObject::connect(dialog, &QFileDialog::finished, dialog,
                     [this, dialog, kinds, chosen = std::move(chosen)](int result) {
                       if (!chosen || tearingDown_) return;
                       const QStringList files = dialog->selectedFiles();
                       if (result != QDialog::Accepted || files.isEmpty()) {
                         // Cancelling, or accepting without a file, answers an empty path and -1.
                         chosen({}, -1);
                         return;
                       }
                       // The path is in the local file-name encoding; the second value is the
                       // chosen filter's position in filters.
                       chosen(QFile::encodeName(files.front()).toStdString(),
                              static_cast<int>(kinds.indexOf(dialog->selectedNameFilter())));
                     });
    dialog->open();
  });
}

void QtWindowLayer::OpenAddress(std::string_view url) {
  gui_.Run([&] { OpenLink(std::string(url)); });
}

void QtWindowLayer::OpenLink(const std::string& link) {
  // Anything that is not a web address is ignored.
  if (!IsWebAddress(link)) return;
  const std::string url(TrimAddress(link));
  if (openAddress_) {
    openAddress_(url);
    return;
  }
  // The address is GBK and is turned into a QString before it becomes a URL.
  QDesktopServices::openUrl(QUrl(FromGbk(url)));
}

void QtWindowLayer::SetOpenAddressHandler(std::function<void(const std::string&)> handler) {
  gui_.Run([&] { openAddress_ = std::move(handler); });
}

void QtWindowLayer::StartWorker(std::function<void()> procedure) {
  std::lock_guard lock(workersMutex_);
  // Checked under the lock that EndWorkers takes to swap the list, so a worker that passes is
  // still in workers_ when the list is swapped and is joined.
  if (gui_.Closed()) return;  // the program is ending: no new work
  // Workers that have ended are joined here, so the list stays as long as the work running.
  std::erase_if(workers_, [](Worker& w) {
    if (!*w.done) return false;
    w.thread.join();
    return true;
  });
  // Counted before the thread starts, so RunningWorkers never misses a worker that has not yet
  // begun.
  ++runningWorkers_;
  auto done = std::make_shared<std::atomic<bool>>(false);
  workers_.push_back({std::thread([this, done, procedure = std::move(procedure)] {
                        procedure();
                        // The count falls before done is set, so by the time a worker can be
                        // joined it is no longer counted.
                        --runningWorkers_;
                        *done = true;
                      }),
                      done});
}

void QtWindowLayer::StartJob(std::function<std::function<void()>()> job) {
  if (gui_.Closed()) return;  // the program is ending: no new work
  // unapplied_ counts a job from its start until its result is applied or dropped. A job whose
  // worker has ended but whose result waits in the queue still counts: runningWorkers_ 0 plus
  // unapplied_ 1 gives 1.
  ++unapplied_;
  StartWorker([this, job = std::move(job)] {
    std::function<void()> apply = job();
    if (!apply || gui_.Closed()) {
      --unapplied_;
      return;
    }
    // Queued to the layer's own object. A result that arrives once the program is ending (the
    // layer lets waiting calls through while it ends its workers) is applied to nothing.
    gui_.Post([this, apply = std::move(apply)] {
      // A result that reaches the queue just before the close is dropped, yet still lowers the
      // count.
      if (!gui_.Closed()) apply();
      --unapplied_;
    });
  });
}

void QtWindowLayer::EndWorkers() {
  // Closed first, so that any Run a worker makes from now on returns at once instead of waiting
  // for this thread.
  gui_.Close();
  net::AbortFetches();
  // The loop repeats because a worker may start further workers before it ends; it stops once a
  // swap finds none.
  while (true) {
    std::vector<Worker> ending;
    {
      std::lock_guard lock(workersMutex_);
      ending.swap(workers_);
    }
    if (ending.empty()) break;
    for (Worker& w : ending) {
      // A worker may be inside a call that waits for this thread: let it through.
      while (!*w.done) {
        // Delivers the calls already queued to the layer's object, so a worker blocked in Run
        // before the close gets its answer and can end.
        QCoreApplication::sendPostedEvents(guiObject_.get(), QEvent::MetaCall);
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
      }
      w.thread.join();
    }
  }
  net::AbortFetches(false);
}

int QtWindowLayer::RunningWorkers() const { return runningWorkers_ + unapplied_; }

Point QtWindowLayer::MousePosition() {
  return gui_.Run([] {
    const QPoint p = QCursor::pos();
    return Point{p.x(), p.y()};
  });
}

void QtWindowLayer::ExitProgram(int code) {
  // A worker's request is posted and it returns; the program then ends from the GUI thread, never
  // in the middle of that worker.
  if (!gui_.IsCurrent()) {
    // A worker asks; the window thread ends the program, after this worker has returned.
    gui_.Post([this, code] { ExitProgram(code); });
    return;
  }
  // Every thread of ours ends first; then no static destructors and no teardown of Qt:
  // procedures registered with at_quick_exit run.
  EndWorkers();
  WaitForBrowserModule();
  net::WaitForHttpLibrary();
  // Flushed by hand, since quick_exit does not flush the C streams.
  std::fflush(nullptr);
  std::quick_exit(code);
}

void QtWindowLayer::ApplySkin(const Skin& skin) {
  gui_.Run([&] { ApplySkinToApplication(skin); });
}

int QtWindowLayer::RunMessageLoop() { return QApplication::exec(); }

// --- Events ---

void QtWindowLayer::On(std::string_view window, std::string_view control, EventKind kind,
                       Handler handler) {
  gui_.Run([&] {
    // A second handler for the same window, control and kind replaces the first; an empty handler
    // counts as none.
    handlers_[{std::string(window), std::string(control), kind}] = std::move(handler);
  });
}

void QtWindowLayer::Raise(const Event& event) {
  if (tearingDown_) return;
  QtWindow* w = FindWindow(event.window);
  if (!w) return;
  // Size changes are dropped before the Created handler has run and while the window is closing.
  if (event.kind == EventKind::SizeChanged && (!w->created || w->closing)) return;
  auto it = handlers_.find({event.window, event.control, event.kind});
  if (it == handlers_.end() || !it->second) return;
  // The handler is copied because it may replace its own map entry, which would destroy the
  // function while it runs.
  Handler handler = it->second;  // the handler may replace itself while it runs
  handler(event);
}

bool QtWindowLayer::EnterInEdit(const std::string& window, QWidget* edit) {
  if (tearingDown_) return false;
  QtWindow* w = FindWindow(window);
  if (!w) return false;
  for (const auto& c : w->controls) {
    // A button bound to one edit box answers only that box; an unbound default button answers any.
    // The first match in creation order wins.
    if (!c->isDefault || (c->defaultOwner && c->defaultOwner != edit)) continue;
    auto* button = qobject_cast<QPushButton*>(c->widget.data());
    // A disabled button, or one hidden within the window, is skipped and the search goes on.
    if (!button || !button->isEnabled() || !button->isVisibleTo(w->widget.get())) continue;
    button->click();
    return true;
  }
  return false;
}

void QtWindowLayer::BrowserLinkFollowed(const std::string& url) {
  if (!tearingDown_) OpenLink(url);
}

void QtWindowLayer::LinkClicked(const std::string& window, const std::string& control) {
  QtControl* c = FindControl(window, control);
  if (!c) return;
  Event e = MakeEvent(EventKind::LinkOpened, window, control);
  // The handler sees the link first and may change it.
  e.text = c->link;
  Raise(e);
  c = FindControl(window, control);  // the handler may have changed or closed it
  // An empty link opens nothing.
  if (c && !c->link.empty()) OpenLink(c->link);
}

}  // namespace zorvik::ui::qt
