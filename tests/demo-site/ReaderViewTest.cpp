// The site speaks what the reader reads: for every kind of page, the reader's markers and row
// patterns find exactly the expected fields in what the demo site serves, GBK byte for byte.

#include <gtest/gtest.h>
#include <httplib.h>

#include <algorithm>
#include <memory>

#include "BookPages.h"
#include "Catalogue.h"
#include "DemoSite.h"
#include "ListPages.h"
#include "ReaderMarkers.h"

namespace zorvik::demo::test {
namespace {

class SiteTest : public ::testing::Test {
 protected:
  // Runs once before the suite's first test: the cookie store is set up before the site starts so
  // every fetch in the suite uses the per-process folder, and a failed start reports the site's
  // own error text.
  static void SetUpTestSuite() {
    UseTemporaryCookieStore();
    site_ = new DemoSite();
    ASSERT_TRUE(site_->Start()) << site_->Error();
  }
  // Frees the site shared by the whole suite and clears the pointer, so nothing after the suite
  // can reach a deleted site.
  static void TearDownTestSuite() {
    delete site_;
    site_ = nullptr;
  }
  // The path is appended to the site base as given, so each caller supplies its own leading slash
  // or query.
  static std::string Page(const std::string& path) {
    return net::FetchPage(site_->SiteBase() + path);
  }
  static const Catalogue& Books() { return site_->Books(); }
  // Builds the row a list parser should yield for a book: the id in decimal (book 1005 gives
  // "1005"), the title of chapter number chapterCount as the latest chapter, and the time in
  // whatever form the page kind prints, which the caller passes in.
  static ListRow Expected(const Book& b, std::string time) {
    return {std::to_string(b.id), b.title, Books().ChapterTitle(b, b.chapterCount), b.author,
            std::move(time)};
  }

