// The browser box module: a Qt WebEngine view that reports load, status, keys and right
// clicks to the window layer and never shows the engine's own context menu. Its page shows
// the program's local files and keeps them apart: no access to other local files, no plugins,
// no navigation to a local file that the program did not ask for, and web links the user
// follows go to the default browser.

#include <QContextMenuEvent>
#include <QDateTime>
#include <QDir>
#include <QEvent>
#include <QFileInfo>
#include <QKeyEvent>
#include <QLoggingCategory>
#include <QMouseEvent>
#include <QOpenGLContext>
#include <QPointer>
#include <QQuickWindow>
#include <QWebEngineNewWindowRequest>
#include <QWebEnginePage>
#include <QWebEngineScript>
#include <QWebEngineScriptCollection>
#include <QWebEngineSettings>
#include <QWebEngineUrlRequestInfo>
#include <QWebEngineUrlRequestInterceptor>
#include <QWebEngineView>
#include <QWheelEvent>

#include <algorithm>
#include <cstdio>
#include <set>

#include "ui/qt/BrowserBox.h"

namespace zorvik::ui::qt {
namespace {

// Virtual-key codes of the keys the reader binds, and the plain ones besides.
int VirtualKey(const QKeyEvent& e) {
  switch (e.key()) {
    case Qt::Key_Left:
      return 0x25;
    case Qt::Key_Up:
      return 0x26;
    case Qt::Key_Right:
      return 0x27;
    case Qt::Key_Down:
      return 0x28;
    case Qt::Key_Return:
    case Qt::Key_Enter:
      return 0x0D;
    case Qt::Key_Escape:
      return 0x1B;
    case Qt::Key_Space:
      return 0x20;
    case Qt::Key_Shift:
      return 0x10;
    default:
      break;
  }
  const int key = e.key();
  if ((key >= Qt::Key_0 && key <= Qt::Key_9) || (key >= Qt::Key_A && key <= Qt::Key_Z)) return key;
  return 0;
}

bool IsWeb(const QUrl& url) {
  return url.scheme() == QLatin1String("http") || url.scheme() == QLatin1String("https");
}

// How long after the user's click or key a navigation counts as the user's own: a page's
// script may start navigations at any time, but only the user's links leave the box.
constexpr qint64 kUserActionMs = 1500;

// Every request for a local file but the page's own document is refused, whatever the page
// asks for it (frame, image, style, script, fetch).
class LocalFileGuard final : public QWebEngineUrlRequestInterceptor {
 public:
  using QWebEngineUrlRequestInterceptor::QWebEngineUrlRequestInterceptor;
  void interceptRequest(QWebEngineUrlRequestInfo& info) override {
    if (info.requestUrl().isLocalFile() &&
        info.resourceType() != QWebEngineUrlRequestInfo::ResourceTypeMainFrame)
      info.block(true);
  }
};

class ReaderPage final : public QWebEnginePage {
 public:
  ReaderPage(QObject* parent, std::function<void(const QUrl&)> openOutside)
      : QWebEnginePage(parent), openOutside_(std::move(openOutside)) {
    QWebEngineSettings* s = settings();
    s->setAttribute(QWebEngineSettings::LocalContentCanAccessFileUrls, false);
    s->setAttribute(QWebEngineSettings::LocalContentCanAccessRemoteUrls, false);
    s->setAttribute(QWebEngineSettings::PluginsEnabled, false);
    s->setAttribute(QWebEngineSettings::PdfViewerEnabled, false);
    s->setAttribute(QWebEngineSettings::JavascriptCanOpenWindows, false);
    s->setAttribute(QWebEngineSettings::JavascriptCanAccessClipboard, false);
    s->setAttribute(QWebEngineSettings::NavigateOnDropEnabled, false);
    // One guard for every page, kept to the program's end: it keeps nothing, and the engine
    // may still consult it for a request in flight while a page goes.
    static LocalFileGuard* const guard = new LocalFileGuard;
    setUrlRequestInterceptor(guard);
    // A new window is never made; one the user asked for shows in the default browser.
    connect(this, &QWebEnginePage::newWindowRequested, this,
            [this](QWebEngineNewWindowRequest& request) {
              if (request.isUserInitiated()) LeaveFor(request.requestedUrl());
            });
  }

  // The program's own navigation: the one local file a page may not choose.
  void Show(const QUrl& url) {
    expected_ = url;
    load(url);
  }

  // A click or key of the user's in the page, which the links that follow may answer.
  void UserAction() { userActionAt_ = QDateTime::currentMSecsSinceEpoch(); }

