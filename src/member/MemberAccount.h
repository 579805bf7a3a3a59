#pragma once
// The member's operations on the site. The program keeps no login of its own: the site's
// cookies in the shared cookie store are the login, and every question asks the site anew.
// A handler makes a fresh object, uses it and lets it go; nothing is kept between uses.

#include <string_view>

#include "app/Context.h"
#include "member/MemberParsers.h"

namespace zorvik::member {

class MemberAccount {
 public:
  explicit MemberAccount(const app::Context& ctx) : ctx_(ctx) {}

  // Sends the login form, then asks the member page whether the site took it. The password
  // goes only into the form's body.
  MemberPageState Login(std::string_view userName, std::string_view password);
  // Fills the member panel's four labels from the member page.
  void ShowMemberInfo();
  // True when the member page arrives and does not ask to log in.
  bool IsLoggedIn();
  // What the member page says now: logged in, asking to log in, or no page (the site cannot
  // be reached).
  MemberPageState AskMemberPage();

 private:
  const app::Context& ctx_;
};

}  // namespace zorvik::member
