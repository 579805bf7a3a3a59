#pragma once
// Member services: the main window's login box and member panel, the bookshelf window, and the
// book window's three buttons with the bookmark.

#include <functional>
#include <string>

#include "core/Context.h"

namespace zorvik::member {

// Steps that other parts of the program fill in. Empty: skipped.
struct MemberHooks {
  std::function<void()> stripeShelfList;  // the bookshelf list's stripes, at the window's creation
};

// Registers the handlers of the login box and member panel (登陆_, 按钮2, 密码_'s focus,
// 我的书架_, 退出登陆_) and of the whole BookshelfWindow. The context must outlive the windows.
void Install(const core::Context& ctx, MemberHooks hooks = {});

// The bookmark line of the book window for a book (GBK title): the bookmarked chapter,
// "还未设置书签!", "还未登陆,无法使用书签功能!", "网络连接失败,请稍后重试!" when the site
// cannot be reached, or empty text for an empty shelf. Runs off the window thread; touches no
// control.
std::string LookupBookmark(const core::Context& ctx, const std::string& titleGbk);

// The book window's member actions (window thread; each asks the site off the window thread
// and shows its answer): 按钮1 puts the book on the shelf, 按钮2 votes for it, and the menu
// item "设置书签" sets the book's bookmark at the chapter the browser box shows.
void AddToShelf(const core::Context& ctx, const std::string& address);
void Vote(const core::Context& ctx, const std::string& address);
void SetBookmark(const core::Context& ctx, const std::string& bookId,
                 const std::string& shownAddress);

}  // namespace zorvik::member
