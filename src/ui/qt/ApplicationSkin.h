#pragma once
// A skin made the application's own look: its palette, font and style sheet reach every
// widget, those made later too (GUI thread only).

#include "ui/Skin.h"

namespace zorvik::ui::qt {

void ApplySkinToApplication(const Skin& skin);

}  // namespace zorvik::ui::qt