  // Set in SetUpTestSuite and shared by every test of every fixture derived from SiteTest.
  static DemoSite* site_;
};
DemoSite* SiteTest::site_ = nullptr;

// ---- Catalogue lists: categories, completed works, latest updates -------------------------

struct ListCase {
  // Becomes the suffix of the test name through the lambda given to INSTANTIATE_TEST_SUITE_P, so
  // each must be unique.
  const char* name;
  std::string address;  // ends in "page="
  // As ListCases assigns it: 0 for the latest updates, 8 for completed works, 1 to 7 for the
  // categories.
  int list;             // ListPages numbering
};

class CatalogueListTest : public SiteTest, public ::testing::WithParamInterface<ListCase> {};

// Walks every page from 1 to the last one the site reports for the list. Page p must show exactly
// the list's entries from index (p-1)·kPageSize up to just below p·kPageSize, cut at the list's
// end, so only the last page may be shorter.
TEST_P(CatalogueListTest, EveryPageGivesItsRowsAndPageNumbers) {
  const ListCase& c = GetParam();
  const auto& books = site_->Lists().ListBooks(c.list);
  const int last = site_->Lists().LastPage(c.list);
  ASSERT_GE(last, 1);
  bool sawBait = false;
  // The pages are fetched one by one in order, because sawBait gathers over the whole list.
  for (int p = 1; p <= last; ++p) {
    const std::string page = Page(c.address + std::to_string(p));
    const auto rows = CatalogueRows(page);
    std::vector<ListRow> expected;
    for (size_t i = (p - 1) * ListPages::kPageSize;
         i < books.size() && i < static_cast<size_t>(p) * ListPages::kPageSize; ++i) {
      expected.push_back(Expected(*books[i], Catalogue::UpdateTimeShort(*books[i])));
      sawBait |= books[i]->baitTitle;
    }
    // A fatal assertion, so the first page with wrong rows ends the test and names that page.
    ASSERT_EQ(rows, expected) << "page " << p;
    const PageNumbers n = PageNumbersOf(page);
    EXPECT_EQ(n.current, std::to_string(p));
    EXPECT_EQ(n.last, std::to_string(last));
  }
  // At least one row in the whole list must come from a book whose title carries the bait text.
  EXPECT_TRUE(sawBait) << "no row of this list shows a title with \"txt下载\"";
}

// Page numbers outside the list are clamped: 0 shows page 1, 99999 shows the last page, and an
// empty number shows page 1.
TEST_P(CatalogueListTest, PageNumbersOutsideTheListShowItsEnds) {
  const ListCase& c = GetParam();
  const std::string last = std::to_string(site_->Lists().LastPage(c.list));
  EXPECT_EQ(PageNumbersOf(Page(c.address + "0")).current, "1");
  EXPECT_EQ(PageNumbersOf(Page(c.address + "99999")).current, last);
  EXPECT_EQ(PageNumbersOf(Page(c.address)).current, "1");
}

// Gives nine cases: the latest updates, the completed works, and one case for each category 1 to 7
// with tclassid set to that number.
std::vector<ListCase> ListCases() {
  std::vector<ListCase> cases = {{"LatestUpdates", "/Book/ShowBookList.aspx?page=", 0},
                                 {"CompletedWorks", "/Book/ShowBookOver.aspx?page=", 8}};
  static const char* const kNames[] = {"Category1", "Category2", "Category3", "Category4",
                                       "Category5", "Category6", "Category7"};
  // kNames is indexed from 0 while the categories count from 1.
  for (int c = 1; c <= 7; ++c)
    cases.push_back(
        {kNames[c - 1], "/Book/ShowBookList.aspx?tclassid=" + std::to_string(c) + "&page=", c});
  return cases;
}

INSTANTIATE_TEST_SUITE_P(Lists, CatalogueListTest, ::testing::ValuesIn(ListCases()),
                         [](const auto& info) { return std::string(info.param.name); });

// ReadNumber turns the printed last page into a number, so "20" or more passes.
TEST_F(SiteTest, LatestUpdatesRunOverAtLeastTwentyPages) {
  const PageNumbers n = PageNumbersOf(Page("/Book/ShowBookList.aspx?page=1"));
  EXPECT_EQ(n.current, "1");
  EXPECT_GE(text::ReadNumber(n.last), 20);
}

// Uses the first bait book in catalogue order, finds its position in the latest list, and opens
// the page that holds it: position at lies on page at/kPageSize+1, in row at%kPageSize.
TEST_F(SiteTest, CatalogueTitlesWithTxtBaitLoseItAndStillNameTheBook) {
  const Book* bait = nullptr;
  // bait keeps its first non-null value, so later bait books do not replace it.
  for (const Book& b : Books().Books())
    if (b.baitTitle) bait = bait ? bait : &b;
  ASSERT_NE(bait, nullptr);
  const auto& latest = site_->Lists().ListBooks(0);
  const size_t at = std::find(latest.begin(), latest.end(), bait) - latest.begin();
  const std::string page =
      Page("/Book/ShowBookList.aspx?page=" + std::to_string(at / ListPages::kPageSize + 1));
  // The served page still holds the title with the bait text appended, yet the parsed row below
  // must give the bare title.
  EXPECT_GE(text::Find(page, bait->title + G("txt下载")), 1);
  const auto rows = CatalogueRows(page);
  EXPECT_EQ(rows.at(at % ListPages::kPageSize).title, bait->title);
}

// ---- Rankings ----------------------------------------------------------------------------

class RankingTest : public SiteTest, public ::testing::WithParamInterface<int> {};

// The ranking's rows must match RankingBooks for the same id, with times in the day form, and
// there must be exactly kRankingSize of them.
TEST_P(RankingTest, GivesFiftyRowsWithAllFields) {
  const int id = GetParam();
  const auto rows = RankingRows(Page("/Book/ShowBookTop.aspx?id=" + std::to_string(id)));
  std::vector<ListRow> expected;
  for (const Book* b : site_->Lists().RankingBooks(id))
    expected.push_back(Expected(*b, Catalogue::UpdateTimeDay(*b)));
  ASSERT_EQ(expected.size(), static_cast<size_t>(ListPages::kRankingSize));
  EXPECT_EQ(rows, expected);
}

INSTANTIATE_TEST_SUITE_P(Rankings, RankingTest, ::testing::ValuesIn(ListPages::kRankingIds),
                         [](const auto& info) { return "Id" + std::to_string(info.param); });

// Ranking 1 must not increase in clicks and ranking 12 must not increase in id; the comparators
// use > so equal neighbours still count as sorted.
TEST_F(SiteTest, RankingsAreOrderedByTheirFigure) {
  const auto& clicks = site_->Lists().RankingBooks(1);
  EXPECT_TRUE(std::is_sorted(clicks.begin(), clicks.end(),
                             [](const Book* a, const Book* b) { return a->clicks > b->clicks; }));
  const auto& newest = site_->Lists().RankingBooks(12);
  EXPECT_TRUE(std::is_sorted(newest.begin(), newest.end(),
                             [](const Book* a, const Book* b) { return a->id > b->id; }));
  // A ranking address with a page number appended, as paging sends it, still answers.
  EXPECT_EQ(RankingRows(Page("/Book/ShowBookTop.aspx?id=121")).size(), 50u);
}

// ---- Search ------------------------------------------------------------------------------

struct SearchCase {
  const char* name;
  // Sent through UrlEncode, so the GBK bytes travel percent-encoded.
  std::string key;  // GBK
  int searchClass;
  // 1-based; page 1 is requested without a page parameter.
  long long page;
};

class SearchTest : public SiteTest, public ::testing::WithParamInterface<SearchCase> {};

// Compares the result page with the slice of SearchBooks for the same key and class; the page size
// is kSearchPageSize and the time is cut to its first 16 characters.
TEST_P(SearchTest, RowsAndPageNumbersMatchTheBooksFound) {
  const SearchCase& c = GetParam();
  const std::string page = Page("/Book/Search.aspx?SearchClass=" + std::to_string(c.searchClass) +
                                "&SearchKey=" + text::UrlEncode(c.key) +
                                (c.page > 1 ? "&page=" + std::to_string(c.page) : std::string()));
  const auto found = site_->Lists().SearchBooks(c.key, c.searchClass);
  std::vector<ListRow> expected;
  for (size_t i = (c.page - 1) * ListPages::kSearchPageSize;
       i < found.size() && i < static_cast<size_t>(c.page) * ListPages::kSearchPageSize; ++i) {
    expected.push_back(Expected(*found[i], Catalogue::UpdateTimeFull(*found[i]).substr(0, 16)));
  }
  EXPECT_EQ(SearchRows(page), expected);
  // With nothing found the page must not print the page-number line at all.
  if (found.empty()) {
    EXPECT_EQ(text::Find(page, G("当前 <font color=red><b>")), -1);
  } else {
    const PageNumbers n = PageNumbersOf(page);
    EXPECT_EQ(n.current, std::to_string(c.page));
    // The last page is the found count divided by the page size, rounded up: with 23 found and a
    // page size of 10, (23 + 9) / 10 gives 3.
    EXPECT_EQ(n.last, std::to_string((found.size() + ListPages::kSearchPageSize - 1) /
                                     ListPages::kSearchPageSize));
  }
}

// Runs when the cases are instantiated, before any site is started, so it builds its own catalogue
// from the default options.
std::vector<SearchCase> SearchCases() {
  // Books of a demo site with default options; the catalogue is the same in every run.
  const TextSource text(DemoSiteOptions().poemFolder);
  const Catalogue books(text, DemoSiteOptions().books);
  // Title length is measured in bytes, and max_element returns the first of any equal longest
  // titles.
  const Book& longTitle = *std::max_element(
      books.Books().begin(), books.Books().end(),
      [](const Book& a, const Book& b) { return a.title.size() < b.title.size(); });
  // The author with the most books.
  std::vector<int> perAuthor(books.Authors().size());
  // Each authorId indexes perAuthor, which is sized by the author count.
  for (const Book& b : books.Books()) ++perAuthor[b.authorId];
  const int prolific =
      static_cast<int>(std::max_element(perAuthor.begin(), perAuthor.end()) - perAuthor.begin());
  // The character found in most titles and authors: several result pages.
  std::string common;
  size_t most = 0;
  // Takes the first two bytes of each title as the candidate, which is one double-byte GBK
  // character when the title starts with one.
  for (const Book& b : books.Books()) {
    const std::string c = b.title.substr(0, 2);
    size_t n = 0;
    // Counts books whose title or author contains the candidate; with every title tried against
    // every book, the work grows with the square of the catalogue size.
    for (const Book& o : books.Books()) n += ContainsGbk(o.title, c) || ContainsGbk(o.author, c);
    // The strict > keeps the first candidate among equal counts.
    if (n > most) most = n, common = c;
  }
  // NothingFound searches for the site's own prompt text, and EmptyKey sends an empty key.
  return {
      {"ByLongTitle", longTitle.title, 1, 1},
      {"ByShortTitle", books.Books()[5].title, 1, 1},
      {"ByAuthor", books.Authors()[prolific], 1, 1},
      {"ByAuthorOnly", books.Authors()[prolific], 2, 1},
      {"ByCommonCharacter", common, 1, 1},
      {"ByCommonCharacterPage2", common, 1, 2},
      {"NothingFound", G("请输入您要查询的小说或作者名称"), 1, 1},
      {"AsciiWithBlank", "no such book", 1, 1},
      {"EmptyKey", "", 1, 1},
  };
}

INSTANTIATE_TEST_SUITE_P(Searches, SearchTest, ::testing::ValuesIn(SearchCases()),
                         [](const auto& info) { return std::string(info.param.name); });

// Searches by the full title of book 17. Other books may match as well, so the test only asks that
// the book's own row appear among the results.
TEST_F(SiteTest, SearchForTitleFindsTheBookItNames) {
  const Book& b = Books().Books()[17];
  const auto rows =
      SearchRows(Page("/Book/Search.aspx?SearchClass=1&SearchKey=" + text::UrlEncode(b.title)));
  ASSERT_FALSE(rows.empty());
  EXPECT_TRUE(std::count(rows.begin(), rows.end(),
                         Expected(b, Catalogue::UpdateTimeFull(b).substr(0, 16))));
}

// ---- Book page, cover, chapter list and chapters ------------------------------------------

// Width and height from a picture's header, by format.
std::pair<int, int> PictureSize(const std::string& bytes) {
  // Reads one byte as 0 to 255; at() throws when the picture is shorter than the header read.
  auto u8 = [&](size_t i) { return static_cast<int>(static_cast<unsigned char>(bytes.at(i))); };
  // GIF keeps width and height as little-endian 16-bit values at bytes 6 and 8: bytes 0x69, 0x00
  // give 105.
  if (bytes.rfind("GIF89a", 0) == 0) return {u8(6) | u8(7) << 8, u8(8) | u8(9) << 8};
  // BMP keeps width at byte 18 and height at byte 22; only their low 16 bits are read.
  if (bytes.rfind("BM", 0) == 0) return {u8(18) | u8(19) << 8, u8(22) | u8(23) << 8};
  // For JPEG the first SOF0 marker FF C0 is searched. Height follows big-endian at +5 and width at
  // +7, after the two length bytes and the precision byte.
  if (bytes.rfind("\xFF\xD8", 0) == 0) {
    const size_t sof = bytes.find("\xFF\xC0");
    if (sof == std::string::npos) return {0, 0};
    return {u8(sof + 7) << 8 | u8(sof + 8), u8(sof + 5) << 8 | u8(sof + 6)};
  }
  // An unknown format gives {0, 0}, as does a JPEG without the marker.
  return {0, 0};
}

class BookPageTest : public SiteTest, public ::testing::WithParamInterface<int> {};

// ParseBookPage is given the book's title, which the cover's alt text must match. Each parsed
// field is compared with the catalogue, then the cover is downloaded and checked for its format's
// signature and for a size of 105 by 130.
TEST_P(BookPageTest, InformationCoverAndChapterListAddress) {
  const Book& b = *Books().Find(GetParam());
  const reader::BookInfo i =
      reader::ParseBookPage(Page("/Book/" + std::to_string(b.id) + "/Index.aspx"), b.title);
  EXPECT_EQ(i.coverAddress, Catalogue::CoverPath(b));
  EXPECT_EQ(i.reads, std::to_string(b.clicks));
  EXPECT_EQ(i.recommends, std::to_string(b.recommends));
  EXPECT_EQ(i.collections, std::to_string(b.collections));
  EXPECT_EQ(i.words, std::to_string(b.words));
  EXPECT_EQ(i.status, b.completed ? G("完结") : G("连载中"));
  EXPECT_EQ(i.introduction, b.intro);
  EXPECT_GE(text::Find(i.introduction, "<br />"), 1);
  EXPECT_EQ(i.updateTime, Catalogue::UpdateTimeFull(b));
  EXPECT_EQ(i.latestChapter, Books().ChapterTitle(b, b.chapterCount));
  EXPECT_EQ(i.chapterListUrl, site_->SiteBase() + Catalogue::ChapterFolder(b));

  const std::string cover = net::ReadUrlBytes(site_->SiteBase() + i.coverAddress);
  static const char* const kMagic[] = {"\xFF\xD8\xFF", "GIF89a", "BM"};
  // b.cover indexes kMagic by its enum value: 0 for JPEG, 1 for GIF, 2 for BMP.
  EXPECT_EQ(cover.rfind(kMagic[static_cast<int>(b.cover)], 0), 0u);
  EXPECT_EQ(PictureSize(cover), std::make_pair(105, 130));
}

std::vector<int> BookCases() {
  const TextSource text(DemoSiteOptions().poemFolder);
  const Catalogue books(text, DemoSiteOptions().books);
  // Starts with the long book and the two ids after kFirstBookId, then adds the first completed
  // book and the first bait-titled book whose ids are not already listed.
  std::vector<int> ids = {books.LongBookId(), Catalogue::kFirstBookId + 1,
                          Catalogue::kFirstBookId + 2};
  // The first completed book and the first with a baited title that are not there yet.
  for (bool (*wanted)(const Book&) :
       {+[](const Book& b) { return b.completed; }, +[](const Book& b) { return b.baitTitle; }}) {
    for (const Book& b : books.Books()) {
      if (wanted(b) && std::find(ids.begin(), ids.end(), b.id) == ids.end()) {
        ids.push_back(b.id);
        break;
      }
    }
  }
  return ids;
}

INSTANTIATE_TEST_SUITE_P(Books, BookPageTest, ::testing::ValuesIn(BookCases()),
                         [](const auto& info) { return "Book" + std::to_string(info.param); });

// Passing a title other than the alt text must give an empty cover address, and a PNG path for the
// book must not answer with PNG bytes.
TEST_F(SiteTest, AltTextOtherThanTheTitleGivesNoCover) {
  const Book& b = Books().Books()[3];
  const std::string page = Page("/Book/" + std::to_string(b.id) + "/Index.aspx");
  EXPECT_EQ(reader::ParseBookPage(page, b.title + G("外传")).coverAddress, "");
  EXPECT_EQ(
      net::ReadUrlBytes(site_->SiteBase() + "/Files/BookImage/1/" + std::to_string(b.id) + ".png")
          .rfind("\x89PNG", 0),
      std::string::npos);
}

struct ChapterListCase {
  const char* name;
  int index;  // into the catalogue's books
};

class ChapterListTest : public SiteTest, public ::testing::WithParamInterface<ChapterListCase> {};

// The list is parsed with the site's collect comment removed. It must give one row per chapter, in
// order, with row n-1 holding chapter n's title and the address ChapterId plus ".shtml".
TEST_P(ChapterListTest, EveryChapterWithTitleAndAddressOnceTheCommentIsGone) {
  const Book& b = Books().Books()[GetParam().index];
  const std::string url = site_->SiteBase() + Catalogue::ChapterFolder(b);
  const std::string page = net::FetchPage(url);
  const std::string comment = site_->Options().collectComment;
  // An empty comment would make the comparison at the end meaningless, so the setting must be
  // non-empty and present on the page.
  ASSERT_FALSE(comment.empty());
  ASSERT_GE(text::Find(page, comment), 1);
  const auto chapters = reader::ParseChapterList(page, comment);
  ASSERT_EQ(chapters.size(), static_cast<size_t>(b.chapterCount));
  for (int n = 1; n <= b.chapterCount; ++n) {
    const reader::ChapterRow& row = chapters[n - 1];
    ASSERT_EQ(row.title, Books().ChapterTitle(b, n)) << n;
    ASSERT_EQ(row.address, std::to_string(Catalogue::ChapterId(b, n)) + ".shtml") << n;
  }
  // Left in, the comment spoils rows: that is what the setting is for.
  if (b.chapterCount >= 4) {
    // Parsing with an empty comment must lose rows; this is checked only for books with 4 or more
    // chapters.
    EXPECT_LT(reader::ParseChapterList(page, "").size(), chapters.size());
  }
}

INSTANTIATE_TEST_SUITE_P(Books, ChapterListTest,
                         ::testing::Values(ChapterListCase{"TwoThousandChapters", 0},
                                           ChapterListCase{"Ordinary", 7},
                                           ChapterListCase{"Completed", 11}),
                         [](const auto& info) { return std::string(info.param.name); });

struct ChapterCase {
  const char* name;
  int index;    // into the catalogue's books
  int chapter;  // 1-based; 0: the last one
};

class ChapterPageTest : public SiteTest, public ::testing::WithParamInterface<ChapterCase> {};

// Fetches a chapter at the address the reader builds, confirms the raw text carries every mark the
// cleaner must remove, then compares CleanChapterText with the catalogue's paragraphs.
TEST_P(ChapterPageTest, CleanedTextIsTheChapterWithoutWatermarks) {
  const Book& b = Books().Books()[GetParam().index];
  const int n = GetParam().chapter ? GetParam().chapter : b.chapterCount;
  // The address the reader builds: the chapter list's address and the row's address.
  const std::string page = net::FetchPage(site_->SiteBase() + Catalogue::ChapterFolder(b) +
                                          std::to_string(Catalogue::ChapterId(b, n)) + ".shtml");
  // Cuts down to the text body: first between the end of the heading and "CommendDiv", then
  // between the closing script tag and the next div.
  const std::string raw = text::TextBetween(text::TextBetween(page, "</h1>", "CommendDiv"),
                                            "</script></div>", "<div id=");
  // What the cleaner has to remove is there.
  EXPECT_GE(text::Find(raw, BookPages::SiteWatermark()), 1);
  EXPECT_GE(text::Find(raw, BookPages::AddressWatermark()), 1);
  EXPECT_GE(text::Find(raw, "  <br><br><br><br></div>"), 1);
  // The combined watermark appears only in even chapters.
  EXPECT_EQ(text::Find(raw, BookPages::BothWatermark()) >= 1, n % 2 == 0);
  // Chapters whose number is a multiple of 4 carry one stray closing div, which splits the text
  // into two pieces.
  EXPECT_EQ(text::Split(raw, "</div>").size(), n % 4 == 0 ? 2u : 1u);

  // Each kept paragraph followed by its separator; each of the two filter passes adds one
  // more separator at the end, and removing the trailing run takes only one of them away.
  std::string expected;
  for (const std::string& p : Books().ChapterParagraphs(b, n))
    expected += "&nbsp;&nbsp;&nbsp;&nbsp;" + p + "<br><br>";
  expected += "<br><br>";
  EXPECT_EQ(reader::CleanChapterText(page), expected);
  EXPECT_EQ(text::TextBetween(page, "<h1>", "</h1>"), Books().ChapterTitle(b, n));
}

// Covers chapters 1 and 2, chapter 4 with the stray tag, odd chapter 777, and the last chapter of
// two books; 0 stands for the last chapter.
INSTANTIATE_TEST_SUITE_P(Chapters, ChapterPageTest,
                         ::testing::Values(ChapterCase{"First", 0, 1}, ChapterCase{"Second", 0, 2},
                                           ChapterCase{"StrayClosingTag", 0, 4},
                                           ChapterCase{"Odd", 0, 777},
                                           ChapterCase{"LastOfTwoThousand", 0, 0},
                                           ChapterCase{"OtherBook", 5, 3},
                                           ChapterCase{"OtherBookLast", 5, 0}),
                         [](const auto& info) { return std::string(info.param.name); });

// An unknown book, a chapter past the book's end, an unknown chapter id, a wrong book folder and
// an unknown path must each give a page saying "不存在" and no list rows.
TEST_F(SiteTest, AddressesOutsideTheBooksAnswerWithAnErrorPage) {
  const Book& b = Books().Books()[0];
  for (const std::string& path :
       {std::string("/Book/999999/Index.aspx"),
        Catalogue::ChapterFolder(b) + std::to_string(Catalogue::ChapterId(b, 2001)) + ".shtml",
        Catalogue::ChapterFolder(b) + "12345.shtml", std::string("/Html/Book/7/1001/"),
        std::string("/no/such/page")}) {
    const std::string page = Page(path);
    EXPECT_GE(text::Find(page, G("不存在")), 1) << path;
    EXPECT_TRUE(CatalogueRows(page).empty());
  }
}

// ---- Service host -------------------------------------------------------------------------

TEST_F(SiteTest, TickerAndAnnouncementFilesPairTextsWithLinks) {
  const std::string base = site_->ServiceBase();
  // Each pair is a file of texts and a file of links, both split on "|", which must pair up item
  // for item.
  for (const auto& [texts, links] : {std::pair{"ad2", "ad3"}, std::pair{"ad4", "ad5"}}) {
    const std::string t = net::ReadUrlBytes(base + "/ad/pagewisp/" + texts + ".txt");
    const std::string l = net::ReadUrlBytes(base + "/ad/pagewisp/" + links + ".txt");
    const auto textItems = text::Split(t, "|");
    const auto linkItems = text::Split(l, "|");
    EXPECT_GE(textItems.size(), 2u) << texts;
    EXPECT_EQ(textItems.size(), linkItems.size()) << texts;
    for (const std::string& link : linkItems) EXPECT_EQ(link.rfind("http://", 0), 0u) << link;
    EXPECT_EQ(t.find('\n'), std::string::npos) << "an item would end in a line break";
  }
  EXPECT_FALSE(net::ReadUrlBytes(base + "/ad/pagewisp/gg1.txt").empty());
  // gg2 must hold the service base plus "/archives/170" and nothing else.
  EXPECT_EQ(net::ReadUrlBytes(base + "/ad/pagewisp/gg2.txt"), base + "/archives/170");
}

TEST_F(SiteTest, ReaderTemplateCarriesBothMarkers) {
  const std::string t = net::FetchPage(site_->ServiceBase() + "/ad/pagewisp/pagewisp.html");
  // Three pieces means the chapter-name marker splits the template twice; the body marker splits
  // it once.
  EXPECT_EQ(text::Split(t, G("<!--章节名-->")).size(), 3u);
  EXPECT_EQ(text::Split(t, G("<!--正文开始-->")).size(), 2u);
}

TEST_F(SiteTest, UpdateDescriptionOffersTheReadersOwnVersion) {
  const std::string x = net::ReadUrlBytes(site_->ServiceBase() + "/ad/pagewisp/up/update.xml");
  EXPECT_GE(text::Find(x, G("<最新版本>")), 1);
  // The last version attribute must read "1.0", and the download attribute must point at the
  // service host's download page.
  EXPECT_EQ(text::TextAfterLastBetween(x, G("<版本信息 版本号=\""), "\""), "1.0");
  EXPECT_EQ(text::TextAfterLastBetween(x, G("下载地址=\""), "\""),
            site_->ServiceBase() + "/archives/download");
}

TEST_F(SiteTest, AboutAndAdvertisingPagesAnswer) {
  const std::string base = site_->ServiceBase();
  EXPECT_GE(text::Find(net::FetchPage(base + "/archives/166"), G("关于Zorvik小说阅读器")), 1);
  EXPECT_GE(text::Find(net::FetchPage(base + "/?pagewisp"), G("文字广告位招租")), 1);
}

// ---- Every body is GBK, and says so ------------------------------------------------------

TEST_F(SiteTest, EveryPageIsGbkWithTheCharsetInItsContentType) {
  // service picks the host; type is the exact Content-Type expected.
  struct Case {
    bool service;
    std::string path;
    const char* type;
  };
  const Book& b = Books().Books()[4];
  const std::string folder = Catalogue::ChapterFolder(b);
  // Covers list, search, author, book, chapter, download and member pages on the site host, an
  // unknown book id, a search key with markup characters, and every service file.
  const Case cases[] = {
      {false, "/", "text/html; charset=gbk"},
      {false, "/Book/ShowBookList.aspx?page=2", "text/html; charset=gbk"},
      {false, "/Book/ShowBookList.aspx?tclassid=7&page=1", "text/html; charset=gbk"},
      {false, "/Book/ShowBookOver.aspx?page=1", "text/html; charset=gbk"},
      {false, "/Book/ShowBookTop.aspx?id=12", "text/html; charset=gbk"},
      {false, "/Book/Search.aspx?SearchClass=1&SearchKey=" + text::UrlEncode(b.author),
       "text/html; charset=gbk"},
      {false, "/Book/Search.aspx?SearchClass=1&SearchKey=%D6%D0%3C%22", "text/html; charset=gbk"},
      {false, "/Author/3.aspx", "text/html; charset=gbk"},
      {false, "/Book/" + std::to_string(b.id) + "/Index.aspx", "text/html; charset=gbk"},
      {false, folder, "text/html; charset=gbk"},
      {false, folder + std::to_string(Catalogue::ChapterId(b, 1)) + ".shtml",
       "text/html; charset=gbk"},
      {false, "/Book/" + std::to_string(b.id) + "/txt.aspx", "text/html; charset=gbk"},
      {false, "/Down/Txt/" + std::to_string(b.id) + ".txt", "text/plain; charset=gbk"},
      {false, "/User/index.aspx", "text/html; charset=gbk"},
      {false, "/User/Regters.aspx", "text/html; charset=gbk"},
      {false, "/User/Login.aspx", "text/html; charset=gbk"},
      {false, "/Book/0/Index.aspx", "text/html; charset=gbk"},
      {true, "/ad/pagewisp/gg1.txt", "text/plain; charset=gbk"},
      {true, "/ad/pagewisp/ad2.txt", "text/plain; charset=gbk"},
      {true, "/ad/pagewisp/ad4.txt", "text/plain; charset=gbk"},
      {true, "/ad/pagewisp/pagewisp.html", "text/html; charset=gbk"},
      {true, "/ad/pagewisp/up/update.xml", "text/xml; charset=gbk"},
      {true, "/archives/166", "text/html; charset=gbk"},
      {true, "/?pagewisp", "text/html; charset=gbk"},
      {true, "/", "text/html; charset=gbk"},
  };
  // Plain HTTP clients are used so the response headers can be read directly.
  httplib::Client site("127.0.0.1", site_->SitePort());
  httplib::Client service("127.0.0.1", site_->ServicePort());
  for (const Case& c : cases) {
    auto res = (c.service ? service : site).Get(c.path.c_str());
    ASSERT_TRUE(res) << c.path;
    EXPECT_EQ(res->get_header_value("Content-Type"), c.type) << c.path;
    ASSERT_FALSE(res->body.empty()) << c.path;
    // GBK through and through: back from UTF-8 gives the very same bytes.
    EXPECT_EQ(text::Utf8ToGbk(text::GbkToUtf8(res->body)), res->body) << c.path;
    // EF BF BD is U+FFFD in UTF-8; its presence would mean some byte did not convert.
    EXPECT_EQ(text::GbkToUtf8(res->body).find("\xEF\xBF\xBD"), std::string::npos) << c.path;
  }
}

// ---- Same options, same pages ----------------------------------------------------------------

TEST(DemoSiteData, SameOptionsGiveTheSamePages) {
  // Outside SiteTest, so the cookie store is set here; it is set up only once per process.
  UseTemporaryCookieStore();
  DemoSite a, b;
  DemoSiteOptions fewer;
  fewer.books = 100;
  // Same defaults except for 100 books, used to show that the option changes the pages.
  DemoSite c(fewer);
  ASSERT_TRUE(a.Start() && b.Start() && c.Start());
  for (const char* path : {"/Book/ShowBookList.aspx?page=3", "/Book/ShowBookTop.aspx?id=4",
                           "/Html/Book/1/1001/10010007.shtml", "/Book/1002/Index.aspx"}) {
    const std::string pa = net::FetchPageBytes(a.SiteBase() + path);
    const std::string pb = net::FetchPageBytes(b.SiteBase() + path);
    // Guards against comparing two short error pages.
    EXPECT_GT(pa.size(), 1000u) << path;
    // The book page links its chapter list on its own host; compare with that put right.
    EXPECT_EQ(text::ReplaceAll(pa, a.SiteBase(), "SITE"),
              text::ReplaceAll(pb, b.SiteBase(), "SITE"))
        << path;
  }
  EXPECT_NE(net::FetchPageBytes(a.SiteBase() + "/Book/ShowBookList.aspx?page=1"),
            net::FetchPageBytes(c.SiteBase() + "/Book/ShowBookList.aspx?page=1"));
}

TEST(DemoSiteData, CatalogueHasWhatTheListsNeed) {
  const TextSource text(DemoSiteOptions().poemFolder);
  const Catalogue books(text, DemoSiteOptions().books);
  // perCategory has 8 slots because categories are numbered 1 to 7 and slot 0 is left over.
  std::vector<int> perAuthor(books.Authors().size()), perCategory(8);
  // shortest starts at 100 bytes, above any title the checks below expect.
  size_t shortest = 100, longest = 0;
  for (const Book& b : books.Books()) {
    ++perAuthor[b.authorId];
    ++perCategory[b.category];
    shortest = std::min(shortest, b.title.size());
    longest = std::max(longest, b.title.size());
  }
  EXPECT_GE(books.Books().size(), 600u);
  EXPECT_EQ(books.Find(books.LongBookId())->chapterCount, 2000);
  EXPECT_GE(*std::max_element(perAuthor.begin(), perAuthor.end()), 5);
  for (int c = 1; c <= 7; ++c) EXPECT_GE(perCategory[c], 30) << c;
  // Sizes are in bytes, so 4 bytes is two GBK characters and 20 bytes is ten.
  EXPECT_LE(shortest, 4u);  // two characters
  EXPECT_GE(longest, 20u);  // ten characters and more
}

TEST(DemoSiteData, GeneratedTextStandsInForMissingPoems) {
  const TextSource poems(DemoSiteOptions().poemFolder);
  // A folder that does not exist makes the source fall back to generated lines.
  const TextSource generated("/nonexistent");
  EXPECT_FALSE(generated.FromPoems());
  EXPECT_GE(generated.Lines().size(), 200u);
  const Catalogue books(generated, 50);
  EXPECT_EQ(books.Books().size(), 50u);
  for (const Book& b : books.Books()) EXPECT_FALSE(b.title.empty());
  // Poems are compared only when the default folder actually provides them.
  if (poems.FromPoems()) {
    EXPECT_NE(poems.Lines().front(), generated.Lines().front());
  }
}

}  // namespace
}  // namespace zorvik::demo::test
