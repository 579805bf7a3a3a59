// The reader's start as zorvik-reader makes it, with the book window's creation loading its
// ticker as the book window will, and a book window opened at once beside the main window:
// both tickers run. It runs until it is ended; measure-idle-tickers reads its processor time.

#include "catalog/CatalogHandlers.h"
#include "core/Context.h"
#include "net/Fetch.h"
#include "service/ServiceHandlers.h"
#include "ui/qt/QtApplication.h"
#include "ui/qt/QtWindowLayer.h"

using namespace zorvik;

int main(int argc, char** argv) {
  net::PreloadHttpLibrary();
  static int argcForQt = argc;
  auto application = ui::qt::MakeApplication(argcForQt, argv);
  static const core::Settings settings = core::Settings::FromEnvironment();
  static core::ProgramState state;
  auto* layer = new ui::qt::QtWindowLayer(settings.serviceBase);
  static const core::Context ctx{*layer, settings, state};

  catalog::MainWindowHooks hooks;
  hooks.checkForUpdate = [] { service::CheckForUpdate(ctx); };
  catalog::Install(ctx, hooks);
  service::Install(ctx);
  layer->On("BookWindow", "", ui::EventKind::Created,
            [](const ui::Event&) { service::LoadBookTicker(ctx); });

  layer->LoadWindow("MainWindow");
  layer->LoadWindow("BookWindow");
  layer->ExitProgram(layer->RunMessageLoop());
}
