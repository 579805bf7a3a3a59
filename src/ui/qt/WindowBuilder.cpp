#include "ui/qt/WindowBuilder.h"

#include <QGroupBox>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPlainTextEdit>
#include <QProxyStyle>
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

// A password box shows "*" for every character, as the users know it.
class StarPasswordStyle final : public QProxyStyle {
 public:
  using QProxyStyle::QProxyStyle;
  int styleHint(StyleHint hint, const QStyleOption* option, const QWidget* widget,
                QStyleHintReturn* ret) const override {
    if (hint == SH_LineEdit_PasswordCharacter) return '*';
    return QProxyStyle::styleHint(hint, option, widget, ret);
  }
};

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

QTreeWidget* MakeList(const ControlSpec& spec, QWidget* parent) {
  auto* list = new QTreeWidget(parent);
  list->setRootIsDecorated(false);
  list->setItemsExpandable(false);
  list->setUniformRowHeights(true);
  list->setAllColumnsShowFocus(true);
  list->setSelectionBehavior(QAbstractItemView::SelectRows);
  list->setSelectionMode(spec.singleSelection ? QAbstractItemView::SingleSelection
                                              : QAbstractItemView::ExtendedSelection);
  list->setColumnCount(static_cast<int>(spec.columns.size()));
  list->header()->setStretchLastSection(false);
  list->header()->setSectionsMovable(false);
  QTreeWidgetItem* header = list->headerItem();
  for (int i = 0; i < static_cast<int>(spec.columns.size()); ++i) {
    const ColumnSpec& column = spec.columns[i];
    header->setText(i, FromGbk(column.title));
    header->setTextAlignment(i, AlignmentOf(column.align));
    list->setColumnWidth(i, column.width);
    list->setColumnHidden(i, column.width == 0);  // a zero width keeps the column out of sight
  }
  return list;
}

// Keeps each list's alignments so that new rows take them.
void RememberAlignments(QtControl& control, const ControlSpec& spec) {
  for (const ColumnSpec& column : spec.columns)
    control.columnAlignments.push_back(static_cast<int>(AlignmentOf(column.align)));
}

}  // namespace

std::unique_ptr<QtWindow> WindowBuilder::Build(const WindowSpec& spec) {
  auto window = std::make_unique<QtWindow>();
  window->name = spec.name;
  window->spec = &spec;
  window->widget = std::make_unique<QWidget>(nullptr, Qt::Window);
  QWidget* top = window->widget.get();
  top->setObjectName(QString::fromStdString(spec.name));
  top->setWindowTitle(FromGbk(spec.caption));
  top->setAttribute(Qt::WA_DeleteOnClose, false);
  top->setFocusPolicy(Qt::ClickFocus);
  // The table gives the outer size; the client area is what the decorations leave.
  const QSize client = QSize(spec.width, spec.height) - NominalFrame(spec.resizable);
  top->setGeometry(spec.left, spec.top, client.width(), client.height());
  if (!spec.resizable) top->setFixedSize(client);
  for (const ControlSpec& c : spec.controls) {
    QWidget* parent = top;
    if (!c.parent.empty()) {
      const QtControl* p = window->Find(c.parent);
      if (p && p->widget) parent = p->widget;
    }
    window->controls.push_back(MakeControl(c, *window, parent));
  }
  MakeMenus(spec, *window);
  events_.WatchWindow(top, spec.name);
  return window;
}

std::unique_ptr<QtControl> WindowBuilder::MakeControl(const ControlSpec& spec, QtWindow& window,
                                                      QWidget* parent) {
  auto control = std::make_unique<QtControl>();
  control->name = spec.name;
  control->kind = spec.kind;
  if (spec.kind == ControlKind::Timer) {
    control->timer = new QTimer(window.widget.get());
    control->timerPlace = QRect(spec.left, spec.top, spec.width, spec.height);
    const std::string name = window.name, timerName = spec.name;
    QObject::connect(control->timer, &QTimer::timeout, &events_, [this, name, timerName] {
      events_.Sink().Raise(MakeEvent(EventKind::Timer, name, timerName));
    });
    return control;
  }
  QWidget* w = MakeWidget(spec, *control, window, parent);
  control->widget = w;
  // Assistive technology reads a control's caption as its name (a group box's title follows
  // the handlers); the layout's name is there too, as the description.
  w->setObjectName(FromGbk(spec.name));
  w->setAccessibleDescription(FromGbk(spec.name));
  w->setGeometry(spec.left, spec.top, spec.width, spec.height);
  if (spec.hand || spec.kind == ControlKind::LinkBox) w->setCursor(Qt::PointingHandCursor);
  if (spec.hidden) w->hide();
  ApplyTextColour(*control, spec.kind == ControlKind::LinkBox ? 0xFF0000 : 0);
  events_.WatchControl(w, window.name, spec.name, spec.kind);
  return control;
}

