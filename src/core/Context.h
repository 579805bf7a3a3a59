#pragma once
// What every handler is given: the window layer, the settings and the program-wide state.

#include "core/ProgramState.h"
#include "core/Settings.h"
#include "ui/WindowLayer.h"

namespace zorvik::core {

struct Context {
  ui::WindowLayer& ui;
  const Settings& settings;
  ProgramState& state;
};

}  // namespace zorvik::core
