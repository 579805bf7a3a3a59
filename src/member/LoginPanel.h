#pragma once
// The main window's login box and member panel.

#include "core/Context.h"

namespace zorvik::member {

void InstallLoginPanel(const core::Context& ctx);

}  // namespace zorvik::member
