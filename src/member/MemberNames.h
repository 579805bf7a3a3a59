#pragma once
// Names, addresses and fixed texts of the member services, as GBK.

#include <string>

#include "net/Gbk.h"

namespace zorvik::member::names {

inline const std::string kMainWindow = "MainWindow";
inline const std::string kBookWindow = "BookWindow";
inline const std::string kShelfWindow = "BookshelfWindow";

// Main window: the login box and the member panel.
inline const std::string& UserNameBox() { return net::Gbk("用户名_"); }
inline const std::string& PasswordBox() { return net::Gbk("密码_"); }
inline const std::string& LoginButton() { return net::Gbk("登陆_"); }
inline const std::string& RegisterButton() { return net::Gbk("按钮2"); }
inline const std::string& MemberPanel() { return net::Gbk("会员信息"); }
inline const std::string& NicknameLabel() { return net::Gbk("会员昵称_"); }
inline const std::string& PointsLabel() { return net::Gbk("会员积分_"); }
inline const std::string& CapacityLabel() { return net::Gbk("可藏书数_"); }
inline const std::string& TypeLabel() { return net::Gbk("会员类型_"); }
inline const std::string& ShelfLabel() { return net::Gbk("我的书架_"); }
inline const std::string& LogoutLabel() { return net::Gbk("退出登陆_"); }

// Bookshelf window.
inline const std::string& ShelfList() { return net::Gbk("超级列表框1"); }
inline const std::string& CountLabel() { return net::Gbk("标签1"); }
inline const std::string& ShelfMenu() { return net::Gbk("菜单"); }

// Book window.
inline const std::string& AddToShelfButton() { return net::Gbk("按钮1"); }
inline const std::string& VoteButton() { return net::Gbk("按钮2"); }
inline const std::string& TxtButton() { return net::Gbk("按钮3"); }
inline const std::string& ChapterBrowser() { return net::Gbk("超文本浏览框1"); }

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
