#pragma once
// The member area: login, logout, registration, the member page, the bookshelf with removal,
// and the book actions (add to shelf, vote, set bookmark) that answer in the page heading.

#include "Catalogue.h"
#include "Http.h"
#include "Members.h"

namespace zorvik::demo {

class MemberPages {
 public:
  MemberPages(const Catalogue& catalogue, Members& members);

  // Any address under /User/; nullopt-like 404 reply for an unknown one.
  Reply Handle(const Request& request);

 private:
  Reply Login(const Request& request);
  Reply Logout(const Request& request);
  Reply Register(const Request& request);
  Reply MemberPage(const Member& m) const;
  Reply Shelf(const Request& request, const Member& m);
  Reply AddToShelf(const Member& m, int bookId);
  Reply Vote(const Member& m, int bookId);
  Reply Bookmark(const Member& m, int bookId, const std::string& chapterId);

  const Catalogue& catalogue_;
  Members& members_;
};

}  // namespace zorvik::demo