 protected:
  bool acceptNavigationRequest(const QUrl& url, NavigationType type, bool isMainFrame) override {
    if (!isMainFrame) return !url.isLocalFile();  // frames may show web pages, never files
    if (!expected_.isEmpty() && url == expected_) {
      expected_.clear();
      folder_ = FolderOf(url);
      return true;
    }
    const bool byUser =
        (type == NavigationTypeLinkClicked || type == NavigationTypeFormSubmitted) &&
        QDateTime::currentMSecsSinceEpoch() - userActionAt_ < kUserActionMs;
    if (url.isLocalFile() && !folder_.isEmpty() && FolderOf(url) == folder_) {
      // Another page of the same folder: when the user follows a link there, or goes back.
      return byUser || type == NavigationTypeBackForward || type == NavigationTypeReload;
    }
    if (byUser) LeaveFor(url);
    return false;
  }

 private:
  static QString FolderOf(const QUrl& url) {
    if (!url.isLocalFile()) return {};
    return QDir::cleanPath(QFileInfo(url.toLocalFile()).absolutePath());
  }

  void LeaveFor(const QUrl& url) {
    if (IsWeb(url) && openOutside_) openOutside_(url);
  }

  std::function<void(const QUrl&)> openOutside_;
  QUrl expected_;
  QString folder_;  // the folder of the program's last page
  qint64 userActionAt_ = 0;
};

// A text as a JavaScript string literal: quotes, backslashes, line breaks and "<" escaped.
QString ScriptString(const QString& text) {
  QString out = QStringLiteral("\"");
  for (const QChar c : text) {
    if (c == u'"' || c == u'\\') {
      out += u'\\';
      out += c;
    } else if (c.unicode() < 0x20 || c == u'<' || c == u'>' || c == u'&' || c.unicode() == 0x2028 ||
               c.unicode() == 0x2029) {
      out += QStringLiteral("\\u%1").arg(c.unicode(), 4, 16, QLatin1Char('0'));
    } else {
      out += c;
    }
  }
  return out + u'"';
}

// The night look: a dark page with light text, whatever the page's own colours.
constexpr char kNightStyle[] =
    "html,body{background:#1c1c1e !important;color:#c9c9c9 !important}"
    "body *{background:transparent !important;color:#c9c9c9 !important;"
    "border-color:#3a3a3c !important}"
    "a,a *{color:#8fb4f0 !important}";

// Puts the look's style sheet into the page, or takes it out (an empty style).
QString StyleScript(bool night) {
  return QStringLiteral(
             "(function(){var s=document.getElementById('zorvik-look');"
             "if(!s){s=document.createElement('style');s.id='zorvik-look';"
             "(document.head||document.documentElement).appendChild(s);}"
             "s.textContent=%1;})();")
      .arg(ScriptString(night ? QString::fromLatin1(kNightStyle) : QString()));
}

// Puts a one-line notice at the top of the page.
QString NoticeScript(const QString& notice) {
  return QStringLiteral(
             "(function(){if(document.getElementById('zorvik-notice'))return;"
             "var "
             "d=document.createElement('div');d.id='zorvik-notice';d.setAttribute('role','status');"
             "d.style.cssText='background:#fff4c2;color:#4d3b00;border-bottom:1px solid #e0c35a;"
             "padding:4px 8px;font-size:13px;font-family:sans-serif';"
             "d.textContent=%1;var b=document.body||document.documentElement;"
             "b.insertBefore(d,b.firstChild);})();")
      .arg(ScriptString(notice));
}

// How far down the page is, 0 to 10000.
constexpr char kScrollScript[] =
    "(function(){var e=document.scrollingElement||document.documentElement;"
    "var room=e.scrollHeight-window.innerHeight;"
    "return room>0?Math.round(10000*Math.min(1,Math.max(0,window.scrollY/room))):0;})()";

class WebBrowserBox final : public QWebEngineView, public BrowserBox {
 public:
  WebBrowserBox(QWidget* parent, BrowserEvents events)
      : QWebEngineView(parent), events_(std::move(events)) {
    setContextMenuPolicy(Qt::PreventContextMenu);
    page_ = new ReaderPage(this, [this](const QUrl& url) {
      if (events_.linkClicked) events_.linkClicked(url.toString());
    });
    setPage(page_);
    connect(this, &QWebEngineView::loadFinished, this, [this](bool) {
      // An answer asked of the page before goes with it: the new page is asked afresh.
      asking_ = askAgain_ = false;
      WatchFocusProxy();
      if (events_.documentComplete) events_.documentComplete(url().toString());
    });
    connect(page_, &QWebEnginePage::linkHovered, this, [this](const QString& link) {
      if (events_.statusTextChanged) events_.statusTextChanged(link);
    });
    connect(page_, &QWebEnginePage::scrollPositionChanged, this,
            [this](const QPointF&) { ReportScroll(); });
  }

