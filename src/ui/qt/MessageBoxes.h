#pragma once
// Message boxes by the style numbers the handlers pass: the icon from 16/32/48/64, the
// buttons from the low bits (0 OK, 1 OK and Cancel, 3 Yes/No/Cancel, 4 Yes and No); the
// answer is the pressed button's number (1 OK, 2 Cancel, 6 Yes, 7 No).

#include <QString>

#include <functional>

namespace zorvik::ui::qt {

// Blocks the windows of the calling (GUI) thread until closed; returns the answer.
int ShowModalMessageBox(const QString& text, int style, const QString& title);

// Shows a box that blocks no window and returns at once; done gets the answer.
void ShowModelessMessageBox(const QString& text, int style, const QString& title,
                            std::function<void(int)> done);

}  // namespace zorvik::ui::qt
