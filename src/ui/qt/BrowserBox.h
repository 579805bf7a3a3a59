#pragma once
// The browser box as the window layer sees it. Qt WebEngine is big and slow to load, so the
// box lives in its own module that the layer loads only when a window first needs one; this
// header is everything the two sides share (inline only, no Qt meta-objects across the edge).
//
// The box shows the program's own pages (local files it navigates to), whose content comes
// from the site. Such a page may not read other local files, run plugins or take the box to a
// local file of its choosing; a web link the user follows opens in the default browser.

#include <QPoint>
#include <QString>
#include <QUrl>

#include <functional>

class QWidget;

namespace zorvik::ui::qt {

struct BrowserEvents {
  std::function<void(const QString& url)> documentComplete;
  std::function<void(const QString& text)> statusTextChanged;
  std::function<void(int virtualKey)> keyReleased;  // inside the page
  std::function<void(QPoint at)> rightButtonPressed;
  std::function<void(QPoint at)> rightButtonReleased;
  // A link the user followed out of the page's folder: for the default browser, never the box.
  std::function<void(const QString& url)> linkClicked;
  // The page scrolled: how far down, 0 (top) to 10000 (bottom).
  std::function<void(int tenThousandths)> scrollChanged;
  // Ctrl +, Ctrl -, Ctrl 0 or Ctrl with the wheel in the page: 1, -1 or 0.
  std::function<void(int step)> zoomRequested;
};

// How the box shows its pages.
struct PageLook {
  int textPercent = 100;
  bool night = false;
  QString notice;  // a line at the top of each page shown from the next one on; empty: none
};

class BrowserBox {
 public:
  virtual ~BrowserBox() = default;
  // The box's widget; its parent owns it (and with it this object).
  virtual QWidget* Widget() = 0;
  // Shows the address: the only way a local file comes into the box.
  virtual void Navigate(const QUrl& url) = 0;
  virtual QUrl Address() const = 0;
  // Makes what the first page needs (the engine started, its view and page), showing nothing.
  virtual void Prepare() {}
  // Applied to the page shown now (the notice: to the next one) and to every later one.
  virtual void SetLook(const PageLook&) {}
  // Scrolls the page shown: 0 to its top, 10000 to its bottom.
  virtual void ScrollTo(int) {}
};

// The module's one export.
using CreateBrowserBoxFunction = BrowserBox* (*)(QWidget* parent, BrowserEvents events);
inline constexpr char kCreateBrowserBoxSymbol[] = "ZorvikCreateBrowserBox";

}  // namespace zorvik::ui::qt