  QWidget* Widget() override { return this; }
  void Navigate(const QUrl& url) override { page_->Show(url); }
  QUrl Address() const override { return url(); }

  void SetLook(const PageLook& look) override {
    look_ = look;
    setZoomFactor(std::clamp(look.textPercent, 30, 300) / 100.0);
    // The pages to come take the style and the notice as their document is ready; the page
    // shown now takes the style at once (its notice, if any, stays as it was).
    QWebEngineScriptCollection& scripts = page_->scripts();
    for (const QWebEngineScript& old : scripts.find(QStringLiteral("zorvik-look")))
      scripts.remove(old);
    for (const QWebEngineScript& old : scripts.find(QStringLiteral("zorvik-notice")))
      scripts.remove(old);
    QString source = StyleScript(look.night);
    if (!look.notice.isEmpty()) source += NoticeScript(look.notice);
    QWebEngineScript script;
    script.setName(QStringLiteral("zorvik-look"));
    script.setInjectionPoint(QWebEngineScript::DocumentReady);
    script.setWorldId(QWebEngineScript::ApplicationWorld);
    script.setSourceCode(source);
    scripts.insert(script);
    if (!url().isEmpty())
      page_->runJavaScript(StyleScript(look.night), QWebEngineScript::ApplicationWorld);
  }

  void ScrollTo(int tenThousandths) override {
    const double f = std::clamp(tenThousandths, 0, 10000) / 10000.0;
    page_->runJavaScript(
        QStringLiteral("(function(){var e=document.scrollingElement||document.documentElement;"
                       "window.scrollTo(0,Math.round(%1*(e.scrollHeight-window.innerHeight)));})()")
            .arg(f, 0, 'f', 4),
        QWebEngineScript::ApplicationWorld,
        // The place it was put at is reported as any other: the engine tells of a scroll
        // only once a frame shows it.
        [self = QPointer<WebBrowserBox>(this)](const QVariant&) {
          if (self) self->ReportScroll();
        });
  }

 protected:
  void contextMenuEvent(QContextMenuEvent* e) override { e->accept(); }

  // The page's input goes to the view's focus proxy, which the engine makes once it renders.
  bool eventFilter(QObject* watched, QEvent* e) override {
    if (watched != proxy_) return QWebEngineView::eventFilter(watched, e);
    // A disabled box (or window) raises nothing; its input goes where Qt sends it.
    if (!isEnabled()) return false;
    switch (e->type()) {
      case QEvent::KeyPress: {
        auto* key = static_cast<QKeyEvent*>(e);
        if (key->modifiers() & Qt::ControlModifier) {
          // The text's size: the reader keeps it, the engine does not change it by itself.
          int step = 2;
          if (key->key() == Qt::Key_Plus || key->key() == Qt::Key_Equal) step = 1;
          if (key->key() == Qt::Key_Minus) step = -1;
          if (key->key() == Qt::Key_0) step = 0;
          if (step != 2) {
            if (events_.zoomRequested) events_.zoomRequested(step);
            return true;
          }
        }
        if (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter ||
            key->key() == Qt::Key_Space)
          page_->UserAction();
        if (!key->isAutoRepeat()) pressedHere_.insert(key->key());
        return false;
      }
      case QEvent::KeyRelease: {
        auto* key = static_cast<QKeyEvent*>(e);
        // Only a key pressed in the page counts: the Enter that closed a message box over the
        // page lets go of its key here, and must not take the reader back to the information.
        if (!key->isAutoRepeat() && pressedHere_.erase(key->key()) && events_.keyReleased) {
          if (int vk = VirtualKey(*key)) events_.keyReleased(vk);
        }
        return false;
      }
      case QEvent::FocusOut:
        pressedHere_.clear();
        return false;
      case QEvent::MouseButtonPress:
      case QEvent::MouseButtonRelease: {
        auto* mouse = static_cast<QMouseEvent*>(e);
        if (mouse->button() == Qt::LeftButton) {
          if (e->type() == QEvent::MouseButtonRelease) page_->UserAction();
          return false;
        }
        if (mouse->button() != Qt::RightButton) return false;
        const QPoint at = mapFromGlobal(mouse->globalPosition().toPoint());
        const auto& report = e->type() == QEvent::MouseButtonPress ? events_.rightButtonPressed
                                                                   : events_.rightButtonReleased;
        if (report) report(at);
        return true;  // the page never sees the right button, so it asks for no menu
      }
      case QEvent::ContextMenu:
        return true;
      case QEvent::Wheel: {
        auto* wheel = static_cast<QWheelEvent*>(e);
        if (!(wheel->modifiers() & Qt::ControlModifier)) return false;
        const int dy = wheel->angleDelta().y();
        if (dy != 0 && events_.zoomRequested) events_.zoomRequested(dy > 0 ? 1 : -1);
        return true;
      }
      default:
        return false;
    }
  }

