#pragma once
// The novel site: maps each address to its page.
//
// Addresses (case is ignored in paths, as on the real site):
//   /Book/ShowBookList.aspx?page=N               latest updates
//   /Book/ShowBookList.aspx?tclassid=C&page=N    category C (1..7)
//   /Book/ShowBookOver.aspx?page=N               completed works
//   /Book/ShowBookTop.aspx?id=R                  rankings 1..8, newest books 12
//   /Book/Search.aspx?SearchClass=1&SearchKey=K  search (K percent-encoded GBK)
//   /Author/A.aspx                               an author's books
//   /Book/<id>/Index.aspx                        book page
//   /Book/<id>/txt.aspx, /Down/Txt/<id>.txt      TXT download page and file
//   /Html/Book/<g>/<id>/                         chapter list (also index.html)
//   /Html/Book/<g>/<id>/<chapter id>.shtml       chapter page
//   /Files/BookImage/<g>/<id>.jpg|gif|bmp        cover
//   /User/...                                    member area (MemberPages)

#include <string>

#include "BookPages.h"
#include "Catalogue.h"
#include "Http.h"
#include "ListPages.h"
#include "MemberPages.h"
#include "Members.h"

namespace zorvik::demo {

class NovelSite {
 public:
  NovelSite(const Catalogue& catalogue, const ListPages& lists, Members& members,
            const std::string& collectComment);

  // siteBase: "http://host:port" as the client addressed us.
  Reply Handle(const Request& request, const std::string& siteBase);

 private:
  Reply Home() const;
  Reply Static(const std::string& lowerPath) const;

  const Catalogue& catalogue_;
  const ListPages& lists_;
  BookPages books_;
  MemberPages members_;
};

}  // namespace zorvik::demo
