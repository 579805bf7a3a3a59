/*
 * Turns a window's layout table into live Qt widgets. Build makes the top-level window and walks
 * the controls in table order, giving each to MakeControl. MakeControl handles timers itself, gets
 * every other widget from MakeWidget (browser boxes through MakeBrowserBox), then places it and
 * hands it to events_ to watch. Menus are made last. The QtWindow keeps a pointer to the layout,
 * so the layout must outlive the window.
 */
#include "ui/qt/WindowBuilder.h"

#include <QGroupBox>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QTimer>
#include <QTreeWidget>

#include "ui/qt/AccessibleLabels.h"
#include "ui/qt/BrowserModule.h"
#include "ui/qt/BuiltInPictures.h"
#include "ui/qt/ControlEvents.h"
#include "ui/qt/ControlProperties.h"
#include "ui/qt/GbkText.h"
#include "ui/qt/ListRows.h"

namespace zorvik::ui::qt {
namespace {

// Align::Left and any value not listed both give left alignment; all three are centred vertically.
Qt::Alignment AlignmentOf(Align align) {
  switch (align) {
    case Align::Centre:
      return Qt::AlignHCenter | Qt::AlignVCenter;
    case Align::Right:
      return Qt::AlignRight | Qt::AlignVCenter;
    default:
      return Qt::AlignLeft | Qt::AlignVCenter;
  }
}

QLabel* MakeLabel(const QString& text, QWidget* parent, ControlKind kind) {
  auto* label = new QLabel(parent);
  label->setProperty(kAccessibleKindProperty, static_cast<int>(kind));
  label->setTextFormat(Qt::PlainText);
  label->setText(text);
  return label;
}

// Makes a flat, row-selecting list with one column per layout column, each with the table's title,
// alignment and width.
QTreeWidget* MakeList(const ControlLayout& layout, QWidget* parent) {
  auto* list = new QTreeWidget(parent);
  list->setRootIsDecorated(false);
  list->setItemsExpandable(false);
  list->setUniformRowHeights(true);
  list->setAllColumnsShowFocus(true);
  list->setSelectionBehavior(QAbstractItemView::SelectRows);
  list->setSelectionMode(layout.singleSelection ? QAbstractItemView::SingleSelection
                                                : QAbstractItemView::ExtendedSelection);
  list->setColumnCount(static_cast<int>(layout.columns.size()));
  list->header()->setStretchLastSection(false);
  list->header()->setSectionsMovable(false);
  QTreeWidgetItem* header = list->headerItem();
  // The header item takes the titles and alignments here; the columns' own widths and visibility
  // are set on the list.
  for (int i = 0; i < static_cast<int>(layout.columns.size()); ++i) {
    const ColumnLayout& column = layout.columns[i];
    header->setText(i, FromGbk(column.title));
    header->setTextAlignment(i, AlignmentOf(column.align));
    list->setColumnWidth(i, column.width);
    list->setColumnHidden(i, column.width == 0);  // a zero width keeps the column out of sight
  }
  return list;
}

// Keeps each list's alignments so that new rows take them.
void RememberAlignments(QtControl& control, const ControlLayout& layout) {
  // Appended in column order, so entry i holds the alignment of column i.
  for (const ColumnLayout& column : layout.columns)
    control.columnAlignments.push_back(static_cast<int>(AlignmentOf(column.align)));
}

}  // namespace

std::unique_ptr<QtWindow> WindowBuilder::Build(const WindowLayout& layout) {
  auto window = std::make_unique<QtWindow>();
  window->name = layout.name;
  window->layout = &layout;
  window->widget = std::make_unique<QWidget>(nullptr, Qt::Window);
  QWidget* top = window->widget.get();
  top->setObjectName(QString::fromStdString(layout.name));
  top->setWindowTitle(FromGbk(layout.caption));
  top->setAttribute(Qt::WA_DeleteOnClose, false);
  top->setFocusPolicy(Qt::ClickFocus);
  // The table gives the outer size; the client area is what the decorations leave.
  const QSize client = QSize(layout.width, layout.height) - NominalFrame(layout.resizable);
  // For example, a 400 by 300 table size gives a client area of 400 by 300 less NominalFrame,
  // whose size depends on whether the window can be resized.
  top->setGeometry(layout.left, layout.top, client.width(), client.height());
  // A fixed-size window keeps the client size the table asked for.
  if (!layout.resizable) top->setFixedSize(client);
  for (const ControlLayout& c : layout.controls) {
    QWidget* parent = top;
    // The control goes on the top widget unless its named parent is found and has a widget (a
    // timer has none).
    if (!c.parent.empty()) {
      const QtControl* p = window->Find(c.parent);
      if (p && p->widget) parent = p->widget;
    }
    window->controls.push_back(MakeControl(c, *window, parent));
  }
  MakeMenus(layout, *window);
  events_.WatchWindow(top, layout.name);
  return window;
}

std::unique_ptr<QtControl> WindowBuilder::MakeControl(const ControlLayout& layout, QtWindow& window,
                                                      QWidget* parent) {
  auto control = std::make_unique<QtControl>();
  control->name = layout.name;
  control->kind = layout.kind;
  // A timer has no widget. It keeps its table rectangle, and it returns before the watch and
  // colour steps below.
  if (layout.kind == ControlKind::Timer) {
    control->timer = new QTimer(window.widget.get());
    control->timerPlace = QRect(layout.left, layout.top, layout.width, layout.height);
    // The names are copied so the slot does not depend on the window or the layout. Using events_
    // as the context object ends the connection when events_ goes.
    const std::string name = window.name, timerName = layout.name;
    QObject::connect(control->timer, &QTimer::timeout, &events_, [this, name, timerName] {
      events_.Sink().Raise(MakeEvent(EventKind::Timer, name, timerName));
    });
    return control;
  }
  QWidget* w = MakeWidget(layout, *control, window, parent);
  // Some branches of MakeWidget set this already, because SetControlText works through
  // control.widget; setting it here covers the rest.
  control->widget = w;
  // Assistive technology reads a control's caption as its name (a group box's title follows
  // the handlers); the layout's name is there too, as the description.
  w->setObjectName(FromGbk(layout.name));
  w->setAccessibleDescription(FromGbk(layout.name));
  w->setGeometry(layout.left, layout.top, layout.width, layout.height);
  if (layout.hand || layout.kind == ControlKind::LinkBox) w->setCursor(Qt::PointingHandCursor);
  if (layout.hidden) w->hide();
  // Link boxes take a different text colour from the other controls.
  ApplyTextColour(*control, layout.kind == ControlKind::LinkBox ? 0xFF0000 : 0);
  events_.WatchControl(w, window.name, layout.name, layout.kind);
  return control;
}

QWidget* WindowBuilder::MakeWidget(const ControlLayout& layout, QtControl& control,
                                   QtWindow& window, QWidget* parent) {
  const QString text = FromGbk(layout.text);
  switch (layout.kind) {
    case ControlKind::GroupBox: {
      auto* group = new QGroupBox(parent);
      // Without a filled background, controls under a box shown over them would show through.
      group->setAutoFillBackground(true);  // a box shown over others covers them
      // Set before SetControlText, which reads the widget from the control.
      control.widget = group;
      SetControlText(control, text);
      return group;
    }
    case ControlKind::Label:
    case ControlKind::TransparentLabel:
      return MakeLabel(text, parent, layout.kind);
    case ControlKind::Button: {
      auto* button = new QPushButton(parent);
      // Without this, a focused button could become the window's default button and take the Enter
      // key.
      button->setAutoDefault(false);
      control.widget = button;
      SetControlText(control, text);
      return button;
    }
    case ControlKind::EditBox:
    case ControlKind::PasswordBox: {
      auto* edit = new QLineEdit(text, parent);
      edit->setAccessibleName(FromGbk(layout.name));
      // The application's style (SkinStyle) shows "*" for each character.
      if (layout.kind == ControlKind::PasswordBox) edit->setEchoMode(QLineEdit::Password);
      return edit;
    }
    case ControlKind::MultiLineEditBox: {
      auto* edit = new QPlainTextEdit(parent);
      edit->setAccessibleName(FromGbk(layout.name));
      control.widget = edit;
      SetControlText(control, text);
      return edit;
    }
    case ControlKind::PictureBox: {
      auto* box = MakeLabel(QString(), parent, layout.kind);
      box->setAlignment(Qt::AlignLeft | Qt::AlignTop);
      box->setAccessibleName(FromGbk(layout.name));
      if (!layout.picture.empty()) box->setPixmap(BuiltInPicture(layout.picture));
      return box;
    }
    case ControlKind::Canvas: {
      auto* canvas = new QWidget(parent);  // its children are clipped to it, as Qt does
      canvas->setAccessibleName(FromGbk(layout.name));
      return canvas;
    }
    case ControlKind::LinkBox: {
      auto* link = MakeLabel(text, parent, layout.kind);
      QFont font = link->font();
      font.setUnderline(true);
      link->setFont(font);
      // The table's link is resolved against the service base kept by the builder.
      control.link = ResolveLink(layout.link, serviceBase_);
      return link;
    }
    case ControlKind::ListView: {
      QTreeWidget* list = MakeList(layout, parent);
      RememberAlignments(control, layout);
      // The control's row store is sized to the layout's column count, matching the list's
      // columns.
      control.rows = std::make_shared<ListRows>(static_cast<int>(layout.columns.size()));
      list->setAccessibleName(FromGbk(layout.name));
      return list;
    }
    case ControlKind::BrowserBox:
      return MakeBrowserBox(control, window, parent);
    case ControlKind::ProgressBar: {
      auto* bar = new QProgressBar(parent);
      // With a range of 0 to 0, a QProgressBar shows a busy indicator until a real range is set.
      bar->setRange(0, 0);
      bar->setValue(0);
      bar->setTextVisible(true);
      bar->setAccessibleName(FromGbk(layout.name));
      return bar;
    }
    // Timers return early in MakeControl, so this case only ends the switch; any kind that reaches
    // the end gets a plain widget.
    case ControlKind::Timer:
      break;
  }
  return new QWidget(parent);
}

QWidget* WindowBuilder::MakeBrowserBox(QtControl& control, QtWindow& window, QWidget* parent) {
  ControlEventSink& sink = events_.Sink();
  const std::string w = window.name, c = control.name;
  // The sink is captured by reference, so it must outlive the browser box; the window and control
  // names are captured by value. Unused arguments stay at empty text, point 0,0, key 0 and index
  // -1.
  auto raise = [&sink, w, c](EventKind kind, QString text = {}, QPoint at = {}, int key = 0,
                             int index = -1) {
    Event e = MakeEvent(kind, w, c);
    e.x = at.x();
    e.y = at.y();
    e.key = key;
    e.index = index;
    e.text = ToGbk(text);
    sink.Raise(e);
  };
  // The scroll position (0 to 10000) and the zoom step (1, -1 or 0) both travel in the event's
  // index field. A followed link does not raise an event; it goes to the sink's
  // BrowserLinkFollowed.
  BrowserEvents events{
      .documentComplete = [raise](const QString& url) { raise(EventKind::DocumentComplete, url); },
      .statusTextChanged = [raise](const QString& s) { raise(EventKind::StatusTextChanged, s); },
      .keyReleased = [raise](int vk) { raise(EventKind::KeyReleased, {}, {}, vk); },
      .rightButtonPressed = [raise](QPoint at) { raise(EventKind::RightButtonPressed, {}, at); },
      .rightButtonReleased = [raise](QPoint at) { raise(EventKind::RightButtonReleased, {}, at); },
      .linkClicked = [&sink](const QString& url) { sink.BrowserLinkFollowed(ToGbk(url)); },
      .scrollChanged = [raise](int at) { raise(EventKind::ScrollChanged, {}, {}, 0, at); },
      .zoomRequested = [raise](int step) { raise(EventKind::ZoomRequested, {}, {}, 0, step); },
  };
  // The view comes from the browser module; the control keeps the box, and the view is its widget.
  control.browser = CreateBrowserBox(parent, std::move(events));
  QWidget* view = control.browser->Widget();
  view->setAccessibleName(FromGbk(control.name));
  return view;
}

// Each menu is a child of the window's widget, so it goes with the window. Menus are stored by
// their table name, and each item becomes a plain action.
void WindowBuilder::MakeMenus(const WindowLayout& layout, QtWindow& window) {
  for (const MenuLayout& m : layout.menus) {
    auto* menu = new QMenu(window.widget.get());
    menu->setTitle(FromGbk(m.name));
    for (const std::string& item : m.items) menu->addAction(FromGbk(item));
    window.menus.emplace(m.name, menu);
  }
}

}  // namespace zorvik::ui::qt