  bool event(QEvent* e) override {
    if (e->type() == QEvent::ChildAdded || e->type() == QEvent::ChildPolished) WatchFocusProxy();
    return QWebEngineView::event(e);
  }

 private:
  void WatchFocusProxy() {
    QWidget* proxy = focusProxy();
    if (!proxy || proxy == proxy_) return;
    proxy_ = proxy;
    proxy->installEventFilter(this);
  }

  // Asks the page how far down it is; one question at a time, and one more if it scrolled
  // while the answer was on its way.
  void ReportScroll() {
    if (!events_.scrollChanged) return;
    if (asking_) {
      askAgain_ = true;
      return;
    }
    asking_ = true;
    QPointer<WebBrowserBox> self(this);
    page_->runJavaScript(QString::fromLatin1(kScrollScript), QWebEngineScript::ApplicationWorld,
                         [self](const QVariant& v) {
                           if (!self) return;
                           self->asking_ = false;
                           if (v.isValid()) self->events_.scrollChanged(v.toInt());
                           if (self->askAgain_) {
                             self->askAgain_ = false;
                             self->ReportScroll();
                           }
                         });
  }

  BrowserEvents events_;
  PageLook look_;
  bool asking_ = false;
  bool askAgain_ = false;
  std::set<int> pressedHere_;   // keys pressed in the page and not yet released
  ReaderPage* page_ = nullptr;  // a child of the view
  QPointer<QWidget> proxy_;
};

// How the engine's views draw, chosen once before the first view is made. The view draws
// through Qt Quick, and a view drawn with OpenGL turns the window that holds it into an
// OpenGL window: the window is made again under a new id (unmapped and mapped, a flicker that
// can move it), and the OpenGL stack is loaded into the program (on X11 some 60 ms and 57 MB).
// A chapter is text and a picture or two, which the engine draws as fast in software: so its
// views draw in software, unless the user chose a Qt Quick backend (QT_QUICK_BACKEND or
// QSG_RHI_BACKEND), whose choice is kept. Then the global context that the layer put in place
// is made here (the engine shares it); in software it stays unmade and the engine sees no
// OpenGL. GUI thread.
QtMessageHandler nextHandler = nullptr;

// The engine warns once, as it starts, that it found no OpenGL: in software it needs none.
void DropNoOpenGlWarning(QtMsgType type, const QMessageLogContext& context, const QString& text) {
  if (type == QtWarningMsg && text.trimmed() == QLatin1String("No suitable graphics backend found"))
    return;
  if (nextHandler) {
    nextHandler(type, context, text);
  } else {
    std::fprintf(stderr, "%s\n", qUtf8Printable(qFormatLogMessage(type, context, text)));
  }
}

void ChooseRendering() {
  static bool chosen = false;
  if (chosen) return;
  chosen = true;
  // The engine's report of its settings at start is for its own developers.
  QLoggingCategory::setFilterRules(QStringLiteral("qt.webenginecontext.info=false"));
  const QByteArray backend = qgetenv("QT_QUICK_BACKEND");
  const bool userChoice = !backend.isEmpty() || qEnvironmentVariableIsSet("QSG_RHI_BACKEND");
  if (!userChoice) {
    QQuickWindow::setGraphicsApi(QSGRendererInterface::Software);
    nextHandler = qInstallMessageHandler(DropNoOpenGlWarning);
    return;
  }
  if (backend == "software" || backend == "softwarecontext") return;
  QOpenGLContext* shared = QOpenGLContext::globalShareContext();
  if (shared && !shared->isValid()) {
    shared->setFormat(QSurfaceFormat::defaultFormat());
    shared->create();  // without OpenGL (offscreen) it stays invalid: the engine draws in software
  }
}

}  // namespace
}  // namespace zorvik::ui::qt

extern "C" __attribute__((visibility("default"))) zorvik::ui::qt::BrowserBox*
ZorvikCreateBrowserBox(QWidget* parent, zorvik::ui::qt::BrowserEvents events) {
  zorvik::ui::qt::ChooseRendering();
  return new zorvik::ui::qt::WebBrowserBox(parent, std::move(events));
}
