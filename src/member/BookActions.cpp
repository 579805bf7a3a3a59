
#include "member/MemberAccount.h"
#include "member/MemberHandlers.h"
#include "member/MemberNames.h"
#include "net/Fetch.h"
#include "text/Text.h"
#include "ui/Job.h"

namespace zorvik::member {
namespace {

using namespace names;

// One request for a logged-in member, asked off the window thread; the site's answer, or why
// none was asked for (the site cannot be reached, the member is not logged in), goes into a
// message box on the window thread.
void ActAsMember(const core::Context& ctx, const std::string& url, const std::string& notLoggedIn) {
  ui::RunJob(
      ctx.ui, [settings = ctx.settings, url] { return AskAsMember(settings, url); },
      [ctx, notLoggedIn](const MemberReply& r) {
        switch (r.state) {
          case MemberPageState::kLoggedIn:
            ctx.ui.MessageBox(SiteAnswer(r.reply));
            break;
          case MemberPageState::kAsksToLogIn:
            ctx.ui.MessageBox(notLoggedIn);
            break;
          case MemberPageState::kNoPage:
            ctx.ui.MessageBox(NetworkFailed());
            break;
        }
      });
}

}  // namespace

void AddToShelf(const core::Context& ctx, const std::string& address) {
  ActAsMember(ctx, address, ShelfNeedsLogin());
}

void Vote(const core::Context& ctx, const std::string& address) {
  ActAsMember(ctx, address, VoteNeedsLogin());
}

void SetBookmark(const core::Context& ctx, const std::string& bookId,
                 const std::string& shownAddress) {
  std::string url = text::ReplaceAll(ctx.settings.siteBase + kBookmarkPath, "{bookid}", bookId);
  url = text::ReplaceAll(url, "{id}", ChapterIdFromAddress(shownAddress));
  ActAsMember(ctx, url, BookmarkNeedsLogin());
}

std::string LookupBookmark(const core::Context& ctx, const std::string& titleGbk) {
  switch (MemberAccount(ctx.settings).AskMemberPage()) {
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
