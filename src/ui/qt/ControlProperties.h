#pragma once
// Reading and writing a control's caption, colour and picture the way its widget holds them.

#include <QColor>
#include <QString>

#include <string_view>

#include "ui/WindowLayer.h"

class QWidget;

namespace zorvik::ui::qt {

struct QtControl;

QColor ToQColor(Colour colour);
void ApplyTextColour(QtControl& control, Colour colour);

// Captions of windows and controls; "\r\n" in multi-line text as the handlers write it.
void SetControlText(QtControl& control, const QString& text);
QString ControlText(const QtControl& control);
// Adds text at the end of an edit box.
void AppendControlText(QtControl& control, const QString& text);

// Shows picture bytes (JPEG, BMP, GIF...) in a picture box; anything else empties it.
void SetControlPicture(QtControl& control, std::string_view bytes);

}  // namespace zorvik::ui::qt
