#pragma once
// The paging decisions under the book list: whether an action moves, to which page, and what
// the user is told otherwise. Pure; the handlers act on the result.

#include <optional>
#include <string>
#include <string_view>

namespace zorvik::catalog {

enum class PageAction { First, Previous, Next, Last, Go };

struct PagingDecision {
  std::optional<int> newPage;  // set when the action moves
  std::string message;         // GBK; set when it does not
  bool clearPageBox = false;   // GO_ with a page out of range empties and focuses the box
};

// rowCount: rows in the book list; lastPage: the text the site printed; typed: the page box's
// text (GO_ only).
PagingDecision DecidePaging(PageAction action, int rowCount, int currentPage,
                            std::string_view lastPage, std::string_view typed = {});

// The title of every paging message box, GBK.
const std::string& PagingTitle();

}  // namespace zorvik::catalog
