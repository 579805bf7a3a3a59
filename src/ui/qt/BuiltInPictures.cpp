/*
 * Draws each picture the layouts name into a new pixmap on every call: the book, search frame and
 * loading panel with QPainter, the chevrons decoded from bitmap bytes. BuiltInPicture picks the
 * picture by name.
 */
#include "ui/qt/BuiltInPictures.h"

#include <QPainter>
#include <QPainterPath>

#include "ui/ChevronPictures.h"
#include "ui/Layout.h"

namespace zorvik::ui::qt {
namespace {

const QColor kPanelGrey(212, 208, 200);

QPixmap ClosedBook() {
  QPixmap p(30, 30);
  p.fill(Qt::transparent);
  QPainter g(&p);
  g.setRenderHint(QPainter::Antialiasing);
  g.setPen(QPen(QColor(60, 40, 20), 1));
  g.setBrush(QColor(150, 40, 30));  // cover
  // The half-pixel edges put each 1-pixel antialiased pen on pixel centres, so outlines stay sharp
  // instead of blurring over two pixels.
  g.drawRoundedRect(QRectF(5.5, 2.5, 20, 25), 2, 2);
  g.setBrush(QColor(245, 240, 225));  // page edges
  g.drawRect(QRectF(22.5, 4.5, 3, 21));
  g.setPen(QPen(QColor(230, 200, 120), 1));  // title plate
  g.drawLine(QPointF(9, 9), QPointF(19, 9));
  g.drawLine(QPointF(9, 12), QPointF(17, 12));
  g.setPen(QPen(QColor(90, 20, 15), 2));  // spine
  g.drawLine(QPointF(7, 3), QPointF(7, 27));
  return p;
}

QPixmap SearchFrame() {
  QPixmap p(282, 29);
  p.fill(Qt::transparent);
  QPainter g(&p);
  g.setRenderHint(QPainter::Antialiasing);
  g.setPen(QPen(QColor(127, 157, 185), 1));
  g.setBrush(Qt::white);
  // From 0.5 across 281, the outline's right edge centres on pixel 281, the last of the 282
  // columns.
  g.drawRoundedRect(QRectF(0.5, 0.5, 281, 28), 8, 8);
  return p;
}

QPixmap LoadingPanel() {
  QPixmap p(170, 50);
  p.fill(kPanelGrey);
  QPainter g(&p);
  g.setPen(QColor(64, 64, 64));
  // Without antialiasing a 1-pixel pen covers width plus one pixel: 0 to 169 fills all 170
  // columns, the frame on the outermost pixels.
  g.drawRect(0, 0, 169, 49);
  return p;
}

// The side-panel switch's pictures are the program's own bitmaps (ui/ChevronPictures).
QPixmap Chevrons(bool pointLeft) {
  const std::string bytes = ChevronsBitmap(pointLeft);
  QPixmap p;
  // If the bytes fail to decode, the pixmap stays null.
  p.loadFromData(reinterpret_cast<const uchar*>(bytes.data()), static_cast<uint>(bytes.size()),
                 "BMP");
  return p;
}

}  // namespace

QPixmap BuiltInPicture(std::string_view name) {
  if (name == kPictureClosedBook) return ClosedBook();
  if (name == kPictureSearchFrame) return SearchFrame();
  if (name == kPictureLoadingPanel) return LoadingPanel();
  if (name == kPictureChevronsLeft) return Chevrons(true);
  if (name == kPictureChevronsRight) return Chevrons(false);
  return {};
}

}  // namespace zorvik::ui::qt
