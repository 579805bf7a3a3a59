// The reader program, started as zorvik-reader starts, ending once its main window is shown.
// With the argument "unskinned" its class set-up maps no skin kit.

#include <cstring>

#include "ShownThenExit.h"
#include "app/Program.h"
#include "ui/qt/QtWindowLayer.h"

int main(int argc, char** argv) {
  zorvik::app::ProgramHooks hooks;
  hooks.skin = !(argc > 1 && std::strcmp(argv[1], "unskinned") == 0);
  hooks.afterMainWindow = [](zorvik::ui::WindowLayer& ui) {
    zorvik::bench::ExitOnceShown(
        static_cast<zorvik::ui::qt::QtWindowLayer&>(ui).Widget("MainWindow", ""));
  };
  zorvik::app::RunProgram(1, argv, hooks);
}
