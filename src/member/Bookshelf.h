#pragma once
// The bookshelf window: the member's shelf on the site, a double click that opens a book, and
// the list's menu that takes a book off the shelf.

#include "core/Context.h"
#include "member/MemberHandlers.h"

namespace zorvik::member {

void InstallBookshelf(const core::Context& ctx, const MemberHooks& hooks);

}  // namespace zorvik::member
