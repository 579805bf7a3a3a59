#include "app/Program.h"

#include <cstdlib>

#include "app/Library.h"
#include "catalog/CatalogHandlers.h"
#include "core/Context.h"
#include "core/ProgramState.h"
#include "core/Settings.h"
#include "library/HistoryWindow.h"
#include "look/SkinData.h"
#include "look/SkinKit.h"
#include "look/StripeListView.h"
#include "member/MemberHandlers.h"
#include "net/Fetch.h"
#include "reader/BookWindowHandlers.h"
#include "service/ServiceHandlers.h"
#include "text/Gbk.h"
#include "ui/qt/QtApplication.h"
#include "ui/qt/QtWindowLayer.h"

namespace zorvik::app {

using namespace core;
namespace {

constexpr char kMainWindow[] = "MainWindow";

// The program-wide lists and objects. They live until the process ends (which it does through
// quick_exit, once every worker has ended): they are released, never destroyed.
struct ProgramObjects {
  Settings settings;
  ProgramState state;
  look::MemoryLibrary skinKit{look::SkinKitHooks()};  // the skin kit, once mapped
  Library library;                                    // the reader's memory between runs
};
ProgramObjects* programObjects = nullptr;

// The end procedure, on the window thread once every worker has ended: releases every
// program-wide text and list.
void ReleaseProgramObjects() {
  if (!programObjects) return;
  programObjects->state = ProgramState{};
  programObjects->library.Close();
  // After the last window: the kit's DllMain runs its detach and the mapping goes.
  programObjects->skinKit.Unload();
}

// The class set-up, run before the first window exists: maps the skin kit carried in the
// program. Its result is not examined: a kit that cannot be mapped leaves the windows
// unskinned.
void SetUpWindowClasses(Context&, bool skin) {
  if (skin) look::MapSkinKit(programObjects->skinKit);
}

// The main window's first creation step: the kit's SkinH_AttachRes with the program's skin.
void AttachSkin(Context& context) {
  look::AttachSkin(programObjects->skinKit, context.ui, look::SkinData(), {});
}

// White and pale blue rows, for a list of the window (creation handlers call it first).
void StripeList(Context& context, const char* window) {
  look::StripeListView(context.ui, window, text::Gbk("超级列表框1"), true, true, look::kFirstStripe,
                       true, look::kSecondStripe);
}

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
  const Context ctx = context;
  catalog::Install(context, {.attachSkin = [&context] { AttachSkin(context); },
                             .stripeBookList = [&context] { StripeList(context, kMainWindow); },
                             .checkForUpdate = [ctx] { service::CheckForUpdate(ctx); }});
  reader::Install(
      context,
      {.stripeChapterList = [&context] { StripeList(context, "BookWindow"); },
       .loadBookTicker = [ctx] { service::LoadBookTicker(ctx); },
       .lookupBookmark =
           [ctx](const std::string& title) { return member::LookupBookmark(ctx, title); },
       .setBookmark = [ctx](const std::string& bookId,
                            const std::string& shown) { member::SetBookmark(ctx, bookId, shown); },
       .addToShelf = [ctx](const std::string& address) { member::AddToShelf(ctx, address); },
       .vote = [ctx](const std::string& address) { member::Vote(ctx, address); },
       .memory = programObjects->library.ReadingMemory(),
       .downloads = programObjects->library.Downloads()});
  member::Install(context,
                  {.stripeShelfList = [&context] { StripeList(context, "BookshelfWindow"); }});
  service::Install(context);
  library::HistoryHooks history = programObjects->library.History();
  history.openBook = [ctx](const Book&) { ctx.ui.LoadWindow("BookWindow"); };
  history.stripeHistoryList = [&context] { StripeList(context, "HistoryWindow"); };
  library::Install(context, std::move(history));
}

}  // namespace

void RunProgram(int argc, char** argv, const ProgramHooks& hooks) {
  // libcurl and its few dozen libraries load beside Qt's own start, not in the way of the
  // first list load.
  net::PreloadHttpLibrary();
  static int argcForQt = argc;  // Qt keeps a reference to it
  auto app = ui::qt::MakeApplication(argcForQt, argv);

  // 1. The program-wide lists and objects, created empty.
  programObjects = new ProgramObjects;
  programObjects->settings = Settings::FromEnvironment();
  // 2. The end procedure; the program ends through quick_exit (see ExitProgram).
  std::at_quick_exit(ReleaseProgramObjects);

  auto* layer = new ui::qt::QtWindowLayer(programObjects->settings.serviceBase);
  Context context{*layer, programObjects->settings, programObjects->state};

  // 3. The class set-up.
  SetUpWindowClasses(context, hooks.skin);
  InstallProgramHandlers(context);
  InstallSubsystemHandlers(context);

  // 4. MainWindow, whose Created handler runs now.
  layer->LoadWindow(kMainWindow);
  // The library opens off the window thread, behind the main window's start.
  programObjects->library.Open(*layer);
  if (hooks.afterMainWindow) hooks.afterMainWindow(*layer);

  // 5. The message loop, until the program ends.
  layer->ExitProgram(layer->RunMessageLoop());
  std::abort();  // ExitProgram does not return
}

}  // namespace zorvik::app
