/*
 * SkinStyle is a QProxyStyle that repaints button faces, edit frames, list frames and headers, and
 * group boxes from a Skin's looks, and hands every other element to the base style. SetLooks
 * copies the looks; each drawing override checks whether its matching look is set, so a look that
 * is not set leaves that kind of control in the base style. The group box layout and its painting
 * go through the same subControlRect, so the frame is placed the same way whether it is measured
 * or drawn. Password edits show '*' whatever the base style uses.
 */
#include "ui/qt/SkinStyle.h"

#include <QAbstractScrollArea>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QStyleOption>

#include "ui/qt/ControlProperties.h"

namespace zorvik::ui::qt {
namespace {

// A shape whose border of the given width lies inside rect.
QRectF Inside(const QRect& rect, int borderWidth) {
  // A pen's stroke is centred on the path, so moving each edge in by half the width keeps the
  // whole border inside rect: width 3 turns a 100x30 rect into 97x27 starting at (1.5, 1.5).
  const qreal half = borderWidth / 2.0;
  return QRectF(rect).adjusted(half, half, -half, -half);
}

void DrawRounded(QPainter& painter, const QRect& rect, int radius, int borderWidth,
                 const QBrush& fill, Colour border) {
  painter.save();
  // Antialiasing is turned on only when there are rounded corners, so square edges stay crisp.
  painter.setRenderHint(QPainter::Antialiasing, radius > 0);
  painter.setBrush(fill);
  if (borderWidth > 0) {
    painter.setPen(QPen(ToQColor(border), borderWidth));
  } else {
    // With no pen only the fill is drawn; Inside with width 0 leaves rect unchanged.
    painter.setPen(Qt::NoPen);
  }
  painter.drawRoundedRect(Inside(rect, borderWidth), radius, radius);
  painter.restore();
}

QBrush TopToBottom(const QRect& rect, Colour top, Colour bottom) {
  // The gradient runs down the left edge, so the colour changes only from top to bottom.
  QLinearGradient gradient(rect.topLeft(), rect.bottomLeft());
  gradient.setColorAt(0, ToQColor(top));
  gradient.setColorAt(1, ToQColor(bottom));
  return gradient;
}

// An edit box laid on a picture has the picture for its frame.
bool OnAPicture(const QWidget* widget) {
  // This is true only for a QLineEdit whose parent is a QLabel; a null widget gives false.
  return widget && qobject_cast<const QLineEdit*>(widget) &&
         qobject_cast<const QLabel*>(widget->parentWidget());
}

}  // namespace

SkinStyle::SkinStyle(QStyle* base) : QProxyStyle(base) {}

void SkinStyle::SetLooks(const Skin& skin) {
  button_ = skin.button;
  groupBox_ = skin.groupBox;
  edit_ = skin.edit;
  list_ = skin.list;
}

int SkinStyle::styleHint(StyleHint hint, const QStyleOption* option, const QWidget* widget,
                         QStyleHintReturn* ret) const {
  if (hint == SH_LineEdit_PasswordCharacter) return '*';
  return QProxyStyle::styleHint(hint, option, widget, ret);
}

void SkinStyle::drawPrimitive(PrimitiveElement element, const QStyleOption* option,
                              QPainter* painter, const QWidget* widget) const {
  // PE_Frame is taken over only for scroll areas, so other plain frames keep the base style's
  // look.
  if (element == PE_PanelButtonCommand && button_) {
    DrawButtonFace(*option, *painter);
  } else if (element == PE_FrameLineEdit && edit_) {
    DrawEditFrame(*option, *painter, widget);
  } else if (element == PE_Frame && list_ && qobject_cast<const QAbstractScrollArea*>(widget)) {
    DrawListFrame(*option, *painter);
  } else {
    QProxyStyle::drawPrimitive(element, option, painter, widget);
  }
}

void SkinStyle::drawControl(ControlElement element, const QStyleOption* option, QPainter* painter,
                            const QWidget* widget) const {
  // Both sections and the empty strip after the last section get the header gradient; only
  // sections get a separator.
  if ((element == CE_HeaderSection || element == CE_HeaderEmptyArea) && list_) {
    DrawHeader(*option, *painter, element == CE_HeaderSection);
  } else {
    QProxyStyle::drawControl(element, option, painter, widget);
  }
}

void SkinStyle::drawComplexControl(ComplexControl control, const QStyleOptionComplex* option,
                                   QPainter* painter, const QWidget* widget) const {
  if (control == CC_GroupBox && groupBox_) {
    DrawGroupBox(*option, *painter, widget);
  } else {
    QProxyStyle::drawComplexControl(control, option, painter, widget);
  }
}

// A group box's frame starts half a line down, as the title's middle: a title sits on the
// frame's top line, at the skin's inset, and boxes placed one below the other keep apart.
QRect SkinStyle::subControlRect(ComplexControl control, const QStyleOptionComplex* option,
                                SubControl sub, const QWidget* widget) const {
  // The base rect is kept unless this is a group box with a group-box look set and a group-box
  // option.
  QRect rect = QProxyStyle::subControlRect(control, option, sub, widget);
  if (control != CC_GroupBox || !groupBox_ ||
      !qstyleoption_cast<const QStyleOptionGroupBox*>(option))
    return rect;
  if (sub == SC_GroupBoxLabel) {
    rect.moveLeft(option->rect.left() + groupBox_->titleInset);
  } else if (sub == SC_GroupBoxFrame) {
    // For example, with a font height of 16 the frame starts 8 px below the top, so the title's
    // middle lies on the frame's top line.
    rect.setTop(option->rect.top() + option->fontMetrics.height() / 2);
  }
  return rect;
}

void SkinStyle::DrawButtonFace(const QStyleOption& option, QPainter& painter) const {
  const State state = option.state;
  // The face index is 0 for normal, 1 for hover or focus, 2 for pressed or checked and 3 for
  // disabled. Disabled is tested first, so a disabled checked button uses face 3. faces needs at
  // least four entries.
  std::size_t face = 0;  // normal
  if (!(state & State_Enabled)) {
    face = 3;
  } else if (state & (State_Sunken | State_On)) {
    face = 2;
  } else if (state & (State_MouseOver | State_HasFocus)) {
    face = 1;
  }
  const ButtonFace& f = button_->faces[face];
  DrawRounded(painter, option.rect, button_->radius, button_->borderWidth,
              TopToBottom(option.rect, f.top, f.bottom), f.border);
}

void SkinStyle::DrawEditFrame(const QStyleOption& option, QPainter& painter,
                              const QWidget* widget) const {
  // The picture underneath serves as the frame, so nothing is drawn here.
  if (OnAPicture(widget)) return;
  // A disabled edit that has focus still gets the plain border.
  const bool focus = (option.state & State_HasFocus) && (option.state & State_Enabled);
  DrawRounded(painter, option.rect, edit_->radius, edit_->borderWidth, Qt::NoBrush,
              focus ? edit_->focusBorder : edit_->border);
}

void SkinStyle::DrawListFrame(const QStyleOption& option, QPainter& painter) const {
  DrawRounded(painter, option.rect, 0, list_->borderWidth, Qt::NoBrush, list_->border);
}

void SkinStyle::DrawHeader(const QStyleOption& option, QPainter& painter, bool section) const {
  const QRect r = option.rect;
  painter.save();
  painter.fillRect(r, TopToBottom(r, list_->headerTop, list_->headerBottom));
  painter.setPen(ToQColor(list_->border));
  painter.drawLine(r.bottomLeft(), r.bottomRight());
  if (section) {
    painter.setPen(ToQColor(list_->headerSeparator));
    // The separator stops one pixel above the bottom so it does not paint over the bottom border
    // line.
    painter.drawLine(r.topRight(), r.bottomRight() - QPoint(0, 1));
  }
  painter.restore();
}

void SkinStyle::DrawGroupBox(const QStyleOptionComplex& option, QPainter& painter,
                             const QWidget* widget) const {
  const auto* box = qstyleoption_cast<const QStyleOptionGroupBox*>(&option);
  if (!box) return;
  const GroupBoxLook& look = *groupBox_;
  if (box->subControls & SC_GroupBoxFrame) {
    // The frame comes from this style's own subControlRect, so it starts half a line down.
    const QRect frame = subControlRect(CC_GroupBox, &option, SC_GroupBoxFrame, widget);
    DrawRounded(painter, frame, look.radius, look.borderWidth, ToQColor(look.background),
                look.border);
  }
  if ((box->subControls & SC_GroupBoxLabel) && !box->text.isEmpty()) {
    const QRect label = subControlRect(CC_GroupBox, &option, SC_GroupBoxLabel, widget);
    // Painting the background 3 px past the label on each side breaks the frame's top line around
    // the title.
    painter.fillRect(label.adjusted(-3, 0, 3, 0), ToQColor(look.background));
    painter.save();
    painter.setPen(option.palette.windowText().color());
    drawItemText(&painter, label, Qt::TextShowMnemonic | Qt::AlignLeft | Qt::AlignVCenter,
                 option.palette, option.state & State_Enabled, box->text, QPalette::WindowText);
    painter.restore();
  }
}

}  // namespace zorvik::ui::qt
