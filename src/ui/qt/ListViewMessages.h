#pragma once
// The list-view messages the handlers send (ui/ListViewMessages.h), answered by a QTreeWidget:
// item position, text background colour and the background image (the striped rows).

#include <cstdint>

#include "ui/ListViewMessages.h"

class QTreeWidget;

namespace zorvik::ui::qt {

using ui::kLvmGetItemPosition;
using ui::kLvmSetBkImageA;
using ui::kLvmSetTextBkColor;
using ui::ListBackgroundImage;
using ui::ListPoint;

// The message's result; 0 for a message the list does not know.
std::intptr_t SendListMessage(QTreeWidget& list, unsigned message, std::uintptr_t wparam,
                              std::intptr_t lparam);

// The height of one row of the list, whether it holds rows or not.
int ListRowHeight(QTreeWidget& list);

}  // namespace zorvik::ui::qt
