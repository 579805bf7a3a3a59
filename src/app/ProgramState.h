#pragma once
// The program-wide values that handlers on the window thread and workers share. Each value
// is read and written whole under its own lock; the order of the steps stays the handlers'.

#include <atomic>
#include <cstdint>
#include <mutex>
#include <string>
#include <utility>
#include <vector>

namespace zorvik::app {

template <class T>
class Shared {
 public:
  Shared() = default;
  explicit Shared(T v) : value_(std::move(v)) {}
  T Get() const {
    std::lock_guard lock(m_);
    return value_;
  }
  void Set(T v) {
    std::lock_guard lock(m_);
    value_ = std::move(v);
  }
  // Runs f on the value under the lock: a look at a large value without copying it whole.
  template <class F>
  auto Read(F f) const {
    std::lock_guard lock(m_);
    return f(value_);
  }

 private:
  mutable std::mutex m_;
  T value_{};
};

// The book chosen from a list.
struct Book {
  std::string title;
  std::string latestChapter;
  std::string author;
  std::string id;
  bool operator==(const Book&) const = default;
};

struct ProgramState {
  // Catalogue
  Shared<std::string> currentListUrl;
  Shared<int> currentPage{1};
  Shared<std::string> lastPage;
  Shared<Book> currentBook;
  // List loads (label clicks, paging moves, searches): each takes the next number when it
  // begins; only the newest writes the list, and it is in flight until it has written. Loads
  // write one at a time, under listWrites.
  std::atomic<std::uint64_t> listLoad{0};
  std::atomic<std::uint64_t> listLoadDone{0};
  std::mutex listWrites;
  Shared<std::string> listCaption;       // the caption the newest load put over the list
  Shared<std::string> shownListCaption;  // the caption of the load whose rows the list shows
  // Addresses the book load prepares
  Shared<std::string> chapterListUrl;
  Shared<std::string> recommendUrl;
  Shared<std::string> addToShelfUrl;
  Shared<std::string> txtDownloadUrl;
  // Tickers
  Shared<std::vector<std::string>> mainTickerTexts, mainTickerLinks;
  Shared<int> mainTickerNext{0};
  Shared<std::vector<std::string>> bookTickerTexts, bookTickerLinks;
  Shared<int> bookTickerNext{0};
  // Reader layout
  Shared<int> sidePanelHidden{0};
  Shared<int> sidePanelToggle{0};
};

}  // namespace zorvik::app
