#pragma once
// The book window's member actions: put the book on the shelf, vote for it, open its TXT
// download page.

#include "app/Context.h"

namespace zorvik::member {

void InstallBookActions(const app::Context& ctx);

}  // namespace zorvik::member
