#include "ui/qt/ListViewMessages.h"

#include <QFile>
#include <QPaintEvent>
#include <QPainter>
#include <QPixmap>
#include <QTreeWidget>

#include <utility>

namespace zorvik::ui::qt {
namespace {

constexpr char kBackgroundName[] = "zorvikRowBackground";

std::intptr_t ItemPosition(QTreeWidget& list, std::uintptr_t item, std::intptr_t lparam) {
  auto* point = reinterpret_cast<ListPoint*>(lparam);
  if (!point) return 0;
  point->x = 0;
  point->y = static_cast<std::int32_t>(item) * ListRowHeight(list);
  return 1;
}

// A list's background image, painted under the rows before they paint themselves (rows
// paint no background of their own). It is laid from the top of row 0, so it scrolls with
// the rows: a tiled image of two row heights gives every row its own colour at any scroll
// position.
class RowBackground final : public QObject {
 public:
  RowBackground(QTreeWidget& list, QPixmap image, bool tiled)
      : QObject(&list), list_(list), image_(std::move(image)), tiled_(tiled) {
    setObjectName(QLatin1String(kBackgroundName));
    list.viewport()->installEventFilter(this);
    list.viewport()->update();
  }

  bool eventFilter(QObject* watched, QEvent* event) override {
    if (event->type() == QEvent::Paint && watched == list_.viewport())
      Paint(static_cast<QPaintEvent*>(event)->rect());
    return false;  // the list paints its rows on top
  }

 private:
  int RowsTop() const {
    QTreeWidgetItem* first = list_.topLevelItem(0);
    return first ? list_.visualItemRect(first).top() : 0;
  }

  void Paint(const QRect& area) {
    QPainter painter(list_.viewport());
    const int top = RowsTop();
    if (!tiled_) {
      painter.drawPixmap(0, top, image_);
      return;
    }
    const int height = image_.height();
    const int offset = ((area.top() - top) % height + height) % height;
    painter.drawTiledPixmap(area, image_, QPoint(area.left() % image_.width(), offset));
  }

  QTreeWidget& list_;
  const QPixmap image_;
  const bool tiled_;
};

// Replaces the list's background image; an image that cannot be loaded leaves none.
std::intptr_t SetBackgroundImage(QTreeWidget& list, std::intptr_t lparam) {
  const auto* record = reinterpret_cast<const ListBackgroundImage*>(lparam);
  if (!record) return 0;
  delete list.findChild<QObject*>(QLatin1String(kBackgroundName), Qt::FindDirectChildrenOnly);
  list.viewport()->update();
  if (!(record->flags & kLvbkifSourceUrl) || !record->image) return 1;
  QPixmap image;
  if (!image.load(QFile::decodeName(record->image)) || image.isNull()) return 0;
  new RowBackground(list, std::move(image), record->flags & kLvbkifStyleTile);
  return 1;
}

}  // namespace

int ListRowHeight(QTreeWidget& list) {
  static const char kProperty[] = "zorvikRowHeight";
  if (int known = list.property(kProperty).toInt(); known > 0) return known;
  // Measured once, with a probe row as tall as Chinese text makes it; every row then gets it.
  QTreeWidgetItem probe(QStringList(QStringLiteral(u"中Xg")));
  list.addTopLevelItem(&probe);
  int height = list.visualItemRect(&probe).height();
  list.takeTopLevelItem(list.indexOfTopLevelItem(&probe));
  if (height <= 0) height = list.fontMetrics().height() + 2;
  list.setProperty(kProperty, height);
  return height;
}

std::intptr_t SendListMessage(QTreeWidget& list, unsigned message, std::uintptr_t wparam,
                              std::intptr_t lparam) {
  switch (message) {
    case kLvmGetItemPosition:
      return ItemPosition(list, wparam, lparam);
    case kLvmSetTextBkColor:
      return 1;  // rows never paint a background of their own
    case kLvmSetBkImageA:
      return SetBackgroundImage(list, lparam);
    default:
      return 0;
  }
}

}  // namespace zorvik::ui::qt
