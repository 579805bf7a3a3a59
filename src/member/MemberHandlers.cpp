/*
 * Registers the login panel's handlers, then the bookshelf window's, which alone receive the
 * hooks.
 */
#include "member/MemberHandlers.h"

#include "member/Bookshelf.h"
#include "member/LoginPanel.h"

namespace zorvik::member {

void Install(const core::Context& ctx, MemberHooks hooks) {
  InstallLoginPanel(ctx);
  InstallBookshelf(ctx, hooks);
}

}  // namespace zorvik::member
