#include "ui/qt/BrowserModule.h"

#include <QCoreApplication>
#include <QFile>
#include <QOpenGLContext>

#include <dlfcn.h>

#include <atomic>
#include <cstdio>

// QtGui's own setter of the context that every OpenGL context shares with (qopenglcontext.cpp).
Q_GUI_EXPORT void qt_gl_set_global_share_context(QOpenGLContext* context);

namespace zorvik::ui::qt {
namespace {

std::atomic<bool> loaded{false};

// The engine draws through OpenGL contexts shared with one global context. Qt makes that
// context at start when asked (Qt::AA_ShareOpenGLContexts), which loads the whole OpenGL
// stack into every start (on X11 some 60 ms and 57 MB); made here, it costs nothing until
// a window needs the engine. Without OpenGL (offscreen) the context stays invalid and the
// engine renders in software.
void ShareOpenGLContexts() {
  QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);  // what the engine checks
  if (QOpenGLContext::globalShareContext()) return;
  auto* context = new QOpenGLContext;  // lives as long as the program
  context->setFormat(QSurfaceFormat::defaultFormat());
  context->create();  // as Qt does at start: the engine checks whether it is valid
  qt_gl_set_global_share_context(context);
}

// Where the install puts it (the program's module folder, found from the program's own
// folder), else where the build put it.
CreateBrowserBoxFunction LoadFactory() {
  static CreateBrowserBoxFunction factory = []() -> CreateBrowserBoxFunction {
    const QString installed =
        QCoreApplication::applicationDirPath() +
        QStringLiteral("/" ZORVIK_MODULE_DIR_FROM_PROGRAM "/" ZORVIK_BROWSER_MODULE_NAME);
    for (const QString& path : {installed, QStringLiteral(ZORVIK_BROWSER_MODULE_PATH)}) {
      if (!QFile::exists(path)) continue;
      ShareOpenGLContexts();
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
