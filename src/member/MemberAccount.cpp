#include "member/MemberAccount.h"

#include "member/MemberNames.h"
#include "net/Fetch.h"

namespace zorvik::member {

using namespace names;

MemberPageState MemberAccount::AskMemberPage() {
  return ReadMemberPageState(net::FetchPage(ctx_.settings.siteBase + kMemberPath));
}

MemberPageState MemberAccount::Login(std::string_view userName, std::string_view password) {
  // The reply carries the login cookies, which the fetch stores; its text says nothing more.
  net::FetchPage(ctx_.settings.siteBase + kLoginPath, "POST", {}, {},
                 LoginFormBody(userName, password));
  return AskMemberPage();
}

bool MemberAccount::IsLoggedIn() { return AskMemberPage() == MemberPageState::kLoggedIn; }

void MemberAccount::ShowMemberInfo() {
  const MemberInfo info = ParseMemberInfo(net::FetchPage(ctx_.settings.siteBase + kMemberPath));
  ctx_.ui.SetText(kMainWindow, NicknameLabel(), info.nickname);
  ctx_.ui.SetText(kMainWindow, PointsLabel(), info.points);
  ctx_.ui.SetText(kMainWindow, CapacityLabel(), info.capacity);
  ctx_.ui.SetText(kMainWindow, TypeLabel(), info.type);
}

}  // namespace zorvik::member
