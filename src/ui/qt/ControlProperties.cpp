/*
 * Maps a control's caption, colour and picture onto whichever Qt widget holds it, chosen by
 * qobject_cast at each call: labels, push buttons, group boxes, line edits or plain-text edits.
 * Text crosses in the handlers' conventions, with "&" meant literally and "\r\n" as the line
 * break, and is turned into Qt's form on the way in and back on the way out, so a caption read
 * back matches the one set. Widgets of other kinds, and a null widget, are ignored by the setters
 * and read back as empty text.
 */
#include "ui/qt/ControlProperties.h"

#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPalette>
#include <QPixmap>
#include <QPlainTextEdit>
#include <QPushButton>

#include "ui/qt/QtWindow.h"

namespace zorvik::ui::qt {
namespace {

// Buttons and group boxes read "&" as a mnemonic; the handlers' text means it literally.
QString EscapeMnemonic(QString text) {
  // Doubling every "&" keeps Qt from taking it as a shortcut marker: "Save & Exit" is stored as
  // "Save && Exit".
  return text.replace(QLatin1Char('&'), QStringLiteral("&&"));
}
QString UnescapeMnemonic(QString text) {
  // The inverse of EscapeMnemonic, so a caption read back from a button or group box equals the
  // text that was set.
  return text.replace(QStringLiteral("&&"), QStringLiteral("&"));
}

// Plain-text edits hold "\n"; the handlers read "\r\n", so "a\nb" comes back as "a\r\nb".
QString ToCrLf(QString text) { return text.replace(QLatin1Char('\n'), QStringLiteral("\r\n")); }
QString FromCrLf(QString text) {
  return text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
}

}  // namespace

// The low byte is red, the next green, the third blue; bits above 24 are ignored. For example
// 0x0000FF gives pure red and 0xFF0000 pure blue.
QColor ToQColor(Colour colour) {
  return QColor(colour & 0xFF, (colour >> 8) & 0xFF, (colour >> 16) & 0xFF);
}

// The colour is kept in the control even when it has no widget, so TextColour still returns it.
// Only the Active and Inactive groups change; the Disabled group keeps the style's own colours.
void ApplyTextColour(QtControl& control, Colour colour) {
  control.colour = colour;
  QWidget* w = control.widget;
  if (!w) return;
  QPalette palette = w->palette();
  for (auto group : {QPalette::Active, QPalette::Inactive}) {
    for (auto role : {QPalette::WindowText, QPalette::Text, QPalette::ButtonText})
      palette.setColor(group, role, ToQColor(colour));
  }
  w->setPalette(palette);
}

void SetControlText(QtControl& control, const QString& text) {
  QWidget* w = control.widget;
  if (auto* label = qobject_cast<QLabel*>(w)) {
    // A picture box's label shows a pixmap, which setText would replace, so captions are not
    // applied to it.
    if (control.kind != ControlKind::PictureBox) label->setText(text);
  } else if (auto* button = qobject_cast<QPushButton*>(w)) {
    button->setText(EscapeMnemonic(text));
  } else if (auto* group = qobject_cast<QGroupBox*>(w)) {
    group->setTitle(EscapeMnemonic(text));
  } else if (auto* edit = qobject_cast<QLineEdit*>(w)) {
    edit->setText(text);
  } else if (auto* multi = qobject_cast<QPlainTextEdit*>(w)) {
    multi->setPlainText(FromCrLf(text));
  }
}

QString ControlText(const QtControl& control) {
  QWidget* w = control.widget;
  if (auto* label = qobject_cast<QLabel*>(w)) {
    return control.kind == ControlKind::PictureBox ? QString() : label->text();
  }
  if (auto* button = qobject_cast<QPushButton*>(w)) return UnescapeMnemonic(button->text());
  if (auto* group = qobject_cast<QGroupBox*>(w)) return UnescapeMnemonic(group->title());
  if (auto* edit = qobject_cast<QLineEdit*>(w)) return edit->text();
  if (auto* multi = qobject_cast<QPlainTextEdit*>(w)) return ToCrLf(multi->toPlainText());
  return {};
}

void AppendControlText(QtControl& control, const QString& text) {
  QWidget* w = control.widget;
  if (auto* edit = qobject_cast<QLineEdit*>(w)) {
    edit->setText(edit->text() + text);
  } else if (auto* multi = qobject_cast<QPlainTextEdit*>(w)) {
    // Moving the cursor first makes the insertion land at the end whatever the user's caret or
    // selection was.
    multi->moveCursor(QTextCursor::End);
    multi->insertPlainText(FromCrLf(text));
  }
}

void SetControlPicture(QtControl& control, std::string_view bytes) {
  // A picture box is a QLabel; any other widget is left as it is.
  auto* box = qobject_cast<QLabel*>(control.widget.data());
  if (!box) return;
  QPixmap picture;
  if (!picture.loadFromData(reinterpret_cast<const uchar*>(bytes.data()),
                            static_cast<uint>(bytes.size()))) {
    // Bytes that Qt cannot decode, empty ones included, leave the box blank rather than showing
    // the old picture.
    box->clear();
    return;
  }
  // A picture larger than its box is shown whole, scaled down; a smaller one as it is.
  if (picture.width() > box->width() || picture.height() > box->height())
    picture = picture.scaled(box->size(), Qt::KeepAspectRatio, Qt::SmoothTransformation);
  box->setPixmap(picture);
}

}  // namespace zorvik::ui::qt
