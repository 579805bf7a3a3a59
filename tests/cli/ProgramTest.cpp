// zorvik-cli run as a child process against the demo site on loopback, its output held against
// what the demo site's catalogue says, and its exit codes for each way a command can end.
#include <gtest/gtest.h>

#include <boost/property_tree/json_parser.hpp>
#include <boost/property_tree/ptree.hpp>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "Catalogue.h"
#include "Child.h"
#include "DemoSite.h"
#include "ListPages.h"
#include "text/Gbk.h"
#include "text/Text.h"

namespace zorvik::cli {
namespace {

using test::NothingListens;
using test::Ran;
using test::RunProgram;
using text::GbkToUtf8;

// The tab-separated lines of a table, header first.
std::vector<std::vector<std::string>> Cells(const std::string& table) {
  // getline splits the lines and the loop below splits each line at tabs. "a\tb\n" gives
  // {{"a","b"}}, a line with no tab gives one cell, and empty text gives no lines.
  std::vector<std::vector<std::string>> lines;
  std::istringstream in(table);
  for (std::string line; std::getline(in, line);) {
    std::vector<std::string> cells;
    std::size_t at = 0;
    for (std::size_t tab; (tab = line.find('\t', at)) != std::string::npos; at = tab + 1)
      cells.push_back(line.substr(at, tab - at));
    cells.push_back(line.substr(at));
    lines.push_back(cells);
  }
  return lines;
}

// read_json throws on text that is not JSON, and that fails the calling test. For a top-level
// array, the tree's children are its elements without names.
boost::property_tree::ptree Json(const std::string& text) {
  boost::property_tree::ptree tree;
  std::istringstream in(text);
  boost::property_tree::read_json(in, tree);
  return tree;
}

// One demo site serves every test of the suite. It is started once before the first test and
// deleted after the last.
class CliProgramTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    site_ = new demo::DemoSite;
    ASSERT_TRUE(site_->Start()) << site_->Error();
  }
  static void TearDownTestSuite() {
    delete site_;
    site_ = nullptr;
  }
  // The program against the demo site.
  static Ran Cli(std::vector<std::string> args) {
    // --site goes first, so each test's own arguments follow it, and every run through Cli goes to
    // the shared site.
    args.insert(args.begin(), {"--site", site_->SiteBase()});
    return RunProgram(args);
  }
  static const demo::Catalogue& Books() { return site_->Books(); }
  static const demo::ListPages& Lists() { return site_->Lists(); }

  static demo::DemoSite* site_;
};

demo::DemoSite* CliProgramTest::site_ = nullptr;

// The columns of every book table that list and search print.
const std::vector<std::string> kBookHeader = {"id", "title", "latest_chapter", "author", "updated"};

