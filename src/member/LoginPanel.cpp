#include "member/LoginPanel.h"

#include "member/MemberAccount.h"
#include "member/MemberNames.h"
#include "net/Fetch.h"
#include "net/SiteAddress.h"
#include "net/Text.h"

namespace zorvik::member {
namespace {

using namespace names;
using ui::EventKind;

// A user name the form cannot carry as typed is refused before anything is sent.
bool UserNameUsable(const app::Context& ctx, const std::string& userName) {
  if (!ctx.ui.TextFitsGbk(kMainWindow, UserNameBox())) {
    ctx.ui.MessageBox(UserNameNotGbk());
    return false;
  }
  if (CountCharacters(userName) > kMaxUserNameCharacters) {
    ctx.ui.MessageBox(UserNameTooLong());
    return false;
  }
  return true;
}

void LogIn(const app::Context& ctx) {
  ui::WindowLayer& ui = ctx.ui;
  const std::string userName = ui.Text(kMainWindow, UserNameBox());
  if (!UserNameUsable(ctx, userName)) return;
  MemberAccount account(ctx);
  switch (account.Login(userName, ui.Text(kMainWindow, PasswordBox()))) {
    case MemberPageState::kLoggedIn:
      // The panel shows at once; its labels read "Loading..." until the member page is in.
      ui.SetVisible(kMainWindow, MemberPanel(), true);
      account.ShowMemberInfo();
      break;
    case MemberPageState::kAsksToLogIn:
      ui.MessageBox(WrongPassword());
      break;
    case MemberPageState::kNoPage:
      ui.MessageBox(SiteUnreachable());
      break;
  }
}

// The site's cookies are the login: without them every later member page asks to log in.
void LogOut(const app::Context& ctx) {
  ui::WindowLayer& ui = ctx.ui;
  // Filed under the host as the fetch files them, whatever the scheme, its letter case or the port.
  net::ForgetCookies(net::ParseSiteAddress(ctx.settings.siteBase).host);
  ui.SetVisible(kMainWindow, MemberPanel(), false);
  for (const std::string* label :
       {&NicknameLabel(), &PointsLabel(), &CapacityLabel(), &TypeLabel()})
    ui.SetText(kMainWindow, *label, Loading());
  ui.SetText(kMainWindow, PasswordBox(), "");
}

}  // namespace

void InstallLoginPanel(const app::Context& ctx) {
  ui::WindowLayer& ui = ctx.ui;
  ui.On(kMainWindow, LoginButton(), EventKind::Clicked, [ctx](const ui::Event&) { LogIn(ctx); });
  ui.On(kMainWindow, RegisterButton(), EventKind::Clicked,
        [ctx](const ui::Event&) { ctx.ui.OpenAddress(ctx.settings.siteBase + kRegisterPath); });
  // Enter in the password box presses 登陆_.
  ui.On(kMainWindow, PasswordBox(), EventKind::GotFocus,
        [ctx](const ui::Event&) { ctx.ui.SetDefaultButton(kMainWindow, LoginButton(), true); });
  ui.On(kMainWindow, PasswordBox(), EventKind::LostFocus,
        [ctx](const ui::Event&) { ctx.ui.SetDefaultButton(kMainWindow, LoginButton(), false); });
  ui.On(kMainWindow, ShelfLabel(), EventKind::LeftButtonReleased,
        [ctx](const ui::Event&) { ctx.ui.LoadWindow(kShelfWindow); });
  ui.On(kMainWindow, LogoutLabel(), EventKind::LeftButtonReleased,
        [ctx](const ui::Event&) { LogOut(ctx); });
}

}  // namespace zorvik::member
