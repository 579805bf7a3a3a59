#pragma once
// The member's requests to the site. The program keeps no login of its own: the site's cookies
// in the shared cookie store are the login, and every question asks the site anew. These run
// off the window thread and touch no control.

#include <string>
#include <string_view>

#include "core/Settings.h"
#include "member/MemberParsers.h"

namespace zorvik::member {

class MemberAccount {
 public:
  explicit MemberAccount(const core::Settings& settings) : settings_(settings) {}

  // Sends the login form, then asks the member page whether the site took it. The password
  // goes only into the form's body.
  MemberPageState Login(std::string_view userName, std::string_view password);
  // What the member page says now: logged in, asking to log in, or no page (the site cannot
  // be reached).
  MemberPageState AskMemberPage();
  // The member panel's four fields from the member page.
  MemberInfo ReadMemberInfo();

 private:
  const core::Settings& settings_;
};

// A request made as a member: what the member page said first, and when it said the member is
// logged in, the site's reply to the request.
struct MemberReply {
  MemberPageState state = MemberPageState::kNoPage;
  std::string reply;
};
MemberReply AskAsMember(const core::Settings& settings, const std::string& url);

}  // namespace zorvik::member