TEST_F(CliProgramTest, ListsAndSearchesShowTheSitesBooksInItsOrder) {
  using BookList = std::vector<const demo::Book*>;
  // The end is clamped to the list's size, so a short last page gives fewer books. For example,
  // with 25 books, from 20 and count 20 give books 20 to 24. from must not pass the size.
  const auto slice = [](const BookList& books, std::size_t from, std::size_t count) {
    return BookList(books.begin() + from, books.begin() + std::min(books.size(), from + count));
  };
  // Needs at least six books in the demo catalogue.
  const demo::Book& some = Books().Books()[5];
  // A character that begins titles of more than one page of results.
  std::string titlePart;
  // Takes the first two bytes of each GBK title, one double-byte character, and stops at the first
  // whose search fills more than one page. If none does, the page-2 case expects nothing, and the
  // ASSERT below fails it.
  for (const demo::Book& b : Books().Books()) {
    titlePart = b.title.substr(0, 2);
    if (Lists().SearchBooks(titlePart, 1).size() > demo::ListPages::kSearchPageSize) break;
  }
  constexpr std::size_t kPage = demo::ListPages::kPageSize;
  const struct {
    std::vector<std::string> args;
    BookList expected;
  } cases[] = {
      {{"list", "最近更新"}, slice(Lists().ListBooks(0), 0, kPage)},
      {{"list", "fantasy", "--page", "2"}, slice(Lists().ListBooks(1), kPage, kPage)},
      {{"list", "全本完结"}, slice(Lists().ListBooks(8), 0, kPage)},
      {{"list", "Top-Clicks"}, Lists().RankingBooks(1)},
      {{"list", "最新入库"}, Lists().RankingBooks(12)},
      {{"search", "--author", GbkToUtf8(some.author)},
       slice(Lists().SearchBooks(some.author, 2), 0, demo::ListPages::kSearchPageSize)},
      {{"search", "--title", GbkToUtf8(titlePart), "--page", "2"},
       slice(Lists().SearchBooks(titlePart, 1), demo::ListPages::kSearchPageSize,
             demo::ListPages::kSearchPageSize)},
  };
  for (const auto& c : cases) {
    // 2 % size keeps a two-word case in range by naming its first word again: {"list","最近更新"}
    // traces as "list 最近更新 list".
    SCOPED_TRACE(c.args[0] + " " + c.args[1] + " " + c.args[2 % c.args.size()]);
    ASSERT_FALSE(c.expected.empty());
    const Ran run = Cli(c.args);
    EXPECT_EQ(run.code, 0);
    EXPECT_EQ(run.err, "") << "nothing on a standard error that is no terminal";
    const auto lines = Cells(run.out);
    // One header line, then one line per expected book.
    ASSERT_EQ(lines.size(), c.expected.size() + 1);
    EXPECT_EQ(lines[0], kBookHeader);
    for (std::size_t i = 0; i < c.expected.size(); ++i) {
      const demo::Book& b = *c.expected[i];
      ASSERT_EQ(lines[i + 1].size(), kBookHeader.size());
      EXPECT_EQ(lines[i + 1][0], std::to_string(b.id));
      EXPECT_EQ(lines[i + 1][1], GbkToUtf8(b.title));
      // The latest chapter is the title of chapter chapterCount, the book's last.
      EXPECT_EQ(lines[i + 1][2], GbkToUtf8(Books().ChapterTitle(b, b.chapterCount)));
      EXPECT_EQ(lines[i + 1][3], GbkToUtf8(b.author));
      // Only the update's presence is checked, not its value.
      EXPECT_FALSE(lines[i + 1][4].empty());
    }
  }
}

TEST_F(CliProgramTest, TheListOfListsNamesEveryLabel) {
  const Ran run = Cli({"lists"});
  EXPECT_EQ(run.code, 0);
  const auto lines = Cells(run.out);
  // The header, then one line for each of the 18 lists.
  ASSERT_EQ(lines.size(), 19u);
  EXPECT_EQ(lines[0], (std::vector<std::string>{"name", "alias", "kind"}));
  EXPECT_EQ(lines[1], (std::vector<std::string>{"玄幻魔法", "fantasy", "list"}));
  EXPECT_EQ(lines[11], (std::vector<std::string>{"点击总榜", "top-clicks", "ranking"}));
}

TEST_F(CliProgramTest, InfoChaptersAndReadTellTheBook) {
  const demo::Book& b = Books().Books()[2];
  const std::string id = std::to_string(b.id);

  const Ran info = Cli({"info", id});
  EXPECT_EQ(info.code, 0);
  std::map<std::string, std::string> fields;
  // The header row maps "field" to "value", so it is checked like any other field.
  for (const auto& line : Cells(info.out)) fields[line.at(0)] = line.at(1);
  EXPECT_EQ(fields["field"], "value");
  EXPECT_EQ(fields["id"], id);
  EXPECT_EQ(fields["title"], GbkToUtf8(b.title));
  EXPECT_EQ(fields["author"], GbkToUtf8(b.author));
  EXPECT_EQ(fields["status"], b.completed ? "完结" : "连载中");
  EXPECT_EQ(fields["words"], std::to_string(b.words));
  EXPECT_EQ(fields["reads"], std::to_string(b.clicks));
  EXPECT_EQ(fields["latest_chapter"], GbkToUtf8(Books().ChapterTitle(b, b.chapterCount)));
  EXPECT_EQ(fields["cover"], site_->SiteBase() + demo::Catalogue::CoverPath(b));
  EXPECT_EQ(fields["chapter_list"], site_->SiteBase() + demo::Catalogue::ChapterFolder(b));
  // The introduction's line breaks, written as "\n" in its cell.
  EXPECT_NE(fields["introduction"].find("\\n\\n"), std::string::npos);
  // The markup of the introduction is gone, and its breaks survive as escaped "\n".
  EXPECT_EQ(fields["introduction"].find('<'), std::string::npos);

  const Ran chapters = Cli({"chapters", id});
  EXPECT_EQ(chapters.code, 0);
  const auto rows = Cells(chapters.out);
  // One row per chapter after the header. Each row holds the number, the chapter's id with
  // ".shtml" and the title. The check below looks at the first two and the last.
  ASSERT_EQ(rows.size(), static_cast<std::size_t>(b.chapterCount) + 1);
  EXPECT_EQ(rows[0], (std::vector<std::string>{"number", "file", "title"}));
  for (int n : {1, 2, b.chapterCount}) {
    EXPECT_EQ(rows[n],
              (std::vector<std::string>{std::to_string(n),
                                        std::to_string(demo::Catalogue::ChapterId(b, n)) + ".shtml",
                                        GbkToUtf8(Books().ChapterTitle(b, n))}));
  }

  // Chapter 4 carries a stray closing tag and chapter 2 all three watermarks: the text is the
  // chapter's own paragraphs and nothing else.
  for (const std::string& chapter : {std::string("1"), std::string("4"),
                                     std::to_string(demo::Catalogue::ChapterId(b, 2)) + ".shtml"}) {
    SCOPED_TRACE(chapter);
    // Only the file name is longer than 5 characters, since an id plus ".shtml" takes at least 7,
    // so it stands for chapter 2. The other chapters are given by number.
    const int n = chapter.size() > 5 ? 2 : std::stoi(chapter);
    std::string expected = GbkToUtf8(Books().ChapterTitle(b, n)) + "\n";
    for (const std::string& p : Books().ChapterParagraphs(b, n))
      expected += "\n" + GbkToUtf8(p) + "\n";
    const Ran read = Cli({"read", id, chapter});
    EXPECT_EQ(read.code, 0) << read.err;
    EXPECT_EQ(read.out, expected);
  }
}

