#include "ui/qt/BrowserModule.h"

#include <QCoreApplication>
#include <QFile>

#include <dlfcn.h>

#include <atomic>
#include <cstdio>

namespace zorvik::ui::qt {
namespace {

std::atomic<bool> loaded{false};

// Next to the program when installed, else where the build put it.
CreateBrowserBoxFunction LoadFactory() {
  static CreateBrowserBoxFunction factory = []() -> CreateBrowserBoxFunction {
    const QString besideProgram =
        QCoreApplication::applicationDirPath() + QStringLiteral("/" ZORVIK_BROWSER_MODULE_NAME);
    for (const QString& path : {besideProgram, QStringLiteral(ZORVIK_BROWSER_MODULE_PATH)}) {
      if (!QFile::exists(path)) continue;
      void* module = dlopen(QFile::encodeName(path).constData(), RTLD_NOW | RTLD_LOCAL);
      if (!module) {
        std::fprintf(stderr, "zorvik: cannot load the browser module: %s\n", dlerror());
        continue;
      }
      loaded = true;  // the module stays loaded for the program's life
      return reinterpret_cast<CreateBrowserBoxFunction>(dlsym(module, kCreateBrowserBoxSymbol));
    }
    return nullptr;
  }();
  return factory;
}

}  // namespace

BrowserBox* CreateBrowserBox(QWidget* parent, BrowserEvents events) {
  CreateBrowserBoxFunction factory = LoadFactory();
  return factory ? factory(parent, std::move(events)) : nullptr;
}

bool BrowserModuleLoaded() { return loaded; }

}  // namespace zorvik::ui::qt
