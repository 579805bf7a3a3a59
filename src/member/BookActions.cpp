#include "member/BookActions.h"

#include "member/MemberAccount.h"
#include "member/MemberHandlers.h"
#include "member/MemberNames.h"
#include "net/Fetch.h"
#include "net/Text.h"

namespace zorvik::member {
namespace {

using namespace names;
using ui::EventKind;

// One request for a logged-in member; the site's answer, or why none was asked for, goes
// into a message box.
void AskSiteAsMember(const app::Context& ctx, const app::Shared<std::string>& address,
                     const std::string& notLoggedIn) {
  MemberAccount account(ctx);
  if (!account.IsLoggedIn()) {
    ctx.ui.MessageBox(notLoggedIn);
    return;
  }
  ctx.ui.MessageBox(SiteAnswer(net::FetchPage(address.Get())));
}

}  // namespace

void InstallBookActions(const app::Context& ctx) {
  ui::WindowLayer& ui = ctx.ui;
  ui.On(kBookWindow, AddToShelfButton(), EventKind::Clicked, [ctx](const ui::Event&) {
    AskSiteAsMember(ctx, ctx.state.addToShelfUrl, ShelfNeedsLogin());
  });
  ui.On(kBookWindow, VoteButton(), EventKind::Clicked, [ctx](const ui::Event&) {
    AskSiteAsMember(ctx, ctx.state.recommendUrl, VoteNeedsLogin());
  });
  // Anyone may download: the site's page opens in the default browser.
  ui.On(kBookWindow, TxtButton(), EventKind::Clicked,
        [ctx](const ui::Event&) { ctx.ui.OpenAddress(ctx.state.txtDownloadUrl.Get()); });
}

void SetBookmark(const app::Context& ctx) {
  MemberAccount account(ctx);
  if (!account.IsLoggedIn()) {
    ctx.ui.MessageBox(BookmarkNeedsLogin());
    return;
  }
  std::string url = net::ReplaceAll(ctx.settings.siteBase + kBookmarkPath, "{bookid}",
                                    ctx.state.currentBook.Get().id);
  const std::string chapter =
      ChapterIdFromAddress(ctx.ui.BrowserAddress(kBookWindow, ChapterBrowser()));
  url = net::ReplaceAll(url, "{id}", chapter);
  ctx.ui.MessageBox(SiteAnswer(net::FetchPage(url)));
}

std::string LookupBookmark(const app::Context& ctx, const std::string& titleGbk) {
  MemberAccount account(ctx);
  if (!account.IsLoggedIn()) return LookupNeedsLogin();
  return BookmarkOf(ShelfRowTexts(net::FetchPage(ctx.settings.siteBase + kShelfPath)), titleGbk);
}

}  // namespace zorvik::member
