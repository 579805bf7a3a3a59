#pragma once
// The pictures the layouts name (Layout.h), drawn here instead of carried as files.

#include <QPixmap>

#include <string_view>

namespace zorvik::ui::qt {

// The named picture; a null pixmap for an unknown name.
QPixmap BuiltInPicture(std::string_view name);

}  // namespace zorvik::ui::qt
