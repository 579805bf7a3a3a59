#include "ui/qt/BrowserModule.h"

#include <QCoreApplication>
#include <QFile>
#include <QMetaObject>
#include <QOpenGLContext>
#include <QPointer>
#include <QResizeEvent>
#include <QWidget>

#include <dlfcn.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <functional>
#include <future>
#include <vector>

// QtGui's own setter of the context that every OpenGL context shares with (qopenglcontext.cpp).
Q_GUI_EXPORT void qt_gl_set_global_share_context(QOpenGLContext* context);

namespace zorvik::ui::qt {
namespace {

std::atomic<bool> loaded{false};

// The engine checks, as its libraries load, that a global context exists for its OpenGL
// contexts to share with; the attribute that makes Qt create one at start
// (Qt::AA_ShareOpenGLContexts) would load the whole OpenGL stack into every start (on X11
// some 60 ms and 57 MB), and once the application exists it can no longer be set. So the
// context object is put in place before the load, unmade: the module makes it only if its
// views draw with OpenGL (see the module's ChooseRendering). GUI thread.
void PlaceShareContext() {
  if (QOpenGLContext::globalShareContext()) return;
  qt_gl_set_global_share_context(new QOpenGLContext);  // lives as long as the program
}

// Where the install puts it (the program's module folder, found from the program's own
// folder), else where the build put it. Any thread.
CreateBrowserBoxFunction LoadModule() {
  const QString installed =
      QCoreApplication::applicationDirPath() +
      QStringLiteral("/" ZORVIK_MODULE_DIR_FROM_PROGRAM "/" ZORVIK_BROWSER_MODULE_NAME);
  for (const QString& path : {installed, QStringLiteral(ZORVIK_BROWSER_MODULE_PATH)}) {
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
}

// The module's load, started when a box first prepares or shows a page (GUI thread).
std::shared_future<CreateBrowserBoxFunction> factory;

// What the load's end is told to, on the GUI thread: the boxes waiting to make their view.
std::vector<std::function<void()>> whenLoaded;

// The module, loading on its own thread from the first call on; once it is in, what waits in
// whenLoaded runs on the GUI thread. The loader holds the dynamic linker's lock for most of
// its time: a window thread that loaded or looked up anything meanwhile would wait for it, so
// the load starts only once the window has drawn what the user asked for. GUI thread.
std::shared_future<CreateBrowserBoxFunction> Factory() {
  if (!factory.valid()) {
    PlaceShareContext();
    factory = std::async(std::launch::async, [] {
                CreateBrowserBoxFunction create = LoadModule();
                QMetaObject::invokeMethod(
                    qApp,
                    [] {
                      std::vector<std::function<void()>> waiting;
                      waiting.swap(whenLoaded);
                      for (auto& w : waiting) w();
                    },
                    Qt::QueuedConnection);
                return create;
              }).share();
  }
  return factory;
}

// The engine ends the whole program when it starts as root with its sandbox on. Then the box
// stays empty (the chapter files are still written) and the user is told once why.
bool EngineMayStart() {
  if (::geteuid() != 0) return true;
  const QByteArray disabled = qgetenv("QTWEBENGINE_DISABLE_SANDBOX");
  if (!disabled.isEmpty() && disabled != "0") return true;
  if (qgetenv("QTWEBENGINE_CHROMIUM_FLAGS").contains("--no-sandbox")) return true;
  static bool told = false;
  if (!told) {
    told = true;
    std::fprintf(stderr,
                 "zorvik: the browser engine does not run as root with its sandbox on; run the "
                 "reader as a normal user (or set QTWEBENGINE_DISABLE_SANDBOX=1) to read "
                 "chapters\n");
  }
  return false;
}

// The box the layer holds: its own widget, with the engine's view made inside on the first
// navigation and kept filling it. Until then it has no address.
class LazyBrowserBox final : public QWidget, public BrowserBox {
 public:
  LazyBrowserBox(QWidget* parent, BrowserEvents events)
      : QWidget(parent), events_(std::move(events)) {
    setFocusPolicy(Qt::StrongFocus);
  }

  QWidget* Widget() override { return this; }
  void Navigate(const QUrl& url) override {
    if (BrowserBox* view = View()) view->Navigate(url);
  }
  QUrl Address() const override { return view_ ? view_->Address() : QUrl(); }
  // Starts the module's load and makes the view once it is in, without waiting for it here.
  void Prepare() override {
    if (view_ || tried_) return;
    const std::shared_future<CreateBrowserBoxFunction> f = Factory();
    if (f.wait_for(std::chrono::seconds(0)) == std::future_status::ready) {
      View();
      return;
    }
    whenLoaded.push_back([self = QPointer<LazyBrowserBox>(this)] {
      if (self) self->View();
    });
  }
  // Kept for the view until it exists.
  void SetLook(const PageLook& look) override {
    look_ = look;
    if (view_) view_->SetLook(look);
  }
  void ScrollTo(int tenThousandths) override {
    if (view_) view_->ScrollTo(tenThousandths);
  }

 protected:
  void resizeEvent(QResizeEvent* e) override {
    if (view_) view_->Widget()->setGeometry(QRect(QPoint(), e->size()));
    QWidget::resizeEvent(e);
  }

 private:
  BrowserBox* View() {
    if (view_ || tried_) return view_;
    tried_ = true;
    // A page asked for before the module is in waits for it: the user asked for it.
    CreateBrowserBoxFunction create = Factory().get();
    if (!create || !EngineMayStart()) return nullptr;
    view_ = create(this, std::move(events_));
    view_->SetLook(look_);
    QWidget* w = view_->Widget();
    w->setGeometry(rect());
    w->setAccessibleName(accessibleName());
    setFocusProxy(w);
    w->show();
    return view_;
  }

  BrowserEvents events_;
  PageLook look_;
  BrowserBox* view_ = nullptr;  // a child widget
  bool tried_ = false;
};

}  // namespace

BrowserBox* CreateBrowserBox(QWidget* parent, BrowserEvents events) {
  return new LazyBrowserBox(parent, std::move(events));
}

bool BrowserModuleLoaded() { return loaded; }

void WaitForBrowserModule() {
  if (factory.valid()) factory.wait();
}

}  // namespace zorvik::ui::qt
