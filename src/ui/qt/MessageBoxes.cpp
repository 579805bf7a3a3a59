#include "ui/qt/MessageBoxes.h"

#include <QMessageBox>

#include <memory>

namespace zorvik::ui::qt {
namespace {

QMessageBox::Icon IconOf(int style) {
  // The high nibble picks the icon and the low nibble the buttons: style 36 (32 + 4) is a question
  // with Yes and No.
  switch (style & 0xF0) {
    case 16:
      return QMessageBox::Critical;
    case 32:
      return QMessageBox::Question;
    case 48:
      return QMessageBox::Warning;
    case 64:
      return QMessageBox::Information;
    default:
      return QMessageBox::NoIcon;
  }
}

QMessageBox::StandardButtons ButtonsOf(int style) {
  switch (style & 0x0F) {
    case 1:
      return QMessageBox::Ok | QMessageBox::Cancel;
    case 3:
      return QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel;
    case 4:
      return QMessageBox::Yes | QMessageBox::No;
    default:
      return QMessageBox::Ok;
  }
}

int AnswerOf(QMessageBox::StandardButton button, int style) {
  switch (button) {
    case QMessageBox::Cancel:
      return 2;
    case QMessageBox::Yes:
      return 6;
    case QMessageBox::No:
      return 7;
    case QMessageBox::Ok:
      return 1;
    default:
      // Closing by the title bar, or by Escape with no Cancel button, picks no standard button: an
      // OK-only box then answers 1, any other box 2.
      return (style & 0x0F) == 0 ? 1 : 2;  // closed without a button
  }
}

QMessageBox* MakeBox(const QString& text, int style, const QString& title) {
  auto* box = new QMessageBox(IconOf(style), title, text, ButtonsOf(style));
  box->setTextFormat(Qt::PlainText);
  // With OK as the escape button, Escape on an OK-only box answers 1, as its OK button would.
  if ((style & 0x0F) == 0) box->setEscapeButton(QMessageBox::Ok);
  return box;
}

}  // namespace

int ShowModalMessageBox(const QString& text, int style, const QString& title) {
  // exec runs a nested event loop until the box closes; the unique_ptr deletes the box afterwards.
  std::unique_ptr<QMessageBox> box(MakeBox(text, style, title));
  box->setWindowModality(Qt::ApplicationModal);
  box->exec();
  return AnswerOf(box->standardButton(box->clickedButton()), style);
}

void ShowModelessMessageBox(const QString& text, int style, const QString& title,
                            std::function<void(int)> done) {
  QMessageBox* box = MakeBox(text, style, title);
  box->setWindowModality(Qt::NonModal);
  // The box deletes itself once closed, and the lambda is disconnected with it, so nothing runs on
  // a deleted box.
  box->setAttribute(Qt::WA_DeleteOnClose);
  QObject::connect(box, &QMessageBox::finished, box, [box, style, done = std::move(done)] {
    // Reads the clicked button while the box still exists: finished is emitted before the deferred
    // deletion.
    done(AnswerOf(box->standardButton(box->clickedButton()), style));
  });
  box->show();
  box->raise();
  box->activateWindow();
}

}  // namespace zorvik::ui::qt
