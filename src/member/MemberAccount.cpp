/*
 * Each question to the site is a fresh fetch. AskMemberPage judges the member page through
 * ReadMemberPageState. Login posts the form, then asks that page. AskAsMember sends its own
 * request only after the page reports a login.
 */
#include "member/MemberAccount.h"

#include "member/MemberNames.h"
#include "net/Fetch.h"

namespace zorvik::member {

using namespace names;

MemberPageState MemberAccount::AskMemberPage() {
  return ReadMemberPageState(net::FetchPage(settings_.siteBase + kMemberPath));
}

MemberPageState MemberAccount::Login(std::string_view userName, std::string_view password) {
  // The reply carries the login cookies, which the fetch stores; its text says nothing more.
  net::FetchPage(settings_.siteBase + kLoginPath, "POST", {}, {},
                 LoginFormBody(userName, password));
  return AskMemberPage();
}

MemberInfo MemberAccount::ReadMemberInfo() {
  return ParseMemberInfo(net::FetchPage(settings_.siteBase + kMemberPath));
}

MemberReply AskAsMember(const core::Settings& settings, const std::string& url) {
  MemberReply r{MemberAccount(settings).AskMemberPage(), {}};
  // Otherwise reply stays empty and url is never fetched.
  if (r.state == MemberPageState::kLoggedIn) r.reply = net::FetchPage(url);
  return r;
}

}  // namespace zorvik::member