TEST_F(CliProgramTest, JsonReadsBackAsWhatTheTablesSay) {
  const demo::Book& first = *Lists().ListBooks(0)[0];
  // A list page in JSON is an array of kPageSize objects, and front().second is the first object.
  const auto list = Json(Cli({"--json", "list", "latest"}).out);
  ASSERT_EQ(list.size(), demo::ListPages::kPageSize);
  EXPECT_EQ(list.front().second.get<std::string>("id"), std::to_string(first.id));
  EXPECT_EQ(list.front().second.get<std::string>("title"), GbkToUtf8(first.title));

  const demo::Book& b = Books().Books()[2];
  const auto info = Json(Cli({"info", std::to_string(b.id), "--json"}).out);
  EXPECT_EQ(info.get<std::string>("author"), GbkToUtf8(b.author));
  EXPECT_NE(info.get<std::string>("introduction").find("\n\n"), std::string::npos);

  const Ran text = Cli({"read", std::to_string(b.id), "3"});
  const auto read = Json(Cli({"read", std::to_string(b.id), "3", "--json"}).out);
  EXPECT_EQ(read.get<int>("number"), 3);
  // With paragraphs P1 and P2, the text holds "P1\n\nP2". So the title, a blank line, the text and
  // "\n" give back the plain read's output.
  EXPECT_EQ(read.get<std::string>("title") + "\n\n" + read.get<std::string>("text") + "\n",
            text.out);

  const Ran nothing = Cli({"--json", "search", "--title", "zzzz"});
  EXPECT_EQ(nothing.code, 0);
  // An empty result is still a success, and it prints "[]" with a line break.
  EXPECT_EQ(nothing.out, "[]\n");
}

