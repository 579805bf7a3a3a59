#include "ui/qt/ListViewMessages.h"

#include <QFile>
#include <QPalette>
#include <QPixmap>
#include <QTreeWidget>

namespace zorvik::ui::qt {
namespace {

constexpr std::uint32_t kSourceUrl = 2;

std::intptr_t ItemPosition(QTreeWidget& list, std::uintptr_t item, std::intptr_t lparam) {
  auto* point = reinterpret_cast<ListPoint*>(lparam);
  if (!point) return 0;
  point->x = 0;
  point->y = static_cast<std::int32_t>(item) * ListRowHeight(list);
  return 1;
}

// The image tiles the rows' background; the rows' own background stays clear over it.
std::intptr_t SetBackgroundImage(QTreeWidget& list, std::intptr_t lparam) {
  const auto* record = reinterpret_cast<const ListBackgroundImage*>(lparam);
  if (!record) return 0;
  QPalette palette = list.viewport()->palette();
  if (!(record->flags & kSourceUrl) || !record->image) {
    palette.setBrush(QPalette::Base, list.palette().brush(QPalette::Base));
    list.viewport()->setPalette(palette);
    return 1;
  }
  QPixmap tile;
  if (!tile.load(QFile::decodeName(record->image))) return 0;
  palette.setBrush(QPalette::Base, QBrush(tile));
  list.viewport()->setPalette(palette);
  list.viewport()->setAutoFillBackground(true);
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
