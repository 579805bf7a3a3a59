#pragma once
// The catalogue's list pages: the seven categories, the completed works and the latest
// updates (paged, rendered once at start), the nine rankings (one page each, also rendered at
// start) and the search and author pages (rendered per request). GBK.

#include <array>
#include <string>
#include <vector>

#include "Catalogue.h"

namespace zorvik::demo {

class ListPages {
 public:
  static constexpr int kPageSize = 30;
  static constexpr int kSearchPageSize = 20;
  static constexpr int kRankingSize = 50;
  // The ranking ids of the site; 12 is the newest books.
  static constexpr std::array<int, 9> kRankingIds = {1, 2, 3, 4, 5, 6, 7, 8, 12};

  explicit ListPages(const Catalogue& catalogue);

  // List 0 is the latest updates, 1..7 the categories, 8 the completed works. The page
  // number is clamped to the list's pages.
  const std::string& ListPage(int list, long long page) const;
  int LastPage(int list) const { return static_cast<int>(lists_[list].pages.size()); }
  // The books of a list in page order.
  const std::vector<const Book*>& ListBooks(int list) const { return lists_[list].books; }

  // A ranking page; an unknown id shows the total clicks ranking.
  const std::string& Ranking(int id) const;
  const std::vector<const Book*>& RankingBooks(int id) const;

  // searchClass 2 searches authors only, any other value titles and authors.
  std::string Search(const std::string& key, int searchClass, long long page) const;
  std::vector<const Book*> SearchBooks(const std::string& key, int searchClass) const;
  std::string AuthorPage(int authorId, long long page) const;

 private:
  struct List {
    std::string name;
    std::string address;  // ends in "page="
    std::vector<const Book*> books;
    std::vector<std::string> pages;
  };
  struct RankingList {
    int id;
    std::vector<const Book*> books;
    std::string page;
  };

  void BuildList(List& list);
  std::string RenderListPage(const List& list, int page) const;
  std::string RenderRanking(const RankingList& r) const;
  std::string CatalogueRow(const Book& book) const;
  std::string RankingRow(const Book& book, int rank, long long metric) const;
  std::string SearchRow(const Book& book) const;
  std::string ResultsPage(const std::string& heading, const std::vector<const Book*>& found,
                          const std::string& address, long long page) const;
  std::string SideColumn() const;

  const Catalogue& catalogue_;
  std::array<List, 9> lists_;
  std::vector<RankingList> rankings_;
  std::string side_;
};

// Whether needle occurs in text, stepping over GBK characters whole.
bool ContainsGbk(const std::string& text, const std::string& needle);
// Every byte but 0-9, A-Z, a-z as %XX.
std::string PercentEncode(const std::string& text);

}  // namespace zorvik::demo
