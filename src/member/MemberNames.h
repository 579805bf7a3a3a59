/*
 * Keeps in one place the names, site paths and messages the member code passes around. Window
 * names stay as the ui layer spells them. Control and menu names and every message go through
 * text::Gbk. Callers append the paths to the settings' siteBase.
 */
#pragma once
// Names, addresses and fixed texts of the member services, as GBK. The window, control and menu
// names are those of ui/ControlNames.h, which the layouts are built from.

#include <string>

#include "text/Gbk.h"
#include "ui/ControlNames.h"

namespace zorvik::member::names {

// Plain copies of the ui layer's window names, with no GBK conversion, unlike the control names
// below.
inline const std::string kMainWindow = ui::names::main::kWindow;
inline const std::string kBookWindow = ui::names::book::kWindow;
inline const std::string kShelfWindow = ui::names::shelf::kWindow;

// Main window: the login box and the member panel.
inline const std::string& UserNameBox() { return text::Gbk(ui::names::main::kUserNameBox); }
inline const std::string& PasswordBox() { return text::Gbk(ui::names::main::kPasswordBox); }
inline const std::string& LoginButton() { return text::Gbk(ui::names::main::kLoginButton); }
inline const std::string& RegisterButton() { return text::Gbk(ui::names::main::kRegisterButton); }
inline const std::string& MemberPanel() { return text::Gbk(ui::names::main::kMemberPanel); }
inline const std::string& NicknameLabel() { return text::Gbk(ui::names::main::kNicknameLabel); }
inline const std::string& PointsLabel() { return text::Gbk(ui::names::main::kPointsLabel); }
inline const std::string& CapacityLabel() { return text::Gbk(ui::names::main::kCapacityLabel); }
inline const std::string& TypeLabel() { return text::Gbk(ui::names::main::kTypeLabel); }
inline const std::string& ShelfLabel() { return text::Gbk(ui::names::main::kShelfLabel); }
inline const std::string& LogoutLabel() { return text::Gbk(ui::names::main::kLogoutLabel); }

// Bookshelf window.
inline const std::string& ShelfList() { return text::Gbk(ui::names::shelf::kShelfList); }
inline const std::string& CountLabel() { return text::Gbk(ui::names::shelf::kCountLabel); }
inline const std::string& ShelfMenu() { return text::Gbk(ui::names::shelf::kMenu); }

// Book window.
inline const std::string& AddToShelfButton() {
  return text::Gbk(ui::names::book::kAddToShelfButton);
}
inline const std::string& VoteButton() { return text::Gbk(ui::names::book::kVoteButton); }
inline const std::string& TxtButton() { return text::Gbk(ui::names::book::kTxtButton); }
inline const std::string& ChapterBrowser() { return text::Gbk(ui::names::book::kBrowser); }

// Site addresses, under SiteBase.
inline constexpr char kLoginPath[] = "/User/LoginCheck.aspx";
// Fetched for every login check (Login, AskAsMember, LookupBookmark) and for the member panel's
// four fields.
inline constexpr char kMemberPath[] = "/User/index.aspx";
inline constexpr char kRegisterPath[] = "/User/Regters.aspx";
// Read both to fill the shelf window and by LookupBookmark to find a book's bookmark.
inline constexpr char kShelfPath[] = "/User/User_BookList.aspx?id=9";
// {bookid} becomes the selected row's hidden id cell before the fetch. The reply is ignored; the
// shelf is read again afterwards.
inline constexpr char kRemovePath[] = "/User/User_BookList.aspx?id=1&action=dbook&bid={bookid}";
// SetBookmark fills {bookid} first, then {id} with the chapter id taken from the shown address.
inline constexpr char kBookmarkPath[] = "/User/B{bookid}C{id}.aspx";

// Messages.
inline const std::string& WrongPassword() { return text::Gbk("登陆失败!用户名或密码错误!"); }
// Shown when the login check gets no page; WrongPassword covers a page that asks to log in.
inline const std::string& SiteUnreachable() { return text::Gbk("登陆失败!无法连接到网站!"); }
// The 50 in this text repeats kMaxUserNameCharacters, so changing the limit means changing this
// message too.
inline const std::string& UserNameTooLong() { return text::Gbk("用户名太长,最多50个字符!"); }
inline const std::string& UserNameNotGbk() {
  return text::Gbk("用户名中有无法使用的字符,请只用中文、字母、数字和常用符号!");
}
inline const std::string& ShelfUnreadable() { return text::Gbk("读取失败!"); }
inline const std::string& ShelfNeedsLogin() { return text::Gbk("还未登陆,不能使用书架功能!"); }
inline const std::string& VoteNeedsLogin() { return text::Gbk("还未登陆,不能使用推荐功能!"); }
inline const std::string& BookmarkNeedsLogin() { return text::Gbk("还未登陆无法使用书签功能!"); }
inline const std::string& LookupNeedsLogin() { return text::Gbk("还未登陆,无法使用书签功能!"); }
inline const std::string& NetworkFailed() { return text::Gbk("网络连接失败,请稍后重试!"); }
// Written into the four member labels on logout; they keep it until the next login's member info
// arrives.
inline const std::string& Loading() { return text::Gbk("Loading..."); }

// The longest user name the login form sends, in characters.
inline constexpr int kMaxUserNameCharacters = 50;

}  // namespace zorvik::member::names
