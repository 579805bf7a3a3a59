#pragma once
// The main window's login box and member panel.

#include "app/Context.h"

namespace zorvik::member {

void InstallLoginPanel(const app::Context& ctx);

}  // namespace zorvik::member
