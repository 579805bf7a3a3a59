#include "app/Program.h"

#include <cstdlib>

#include "app/Context.h"
#include "app/ProgramState.h"
#include "app/Settings.h"
#include "catalog/CatalogHandlers.h"
#include "net/Fetch.h"
#include "reader/BookWindowHandlers.h"
#include "ui/qt/QtApplication.h"
#include "ui/qt/QtWindowLayer.h"

namespace zorvik::app {
namespace {

constexpr char kMainWindow[] = "MainWindow";

// The program-wide lists and objects. They live until the process ends: workers may still be
// using them when the program exits, so they are released, never destroyed.
struct ProgramObjects {
  Settings settings;
  ProgramState state;
};
ProgramObjects* programObjects = nullptr;

// The end procedure: releases every program-wide text and list.
void ReleaseProgramObjects() {
  if (!programObjects) return;
  ProgramState& s = programObjects->state;
  s.currentListUrl.Set({});
  s.lastPage.Set({});
  s.currentBook.Set({});
  s.chapterListUrl.Set({});
  s.recommendUrl.Set({});
  s.addToShelfUrl.Set({});
  s.txtDownloadUrl.Set({});
  s.mainTickerTexts.Set({});
  s.mainTickerLinks.Set({});
  s.bookTickerTexts.Set({});
  s.bookTickerLinks.Set({});
}

// The class set-up hook, run before the first window exists. The skin loader maps its
// library here once it lands; until then there is nothing to set up.
void SetUpWindowClasses(Context&) {}

// What the program does without any subsystem: closing MainWindow ends it with code 0.
// Installers that come later may replace these handlers.
void InstallProgramHandlers(Context& context) {
  ui::WindowLayer& ui = context.ui;
  ui.On(kMainWindow, "", ui::EventKind::Created, [](const ui::Event&) {});
  ui.On(kMainWindow, "", ui::EventKind::WillBeDestroyed,
        [&ui](const ui::Event&) { ui.ExitProgram(0); });
}

// Every subsystem registers its handlers here, in this one place.
void InstallSubsystemHandlers(Context& context) {
  // --- Subsystem installers ---
  catalog::Install(context);
  // The book window. Its hooks come with the subsystems that provide them: the list's stripes
  // (look), the ticker (service), the bookmark lookup and setting (member).
  reader::Install(context, reader::BookWindowHooks{});
}

}  // namespace

void RunProgram(int argc, char** argv, const ProgramHooks& hooks) {
  // libcurl and its few dozen libraries load beside Qt's own start, not in the way of the
  // first list load.
  net::PreloadHttpLibrary();
  static int argcForQt = argc;  // Qt keeps a reference to it
  auto app = ui::qt::MakeApplication(argcForQt, argv);

  // 1. The program-wide lists and objects, created empty.
  programObjects = new ProgramObjects{Settings::FromEnvironment(), {}};
  // 2. The end procedure; the program ends through quick_exit (see ExitProgram).
  std::at_quick_exit(ReleaseProgramObjects);

  auto* layer = new ui::qt::QtWindowLayer(programObjects->settings.serviceBase);
  net::SetPendingEventsHook([layer] { layer->ProcessPendingEvents(); });
  Context context{*layer, programObjects->settings, programObjects->state};

  // 3. The class set-up.
  SetUpWindowClasses(context);
  InstallProgramHandlers(context);
  InstallSubsystemHandlers(context);

  // 4. MainWindow, whose Created handler runs now.
  layer->LoadWindow(kMainWindow);
  if (hooks.afterMainWindow) hooks.afterMainWindow(*layer);

  // 5. The message loop, until the program ends.
  layer->ExitProgram(layer->RunMessageLoop());
  std::abort();  // ExitProgram does not return
}

}  // namespace zorvik::app
