#include "reader/BookWindow.h"

#include "reader/BookWindowNames.h"
#include "reader/CacheFiles.h"
#include "reader/DownloadWindow.h"
#include "reader/ReaderLayout.h"
#include "reader/SpecialFolder.h"
#include "text/Gbk.h"
#include "ui/ChevronPictures.h"
#include "ui/Layout.h"

namespace zorvik::reader {

using namespace names;
using ui::EventKind;

BookWindow::BookWindow(const core::Context& ctx, BookWindowHooks hooks)
    : ctx_(ctx),
      hooks_(std::move(hooks)),
      positionKeeper_(
          [keep = hooks_.memory.keepPosition](const std::pair<core::Book, ReadingPosition>& p) {
            if (keep) keep(p.first, p.second);
          }),
      lookKeeper_([keep = hooks_.memory.keepLook](const ReadingLook& look) {
        if (keep) keep(look);
      }) {}

void BookWindow::Created() {
  // The window's own book and its addresses, fixed now: whatever is chosen in a list later,
  // this window's buttons, bookmark and chapters stay with this book.
  ++opening_;
  book_ = ctx_.state.currentBook;
  addresses_ = MakeBookAddresses(ctx_.settings.siteBase, book_.id);
  chapterListUrl_.clear();
  keys_ = false;
  menu_ = false;
  cacheFolder_ = CacheFolderPath();
  kept_.reset();
  loading_.reset();
  shown_.reset();
  prefetch_.reset();
  scrollUnkept_ = false;
  positionTimer_ = false;
  lookChanged_ = false;
  MakePrivateFolder(cacheFolder_);  // a failure shows when a chapter cannot be written
  if (hooks_.stripeChapterList) hooks_.stripeChapterList();
  // The two labels that lead elsewhere read as links.
  constexpr ui::Colour kLinkBlue = 0xCC0000;  // 0xBBGGRR
  ctx_.ui.SetTextColour(kBookWindow, DownloadLabel(), kLinkBlue);
  ctx_.ui.SetTextColour(kBookWindow, ContinueLabel(), kLinkBlue);
  ctx_.ui.SetVisible(kBookWindow, InfoLoading(), true);
  LoadBookInfo();
  LoadMemory();
  panelHidden_ = true;
  ToggleSidePanel();  // each window opens with the panel shown
  if (hooks_.loadBookTicker) hooks_.loadBookTicker();
}

void BookWindow::WillBeDestroyed() {
  FlushScroll();  // the place in the page, as the reader leaves it
  // Whatever this window still has on its way is applied to nothing, also in the next window.
  ++opening_;
  ++listLoad_;
  ++chapterMove_;
  keys_ = false;
  menu_ = false;
}

void BookWindow::Layout() {
  ui::WindowLayer& ui = ctx_.ui;
  const ui::Size client = ui.ClientSize(kBookWindow);
  LayoutInput in;
  in.clientWidth = client.width;
  in.clientHeight = client.height;
  // The layout counts its bottom row from the outer height of the frame it was drawn for, not
  // from the frame a window manager draws: the labels stay inside the reader's group under any.
  in.outerHeight = client.height + ui::kNominalResizableFrame.height;
  in.panelHidden = panelHidden_;
  in.sidePanelWidth = ui.Width(kBookWindow, SidePanel());
  in.backLeft = ui.Left(kBookWindow, BackLabel());
  in.backWidth = ui.Width(kBookWindow, BackLabel());
  in.previousWidth = ui.Width(kBookWindow, PreviousLabel());
  for (const ControlMove& m : LayoutBookWindow(in))
    ui.Move(kBookWindow, m.control, m.left, m.top, m.width, m.height);
}

void BookWindow::ToggleSidePanel() {
  panelHidden_ = !panelHidden_;
  // The picture shows where a click moves the panel: left brings it back, right pushes it out.
  ctx_.ui.SetPicture(kBookWindow, PanelSwitch(), ui::ChevronsBitmap(panelHidden_));
  Layout();
}

void BookWindow::BackToIntroduction() {
  // The information lies under the reader: hiding the reader shows it again. The reader's
  // group holds the panel's switch, so a panel pushed out comes back with the information;
  // otherwise nothing would bring back the chapter list.
  ctx_.ui.SetVisible(kBookWindow, ReaderGroup(), false);
  if (panelHidden_) ToggleSidePanel();
}

void BookWindow::DocumentComplete() {
  keys_ = true;
  menu_ = true;
  PageShown();
}

void BookWindow::StatusTextChanged() { menu_ = true; }

void BookWindow::KeyReleased(int key) {
  if (!keys_) return;
  switch (key) {
    case kKeyLeft:
      PreviousChapter();
      break;
    case kKeyRight:
      NextChapter();
      break;
    case kKeyEnter:
      BackToIntroduction();
      break;
    default:
      break;
  }
}

void BookWindow::RightButtonPressed() {
  if (!menu_) return;
  // At the pointer as it is now, wherever in the page the click was.
  ctx_.ui.PopupMenu(kBookWindow, PageMenu(), ctx_.ui.MousePosition());
}

void BookWindow::MenuItem(int index) {
  switch (index) {
    case kSetBookmarkItem:
      if (hooks_.setBookmark)
        hooks_.setBookmark(book_.id, ctx_.ui.BrowserAddress(kBookWindow, Browser()));
      break;
    case kPreviousItem:
      PreviousChapter();
      break;
    case kNextItem:
      NextChapter();
      break;
    case kAboutItem:
      ctx_.ui.OpenAddress(ctx_.settings.serviceBase + "/archives/166");
      break;
    case kNightItem:
      ToggleNight();
      break;
    default:
      break;
  }
}

void BookWindow::Register() {
  ui::WindowLayer& ui = ctx_.ui;
  const auto self = shared_from_this();
  auto on = [&](const std::string& control, EventKind kind, auto action) {
    ui.On(kBookWindow, control, kind, [self, action](const ui::Event& e) { action(*self, e); });
  };
  on("", EventKind::Created, [](BookWindow& w, const ui::Event&) { w.Created(); });
  on("", EventKind::WillBeDestroyed, [](BookWindow& w, const ui::Event&) { w.WillBeDestroyed(); });
  on("", EventKind::SizeChanged, [](BookWindow& w, const ui::Event&) { w.Layout(); });
  on(PanelSwitch(), EventKind::LeftButtonReleased,
     [](BookWindow& w, const ui::Event&) { w.ToggleSidePanel(); });
  on(BackLabel(), EventKind::LeftButtonReleased,
     [](BookWindow& w, const ui::Event&) { w.BackToIntroduction(); });
  on(PreviousLabel(), EventKind::LeftButtonReleased,
     [](BookWindow& w, const ui::Event&) { w.PreviousChapter(); });
  on(NextLabel(), EventKind::LeftButtonReleased,
     [](BookWindow& w, const ui::Event&) { w.NextChapter(); });
  on(ChapterList(), EventKind::DoubleClicked,
     [](BookWindow& w, const ui::Event&) { w.ShowSelectedChapter(); });
  on(ReloadList(), EventKind::LeftButtonReleased,
     [](BookWindow& w, const ui::Event&) { w.ReloadChapterList(); });
  on(DownloadAgain(), EventKind::LeftButtonReleased,
     [](BookWindow& w, const ui::Event&) { w.ShowSelectedChapter(); });
  on(Browser(), EventKind::DocumentComplete,
     [](BookWindow& w, const ui::Event&) { w.DocumentComplete(); });
  on(Browser(), EventKind::StatusTextChanged,
     [](BookWindow& w, const ui::Event&) { w.StatusTextChanged(); });
  on(Browser(), EventKind::KeyReleased,
     [](BookWindow& w, const ui::Event& e) { w.KeyReleased(e.key); });
  on(Browser(), EventKind::RightButtonPressed,
     [](BookWindow& w, const ui::Event&) { w.RightButtonPressed(); });
  on(PageMenu(), EventKind::MenuItem,
     [](BookWindow& w, const ui::Event& e) { w.MenuItem(e.index); });
  on(Browser(), EventKind::ScrollChanged,
     [](BookWindow& w, const ui::Event& e) { w.ScrollChanged(e.index); });
  on(Browser(), EventKind::ZoomRequested,
     [](BookWindow& w, const ui::Event& e) { w.ZoomRequested(e.index); });
  on(ContinueLabel(), EventKind::LeftButtonReleased,
     [](BookWindow& w, const ui::Event&) { w.ContinueReading(); });
  on(PositionTimer(), EventKind::Timer,
     [](BookWindow& w, const ui::Event&) { w.PositionTimerTicked(); });
  // The three buttons act on this window's book: its addresses are known from its opening.
  on(AddToShelfButton(), EventKind::Clicked, [](BookWindow& w, const ui::Event&) {
    if (w.hooks_.addToShelf) w.hooks_.addToShelf(w.addresses_.addToShelf);
  });
  on(VoteButton(), EventKind::Clicked, [](BookWindow& w, const ui::Event&) {
    if (w.hooks_.vote) w.hooks_.vote(w.addresses_.recommend);
  });
  // Anyone may download: the site's page opens in the default browser.
  on(TxtButton(), EventKind::Clicked,
     [](BookWindow& w, const ui::Event&) { w.ctx_.ui.OpenAddress(w.addresses_.txtDownload); });
}

void Install(const core::Context& ctx, BookWindowHooks hooks) {
  auto downloads = std::make_shared<DownloadWindow>(ctx, hooks.downloads);
  downloads->Register();
  auto books = std::make_shared<BookWindow>(ctx, std::move(hooks));
  books->Register();
  // The book window's label opens the download window for the window's own book.
  ctx.ui.On(kBookWindow, DownloadLabel(), EventKind::LeftButtonReleased,
            [books, downloads](const ui::Event&) { downloads->Open(books->Book()); });
}

}  // namespace zorvik::reader