QWidget* WindowBuilder::MakeWidget(const ControlSpec& spec, QtControl& control, QtWindow& window,
                                   QWidget* parent) {
  const QString text = FromGbk(spec.text);
  switch (spec.kind) {
    case ControlKind::GroupBox: {
      auto* group = new QGroupBox(parent);
      group->setAutoFillBackground(true);  // a box shown over others covers them
      control.widget = group;
      SetControlText(control, text);
      return group;
    }
    case ControlKind::Label:
    case ControlKind::TransparentLabel:
      return MakeLabel(text, parent, spec.kind);
    case ControlKind::Button: {
      auto* button = new QPushButton(parent);
      button->setAutoDefault(false);
      control.widget = button;
      SetControlText(control, text);
      return button;
    }
    case ControlKind::EditBox:
    case ControlKind::PasswordBox: {
      auto* edit = new QLineEdit(text, parent);
      edit->setAccessibleName(FromGbk(spec.name));
      if (spec.kind == ControlKind::PasswordBox) {
        static StarPasswordStyle* const stars = new StarPasswordStyle;  // shared, never freed
        edit->setStyle(stars);
        edit->setEchoMode(QLineEdit::Password);
      }
      return edit;
    }
    case ControlKind::MultiLineEditBox: {
      auto* edit = new QPlainTextEdit(parent);
      edit->setAccessibleName(FromGbk(spec.name));
      control.widget = edit;
      SetControlText(control, text);
      return edit;
    }
    case ControlKind::PictureBox: {
      auto* box = MakeLabel(QString(), parent, spec.kind);
      box->setAlignment(Qt::AlignLeft | Qt::AlignTop);
      box->setAccessibleName(FromGbk(spec.name));
      if (!spec.picture.empty()) box->setPixmap(BuiltInPicture(spec.picture));
      return box;
    }
    case ControlKind::Canvas: {
      auto* canvas = new QWidget(parent);  // its children are clipped to it, as Qt does
      canvas->setAccessibleName(FromGbk(spec.name));
      return canvas;
    }
    case ControlKind::LinkBox: {
      auto* link = MakeLabel(text, parent, spec.kind);
      QFont font = link->font();
      font.setUnderline(true);
      link->setFont(font);
      control.link = ResolveLink(spec.link, serviceBase_);
      return link;
    }
    case ControlKind::ListView: {
      QTreeWidget* list = MakeList(spec, parent);
      RememberAlignments(control, spec);
      control.rows = std::make_shared<ListRows>(static_cast<int>(spec.columns.size()));
      list->setAccessibleName(FromGbk(spec.name));
      return list;
    }
    case ControlKind::BrowserBox:
      return MakeBrowserBox(control, window, parent);
    case ControlKind::Timer:
      break;
  }
  return new QWidget(parent);
}

QWidget* WindowBuilder::MakeBrowserBox(QtControl& control, QtWindow& window, QWidget* parent) {
  ControlEventSink& sink = events_.Sink();
  const std::string w = window.name, c = control.name;
  auto raise = [&sink, w, c](EventKind kind, QString text = {}, QPoint at = {}, int key = 0) {
    Event e = MakeEvent(kind, w, c);
    e.x = at.x();
    e.y = at.y();
    e.key = key;
    e.text = ToGbk(text);
    sink.Raise(e);
  };
  BrowserEvents events{
      .documentComplete = [raise](const QString& url) { raise(EventKind::DocumentComplete, url); },
      .statusTextChanged = [raise](const QString& s) { raise(EventKind::StatusTextChanged, s); },
      .keyReleased = [raise](int vk) { raise(EventKind::KeyReleased, {}, {}, vk); },
      .rightButtonPressed = [raise](QPoint at) { raise(EventKind::RightButtonPressed, {}, at); },
      .rightButtonReleased = [raise](QPoint at) { raise(EventKind::RightButtonReleased, {}, at); },
  };
  control.browser = CreateBrowserBox(parent, std::move(events));
  if (!control.browser) return new QWidget(parent);  // no engine: an empty box
  QWidget* view = control.browser->Widget();
  view->setAccessibleName(FromGbk(control.name));
  return view;
}

void WindowBuilder::MakeMenus(const WindowSpec& spec, QtWindow& window) {
  for (const MenuSpec& m : spec.menus) {
    auto* menu = new QMenu(window.widget.get());
    menu->setTitle(FromGbk(m.name));
    for (const std::string& item : m.items) menu->addAction(FromGbk(item));
    window.menus.emplace(m.name, menu);
  }
}

}  // namespace zorvik::ui::qt
