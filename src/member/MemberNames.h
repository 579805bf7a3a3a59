#pragma once
// Names, addresses and fixed texts of the member services, as GBK. The window, control and menu
// names are those of ui/ControlNames.h, which the layouts are built from.

#include <string>

#include "net/Gbk.h"
#include "ui/ControlNames.h"

namespace zorvik::member::names {

inline const std::string kMainWindow = ui::names::main::kWindow;
inline const std::string kBookWindow = ui::names::book::kWindow;
inline const std::string kShelfWindow = ui::names::shelf::kWindow;

// Main window: the login box and the member panel.
inline const std::string& UserNameBox() { return net::Gbk(ui::names::main::kUserNameBox); }
inline const std::string& PasswordBox() { return net::Gbk(ui::names::main::kPasswordBox); }
inline const std::string& LoginButton() { return net::Gbk(ui::names::main::kLoginButton); }
inline const std::string& RegisterButton() { return net::Gbk(ui::names::main::kRegisterButton); }
inline const std::string& MemberPanel() { return net::Gbk(ui::names::main::kMemberPanel); }
inline const std::string& NicknameLabel() { return net::Gbk(ui::names::main::kNicknameLabel); }
inline const std::string& PointsLabel() { return net::Gbk(ui::names::main::kPointsLabel); }
inline const std::string& CapacityLabel() { return net::Gbk(ui::names::main::kCapacityLabel); }
inline const std::string& TypeLabel() { return net::Gbk(ui::names::main::kTypeLabel); }
inline const std::string& ShelfLabel() { return net::Gbk(ui::names::main::kShelfLabel); }
inline const std::string& LogoutLabel() { return net::Gbk(ui::names::main::kLogoutLabel); }

// Bookshelf window.
inline const std::string& ShelfList() { return net::Gbk(ui::names::shelf::kShelfList); }
inline const std::string& CountLabel() { return net::Gbk(ui::names::shelf::kCountLabel); }
inline const std::string& ShelfMenu() { return net::Gbk(ui::names::shelf::kMenu); }

// Book window.
inline const std::string& AddToShelfButton() {
  return net::Gbk(ui::names::book::kAddToShelfButton);
}
inline const std::string& VoteButton() { return net::Gbk(ui::names::book::kVoteButton); }
inline const std::string& TxtButton() { return net::Gbk(ui::names::book::kTxtButton); }
inline const std::string& ChapterBrowser() { return net::Gbk(ui::names::book::kBrowser); }

// Site addresses, under SiteBase.
inline constexpr char kLoginPath[] = "/User/LoginCheck.aspx";
inline constexpr char kMemberPath[] = "/User/index.aspx";
inline constexpr char kRegisterPath[] = "/User/Regters.aspx";
inline constexpr char kShelfPath[] = "/User/User_BookList.aspx?id=9";
inline constexpr char kRemovePath[] = "/User/User_BookList.aspx?id=1&action=dbook&bid={bookid}";
inline constexpr char kBookmarkPath[] = "/User/B{bookid}C{id}.aspx";

// Messages.
inline const std::string& WrongPassword() { return net::Gbk("登陆失败!用户名或密码错误!"); }
inline const std::string& SiteUnreachable() { return net::Gbk("登陆失败!无法连接到网站!"); }
inline const std::string& UserNameTooLong() { return net::Gbk("用户名太长,最多50个字符!"); }
inline const std::string& UserNameNotGbk() {
  return net::Gbk("用户名中有无法使用的字符,请只用中文、字母、数字和常用符号!");
}
inline const std::string& ShelfUnreadable() { return net::Gbk("读取失败!"); }
inline const std::string& ShelfNeedsLogin() { return net::Gbk("还未登陆,不能使用书架功能!"); }
inline const std::string& VoteNeedsLogin() { return net::Gbk("还未登陆,不能使用推荐功能!"); }
inline const std::string& BookmarkNeedsLogin() { return net::Gbk("还未登陆无法使用书签功能!"); }
inline const std::string& LookupNeedsLogin() { return net::Gbk("还未登陆,无法使用书签功能!"); }
inline const std::string& NetworkFailed() { return net::Gbk("网络连接失败,请稍后重试!"); }
inline const std::string& Loading() { return net::Gbk("Loading..."); }

// The longest user name the login form sends, in characters.
inline constexpr int kMaxUserNameCharacters = 50;

}  // namespace zorvik::member::names
