#pragma once
// The few values that more than one window reads. Every handler and apply step runs on the
// window thread, and only there are these read and written: no lock guards them.

#include <cstdint>
#include <string>
#include <vector>

namespace zorvik::core {

// The book chosen from a list.
struct Book {
  std::string title;
  std::string latestChapter;
  std::string author;
  std::string id;
  bool operator==(const Book&) const = default;
};

// A window's ticker: the service host's texts and links, and the index of the next text.
struct TickerState {
  std::vector<std::string> texts;
  std::vector<std::string> links;  // in step with the texts
  int next = 0;                    // 0-based
};

struct ProgramState {
  // The list the main window shows: its address without the page number, its page and the
  // last page number the site printed.
  std::string currentListUrl;
  int currentPage = 1;
  std::string lastPage;
  // List loads (label clicks, paging moves, searches): each takes the next number when it
  // begins; only the newest one's result is applied. It is in flight until then.
  std::uint64_t listLoad = 0;
  bool listLoading = false;
  std::string listCaption;       // the caption the newest load put over the list
  std::string shownListCaption;  // the caption of the load whose rows the list shows
  // The book chosen from the main list or the bookshelf; a book window opens with it.
  Book currentBook;
  // The tickers; the book window's lists and index carry over from one book window to the next.
  TickerState mainTicker;
  TickerState bookTicker;
};

}  // namespace zorvik::core