// Each way a command ends, by its exit code: what it prints, and its one line of reason.
TEST_F(CliProgramTest, ExitCodesForEveryEnding) {
  // Two more sites live only for this test: one with changed markup, and one whose site requests
  // hang.
  demo::DemoSiteOptions changedOptions;
  changedOptions.changedMarkup = true;
  demo::DemoSite changed(changedOptions);
  ASSERT_TRUE(changed.Start());
  demo::DemoSiteOptions silentOptions;
  silentOptions.faults.hang = true;
  silentOptions.faults.target = demo::FaultTarget::kSite;
  demo::DemoSite silent(silentOptions);
  ASSERT_TRUE(silent.Start());

  const std::string site = site_->SiteBase();
  const std::string book = std::to_string(Books().Books()[2].id);
  const std::string author = GbkToUtf8(Books().Books()[2].author);
  const struct {
    const char* what;
    std::vector<std::string> args;
    int code;
    std::string reason;  // a part of the line on standard error
  } cases[] = {
      {"a search that finds nothing", {"--site", site, "search", "--author", "zzzz"}, 0, ""},
      {"an unknown command", {"--site", site, "bogus"}, 1, "unknown command 'bogus'"},
      {"an unknown list", {"--site", site, "list", "moon"}, 1, "there is no list 'moon'"},
      {"a book id that is no number", {"--site", site, "info", "x"}, 1, "is a number"},
      {"a download's pause that is no number",
       {"--site", site, "download", book, "--pause", "x"},
       1,
       "--pause needs milliseconds"},
      {"nothing listens", {"--site", NothingListens(), "list", "latest"}, 2, "no answer from"},
      {"a site that never answers",
       {"--site", silent.SiteBase(), "--timeout", "0.3", "info", book},
       2,
       "no answer from"},
      {"a changed list", {"--site", changed.SiteBase(), "list", "latest"}, 3, "has changed"},
      {"a changed ranking", {"--site", changed.SiteBase(), "list", "top-words"}, 3, "has changed"},
      {"a changed search",
       {"--site", changed.SiteBase(), "search", "--author", author},
       3,
       "has changed"},
      {"a changed book page", {"--site", changed.SiteBase(), "read", book, "1"}, 3, "has changed"},
      {"the site says nothing was found, changed or not",
       {"--site", changed.SiteBase(), "search", "--title", "zzzz"},
       0,
       ""},
      {"an unknown book", {"--site", site, "info", "999999"}, 4, "book 999999: "},
      {"a chapter past the last", {"--site", site, "read", book, "99999"}, 4, "no chapter"},
      {"chapter 0", {"--site", site, "read", book, "0"}, 4, "no chapter '0'"},
      {"a file name the book lacks", {"--site", site, "read", book, "1.shtml"}, 4, "no chapter"},
      {"a page past the last",
       {"--site", site, "list", "wuxia", "--page", "999"},
       4,
       "past the last page"},
      {"a ranking's second page",
       {"--site", site, "list", "week-clicks", "--page", "2"},
       4,
       "one page"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    const Ran run = RunProgram(c.args);
    EXPECT_EQ(run.code, c.code) << run.err;
    // A success must print nothing on standard error.
    if (c.code == 0) {
      EXPECT_EQ(run.err, "");
      continue;
    }
    // Every failure prints nothing on standard output and exactly one line on standard error, with
    // the program's prefix and the case's reason.
    EXPECT_EQ(run.out, "");
    EXPECT_TRUE(run.err.starts_with("zorvik-cli: ")) << run.err;
    EXPECT_NE(run.err.find(c.reason), std::string::npos) << run.err;
    EXPECT_EQ(std::count(run.err.begin(), run.err.end(), '\n'), 1) << run.err;
  }
}

TEST_F(CliProgramTest, TheSiteFromTheEnvironmentHelpVersionAndAFullOutput) {
  // The site can come from ZORVIK_SITE_BASE, and a trailing slash there is accepted as it is on
  // --site.
  const Ran fromEnvironment =
      RunProgram({"list", "latest"}, {"ZORVIK_SITE_BASE=" + site_->SiteBase() + "/"});
  EXPECT_EQ(fromEnvironment.code, 0) << fromEnvironment.err;
  EXPECT_EQ(Cells(fromEnvironment.out).size(), demo::ListPages::kPageSize + 1);

  const Ran help = RunProgram({"--help"});
  EXPECT_EQ(help.code, 0);
  EXPECT_TRUE(help.out.starts_with("Usage: zorvik-cli ")) << help.out;
  // Help must list codes 0 to 6 and 130, each with two spaces on both sides.
  for (const char* code :
       {"  0  ", "  1  ", "  2  ", "  3  ", "  4  ", "  5  ", "  6  ", "  130  "})
    EXPECT_NE(help.out.find(code), std::string::npos) << code;
  EXPECT_EQ(RunProgram({"--version"}).out, "zorvik-cli (Zorvik Reader) 1.0\n");

  // With /dev/full as its output every write fails, and the program ends with code 5 and its
  // one-line message.
  const Ran full = RunProgram({"--site", site_->SiteBase(), "list", "latest"}, {}, "/dev/full");
  EXPECT_EQ(full.code, 5);
  EXPECT_EQ(full.err, "zorvik-cli: cannot write the output\n");
}

}  // namespace
}  // namespace zorvik::cli
