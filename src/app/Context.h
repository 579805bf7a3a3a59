#pragma once
// What every handler is given: the window layer, the settings and the program-wide state.

#include "app/ProgramState.h"
#include "app/Settings.h"
#include "ui/WindowLayer.h"

namespace zorvik::app {

struct Context {
  ui::WindowLayer& ui;
  const Settings& settings;
  ProgramState& state;
};

}  // namespace zorvik::app
