// The reader program, started as zorvik-reader starts, ending once its main window is shown.

#include "ShownThenExit.h"
#include "app/Program.h"
#include "ui/qt/QtWindowLayer.h"

int main(int argc, char** argv) {
  zorvik::app::ProgramHooks hooks;
  hooks.afterMainWindow = [](zorvik::ui::WindowLayer& ui) {
    zorvik::bench::ExitOnceShown(
        static_cast<zorvik::ui::qt::QtWindowLayer&>(ui).Widget("MainWindow", ""));
  };
  zorvik::app::RunProgram(argc, argv, hooks);
}
