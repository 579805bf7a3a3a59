#pragma once
// The reader program's start, in its fixed order: the program-wide objects, the end procedure
// that releases them, the class set-up, MainWindow, then the message loop.

#include <functional>

#include "ui/WindowLayer.h"

namespace zorvik::app {

struct ProgramHooks {
  // Runs once MainWindow is loaded, before the message loop (benchmarks time the start here).
  std::function<void(ui::WindowLayer&)> afterMainWindow;
  // False: the class set-up maps no skin kit, so the windows stay unskinned (benchmarks set
  // the start beside the skinned one).
  bool skin = true;
};

// Runs the reader; it ends only through the window layer's ExitProgram, with that code.
[[noreturn]] void RunProgram(int argc, char** argv, const ProgramHooks& hooks = {});

}  // namespace zorvik::app
