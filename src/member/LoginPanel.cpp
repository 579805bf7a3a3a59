#include "member/LoginPanel.h"

#include <cstdint>
#include <memory>

#include "member/MemberAccount.h"
#include "member/MemberNames.h"
#include "net/Fetch.h"
#include "net/SiteAddress.h"
#include "text/Text.h"
#include "ui/Job.h"

namespace zorvik::member {
namespace {

using namespace names;
using ui::EventKind;

// A user name the form cannot carry as typed is refused before anything is sent.
bool UserNameUsable(const core::Context& ctx, const std::string& userName) {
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

// The login's loads: the newest one alone is applied, and logging out overtakes them all.
struct LoginLoads {
  std::uint64_t newest = 0;
};

void ShowMemberInfo(const core::Context& ctx, const std::shared_ptr<LoginLoads>& loads,
                    std::uint64_t load) {
  ui::RunJob(
      ctx.ui, [settings = ctx.settings] { return MemberAccount(settings).ReadMemberInfo(); },
      [ctx, loads, load](const MemberInfo& info) {
        if (load != loads->newest) return;
        ctx.ui.SetText(kMainWindow, NicknameLabel(), info.nickname);
        ctx.ui.SetText(kMainWindow, PointsLabel(), info.points);
        ctx.ui.SetText(kMainWindow, CapacityLabel(), info.capacity);
        ctx.ui.SetText(kMainWindow, TypeLabel(), info.type);
      });
}

void LogIn(const core::Context& ctx, const std::shared_ptr<LoginLoads>& loads) {
  ui::WindowLayer& ui = ctx.ui;
  const std::string userName = ui.Text(kMainWindow, UserNameBox());
  if (!UserNameUsable(ctx, userName)) return;
  const std::uint64_t load = ++loads->newest;
  ui::RunJob(
      ui,
      [settings = ctx.settings, userName, password = ui.Text(kMainWindow, PasswordBox())] {
        return MemberAccount(settings).Login(userName, password);
      },
      [ctx, loads, load](MemberPageState state) {
        if (load != loads->newest) return;
        switch (state) {
          case MemberPageState::kLoggedIn:
            // The panel shows at once; its labels read "Loading..." until the member page is
            // in.
            ctx.ui.SetVisible(kMainWindow, MemberPanel(), true);
            ShowMemberInfo(ctx, loads, load);
            break;
          case MemberPageState::kAsksToLogIn:
            ctx.ui.MessageBox(WrongPassword());
            break;
          case MemberPageState::kNoPage:
            ctx.ui.MessageBox(SiteUnreachable());
            break;
        }
      });
}

// The site's cookies are the login: without them every later member page asks to log in.
void LogOut(const core::Context& ctx, const std::shared_ptr<LoginLoads>& loads) {
  ui::WindowLayer& ui = ctx.ui;
  ++loads->newest;  // a login still under way is applied to nothing
  // Filed under the host as the fetch files them, whatever the scheme, its letter case or the
  // port.
  net::ForgetCookies(net::ParseSiteAddress(ctx.settings.siteBase).host);
  ui.SetVisible(kMainWindow, MemberPanel(), false);
  for (const std::string* label :
       {&NicknameLabel(), &PointsLabel(), &CapacityLabel(), &TypeLabel()})
    ui.SetText(kMainWindow, *label, Loading());
  ui.SetText(kMainWindow, PasswordBox(), "");
}

}  // namespace

void InstallLoginPanel(const core::Context& ctx) {
  ui::WindowLayer& ui = ctx.ui;
  auto loads = std::make_shared<LoginLoads>();
  ui.On(kMainWindow, LoginButton(), EventKind::Clicked,
        [ctx, loads](const ui::Event&) { LogIn(ctx, loads); });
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
        [ctx, loads](const ui::Event&) { LogOut(ctx, loads); });
}

}  // namespace zorvik::member
