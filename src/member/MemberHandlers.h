#pragma once
// Member services: the main window's login box and member panel, the bookshelf window, and the
// book window's three buttons with the bookmark.

#include <functional>
#include <string>

#include "app/Context.h"

namespace zorvik::member {

// Steps that other parts of the program fill in. Empty: skipped.
struct MemberHooks {
  std::function<void()> stripeShelfList;  // the bookshelf list's stripes, at the window's creation
};

// Registers the handlers of the login box and member panel (登陆_, 按钮2, 密码_'s focus,
// 我的书架_, 退出登陆_), the whole BookshelfWindow, and BookWindow's 按钮1, 按钮2 and 按钮3.
// The context must outlive the windows.
void Install(const app::Context& ctx, MemberHooks hooks = {});

// The bookmark line of the book window for a book (GBK title): the bookmarked chapter,
// "还未设置书签!", "还未登陆,无法使用书签功能!", or empty text for an empty shelf. Runs on
// the book window's worker; touches no control.
std::string LookupBookmark(const app::Context& ctx, const std::string& titleGbk);

// The book window's menu item "设置书签": sets the bookmark of CurrentBook at the chapter the
// reader shows, and shows the site's answer. Window thread.
void SetBookmark(const app::Context& ctx);

// Worker procedure: reads the shelf page and fills the bookshelf window, or says that it could
// not be read; nothing when windowStillOpen (if given) says the window it was for has gone.
void LoadBookshelf(const app::Context& ctx, const std::function<bool()>& windowStillOpen = {});

}  // namespace zorvik::member
