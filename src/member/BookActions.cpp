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

// Whether a member action may go ahead; when not, the user is told why: the site cannot be
// reached, or the member is not logged in.
bool MayActAsMember(const app::Context& ctx, const std::string& notLoggedIn) {
  switch (MemberAccount(ctx).AskMemberPage()) {
    case MemberPageState::kLoggedIn:
      return true;
    case MemberPageState::kAsksToLogIn:
      ctx.ui.MessageBox(notLoggedIn);
      return false;
    case MemberPageState::kNoPage:
      ctx.ui.MessageBox(NetworkFailed());
      return false;
  }
  return false;
}

// The site's answer to a member's request.
void TellSiteAnswer(const app::Context& ctx, const std::string& url) {
  ctx.ui.MessageBox(SiteAnswer(net::FetchPage(url)));
}

// One request for a logged-in member; the site's answer, or why none was asked for, goes
// into a message box.
void AskSiteAsMember(const app::Context& ctx, const app::Shared<std::string>& address,
                     const std::string& notLoggedIn) {
  if (MayActAsMember(ctx, notLoggedIn)) TellSiteAnswer(ctx, address.Get());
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
  if (!MayActAsMember(ctx, BookmarkNeedsLogin())) return;
  std::string url = net::ReplaceAll(ctx.settings.siteBase + kBookmarkPath, "{bookid}",
                                    ctx.state.currentBook.Get().id);
  const std::string chapter =
      ChapterIdFromAddress(ctx.ui.BrowserAddress(kBookWindow, ChapterBrowser()));
  url = net::ReplaceAll(url, "{id}", chapter);
  TellSiteAnswer(ctx, url);
}

std::string LookupBookmark(const app::Context& ctx, const std::string& titleGbk) {
  switch (MemberAccount(ctx).AskMemberPage()) {
    case MemberPageState::kLoggedIn:
      break;
    case MemberPageState::kAsksToLogIn:
      return LookupNeedsLogin();
    case MemberPageState::kNoPage:
      return NetworkFailed();
  }
  const std::string shelf = net::FetchPage(ctx.settings.siteBase + kShelfPath);
  if (shelf.empty()) return NetworkFailed();
  return BookmarkOf(ShelfRowTexts(shelf), titleGbk);
}

}  // namespace zorvik::member
