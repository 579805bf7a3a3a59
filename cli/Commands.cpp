/*
 * Turns each parsed command into an Outcome by fetching pages from the site, parsing them and
 * rendering the rows as a table or as JSON. Every reader checks the fetch in the same order: no
 * answer, then a page that looks changed, then the site's own message. Only when nothing could be
 * parsed does it ask whether the page arrived whole, so a cut-off page is reported as cut short
 * and not as an empty result. Read builds on ReadChapters, which builds on ReadBook; each fills
 * the caller's Book and rows and returns an Outcome only to end the command. Site text is GBK and
 * is turned into UTF-8 before output; the user's input goes the other way.
 */
#include "Commands.h"

#include <cstdlib>
#include <optional>
#include <string_view>
#include <utility>
#include <vector>

#include "ListNames.h"
#include "Output.h"
#include "WholeBook.h"
#include "catalog/CatalogHandlers.h"
#include "catalog/ListParsers.h"
#include "net/FetchResult.h"
#include "reader/BookInfo.h"
#include "reader/ChapterList.h"
#include "reader/ChapterText.h"
#include "text/Gbk.h"
#include "text/Text.h"

namespace zorvik::cli {
namespace {

using catalog::ListKind;
using text::GbkToUtf8;

// --- What the site's answers mean ---

Outcome NoAnswer(const std::string& url) {
  // The address goes through GbkToUtf8 because parts of it, such as a chapter list link, come from
  // the site's pages.
  return Fail(kNetwork, "no answer from " + GbkToUtf8(url));
}
Outcome CutShort(const std::string& url) {
  return Fail(kNetwork, "the answer from " + GbkToUtf8(url) + " is empty or cut short");
}
Outcome Changed(const std::string& url) {
  return Fail(kSiteChanged,
              "the site has changed its pages: " + GbkToUtf8(url) + " cannot be read any more");
}

// A page the site sent to its end: one cut off on the way, or empty, tells nothing.
bool CameWhole(std::string_view page) { return text::Find(page, "</html>", 1, true) != -1; }

// JSON output gets its trailing newline here; Table's result is used as it is.
std::string Printed(const Invocation& inv, const std::vector<Record>& records) {
  return inv.json ? JsonArray(records) + "\n" : Table(records);
}

// --- Lists ---

catalog::ListPage ParseList(ListKind kind, std::string_view page) {
  // Catalog breaks out to the call after the switch, so any value not handled above is also parsed
  // as a catalog page.
  switch (kind) {
    case ListKind::Ranking:
      return catalog::ParseRankingPage(page);
    case ListKind::Search:
      return catalog::ParseSearchPage(page);
    case ListKind::Catalog:
      break;
  }
  return catalog::ParseCatalogPage(page);
}

bool ListLooksChanged(ListKind kind, std::string_view page) {
  switch (kind) {
    case ListKind::Ranking:
      return catalog::RankingPageLooksChanged(page);
    case ListKind::Search:
      return catalog::SearchPageLooksChanged(page);
    case ListKind::Catalog:
      break;
  }
  return catalog::CatalogPageLooksChanged(page);
}

// The fields keep this order in both the table and the JSON output.
Record BookRow(const catalog::ListRow& r) {
  return {{"id", GbkToUtf8(r.bookId)},
          {"title", GbkToUtf8(r.title)},
          {"latest_chapter", GbkToUtf8(r.latestChapter)},
          {"author", GbkToUtf8(r.author)},
          {"updated", GbkToUtf8(r.updateTime)}};
}

// A list page at url, page inv.page of its list (a ranking has one).
Outcome ReadList(const Invocation& inv, const std::string& url, ListKind kind) {
  const net::FetchedPage fetched = net::FetchSitePage(url);
  if (fetched.failed) return NoAnswer(url);
  const catalog::ListPage page = ParseList(kind, fetched.text);
  // Past its last page the site shows the last one again.
  const long last = std::strtol(page.last.c_str(), nullptr, 10);
  // A last page that strtol cannot read gives 0, which skips this check. For example, last "12"
  // and inv.page 13 gives kNotFound, while page 12 goes on to parse.
  if (kind != ListKind::Ranking && last > 0 && inv.page > last) {
    return Fail(kNotFound,
                "page " + std::to_string(inv.page) + " is past the last page, " + page.last);
  }
  // The outcome starts as a success with no records printed, so the empty cases below still print
  // an empty list.
  Outcome o{kOk, Printed(inv, {}), {}, {}, {}};
  if (page.rows.empty()) {
    // A changed layout is checked first, so a redesigned page is never mistaken for an empty
    // result or a site message.
    if (ListLooksChanged(kind, fetched.text)) return Changed(url);
    // The site's own word on why there is no list (searching too often, say).
    if (std::string m = reader::SiteMessage(fetched.text); !m.empty()) {
      // The outcome stays kOk with its empty output; the site's message is carried in error.
      o.error = "the site says: " + GbkToUtf8(m);
      return o;
    }
    // Only a page with no rows that also lacks its closing tag counts as cut short; a whole page
    // with no rows is an empty list.
    if (!CameWhole(fetched.text)) return CutShort(url);
    return o;
  }
  std::vector<Record> rows;
  for (const catalog::ListRow& r : page.rows) rows.push_back(BookRow(r));
  o.out = Printed(inv, rows);
  // Only paged lists whose last page could be read get a note, such as "page 2 of 12".
  if (kind != ListKind::Ranking && last > 0) {
    o.note = "page " + std::to_string(inv.page) + " of " + page.last;
  }
  return o;
}

Outcome Lists(const Invocation& inv) {
  std::vector<Record> rows;
  for (const ListName& n : ListNames()) {
    // The kind shown comes from the label's loader, not from the name.
    const bool ranking = n.label->loader == catalog::Loader::Ranking;
    rows.push_back({{"name", n.name}, {"alias", n.alias}, {"kind", ranking ? "ranking" : "list"}});
  }
  return {kOk, Printed(inv, rows), {}, {}, {}};
}

Outcome List(const Invocation& inv, const core::Settings& settings) {
  const ListName* list = FindList(inv.arguments[0]);
  if (!list) {
    return Fail(kUsage, "there is no list '" + inv.arguments[0] + "' (see '" +
                            std::string(kProgramName) + " lists')");
  }
  const catalog::CatalogLabel& label = *list->label;
  if (label.loader == catalog::Loader::Ranking) {
    // A ranking's address has no page number, while a catalog appends it to the path: page 3
    // fetches path + "3".
    if (inv.page != 1) return Fail(kNotFound, "a ranking has one page");
    return ReadList(inv, settings.siteBase + label.path, ListKind::Ranking);
  }
  return ReadList(inv, settings.siteBase + label.path + std::to_string(inv.page),
                  ListKind::Catalog);
}

Outcome Search(const Invocation& inv, const core::Settings& settings) {
  // SearchClass 1 is the site's search of titles (and authors), 2 of authors alone.
  std::string url = settings.siteBase +
                    "/Book/Search.aspx?SearchClass=" + (inv.byAuthor ? "2" : "1") +
                    "&SearchKey=" + text::UrlEncode(text::Trim(text::Utf8ToGbk(inv.key)));
  // The first page is asked for without a page parameter.
  if (inv.page > 1) url += "&page=" + std::to_string(inv.page);
  return ReadList(inv, url, ListKind::Search);
}

// --- Books ---

struct Book {
  std::string id;
  std::string address;  // of the book page
  reader::BookHeading heading;
  reader::BookInfo info;
};

// The book page read, or the outcome that ends the command.
std::optional<Outcome> ReadBook(const core::Settings& settings, const std::string& id, Book& b) {
  b.id = id;
  b.address = reader::MakeBookAddresses(settings.siteBase, id).bookPage;
  const net::FetchedPage fetched = net::FetchSitePage(b.address);
  if (fetched.failed) return NoAnswer(b.address);
  if (reader::BookPageLooksChanged(fetched.text)) return Changed(b.address);
  if (std::string m = reader::SiteMessage(fetched.text); !m.empty()) {
    return Fail(kNotFound, "book " + id + ": " + GbkToUtf8(m));
  }
  b.heading = reader::ParseBookHeading(fetched.text);
  b.info = reader::ParseBookPage(fetched.text, b.heading.title);
  // The page counts as cut short only if it lacks its closing tag and nothing was parsed from it,
  // meaning its info equals what parsing an empty page gives. A truncated page that still yielded
  // fields is accepted.
  if (!CameWhole(fetched.text) && b.info == reader::ParseBookPage({}, {})) {
    return CutShort(b.address);
  }
  return std::nullopt;
}

Outcome Info(const Invocation& inv, const core::Settings& settings) {
  Book b;
  if (std::optional<Outcome> failed = ReadBook(settings, inv.arguments[0], b)) return *failed;
  const reader::BookInfo& i = b.info;
  const Record record = {
      {"id", b.id},
      {"title", GbkToUtf8(b.heading.title)},
      {"author", GbkToUtf8(b.heading.author)},
      {"status", GbkToUtf8(i.status)},
      {"words", GbkToUtf8(i.words)},
      {"reads", GbkToUtf8(i.reads)},
      {"recommends", GbkToUtf8(i.recommends)},
      {"collections", GbkToUtf8(i.collections)},
      {"updated", GbkToUtf8(i.updateTime)},
      {"latest_chapter", GbkToUtf8(i.latestChapter)},
      {"cover", i.coverAddress.empty() ? "" : GbkToUtf8(settings.siteBase + i.coverAddress)},
      {"chapter_list", GbkToUtf8(i.chapterListUrl)},
      {"introduction", PlainText(GbkToUtf8(i.introduction))},
  };
  // Without JSON, the single record is shown with FieldTable instead of Table.
  return {kOk, inv.json ? JsonObject(record) + "\n" : FieldTable(record), {}, {}, {}};
}

// The book page and its chapter list read, or the outcome that ends the command.
std::optional<Outcome> ReadChapters(const core::Settings& settings, const std::string& id, Book& b,
                                    std::vector<reader::ChapterRow>& rows) {
  if (std::optional<Outcome> failed = ReadBook(settings, id, b)) return failed;
  const std::string& url = b.info.chapterListUrl;
  // The information is there, but not the link to the chapters.
  if (url.empty()) return Changed(b.address);
  const net::FetchedPage fetched = net::FetchSitePage(url);
  if (fetched.failed) return NoAnswer(url);
  rows = reader::ParseChapterList(fetched.text, settings.collectComment);
  // A whole page with no rows and no message is accepted: it returns nullopt with rows empty.
  // Chapters then prints no records, and Read reports that the book has 0 chapters.
  if (rows.empty()) {
    if (reader::ChapterListLooksChanged(fetched.text, settings.collectComment)) return Changed(url);
    if (std::string m = reader::SiteMessage(fetched.text); !m.empty()) {
      return Fail(kNotFound, "book " + id + ": " + GbkToUtf8(m));
    }
    if (!CameWhole(fetched.text)) return CutShort(url);
  }
  return std::nullopt;
}

Outcome Chapters(const Invocation& inv, const core::Settings& settings) {
  Book b;
  std::vector<reader::ChapterRow> rows;
  if (std::optional<Outcome> failed = ReadChapters(settings, inv.arguments[0], b, rows)) {
    return *failed;
  }
  std::vector<Record> records;
  for (std::size_t i = 0; i < rows.size(); ++i) {
    // Numbers count from 1, matching what ChapterIndex accepts.
    records.push_back({{"number", std::to_string(i + 1), true},
                       {"file", GbkToUtf8(rows[i].address)},
                       {"title", GbkToUtf8(rows[i].title)}});
  }
  return {kOk, Printed(inv, records), {}, {}, {}};
}

// The row of the chapter asked for, by its number from 1 or its file name; -1 for none.
int ChapterIndex(const std::vector<reader::ChapterRow>& rows, const std::string& chapter) {
  // An all-digit argument, or an empty one, is taken as a number. More than 9 digits becomes 0 so
  // that strtol cannot overflow, and 0 gives -1. With 10 rows, "3" gives index 2 and "11" gives
  // -1.
  if (chapter.find_first_not_of("0123456789") == std::string::npos) {
    const long n = chapter.size() > 9 ? 0 : std::strtol(chapter.c_str(), nullptr, 10);
    return n >= 1 && n <= static_cast<long>(rows.size()) ? static_cast<int>(n - 1) : -1;
  }
  // The file name is compared in GBK, the encoding the rows are held in.
  const std::string file = text::Utf8ToGbk(chapter);
  for (std::size_t i = 0; i < rows.size(); ++i)
    if (rows[i].address == file) return static_cast<int>(i);
  return -1;
}

Outcome Read(const Invocation& inv, const core::Settings& settings) {
  const std::string& id = inv.arguments[0];
  const std::string& chapter = inv.arguments[1];
  Book b;
  std::vector<reader::ChapterRow> rows;
  if (std::optional<Outcome> failed = ReadChapters(settings, id, b, rows)) return *failed;
  const int index = ChapterIndex(rows, chapter);
  if (index < 0) {
    return Fail(kNotFound, "book " + id + " has no chapter '" + chapter + "' (it has " +
                               std::to_string(rows.size()) + ")");
  }
  const reader::ChapterRow& row = rows[static_cast<std::size_t>(index)];
  // As the reader does: the list's address followed by the row's.
  const std::string url = b.info.chapterListUrl + row.address;
  const net::FetchedPage fetched = net::FetchSitePage(url);
  if (fetched.failed) return NoAnswer(url);
  if (reader::ChapterPageLooksChanged(fetched.text)) return Changed(url);
  if (std::string m = reader::SiteMessage(fetched.text); !m.empty()) {
    return Fail(kNotFound, "book " + id + ", chapter '" + chapter + "': " + GbkToUtf8(m));
  }
  const std::string text = PlainText(GbkToUtf8(reader::CleanChapterText(fetched.text)));
  // Empty text from a whole page is returned as an empty chapter; it is cut short only when the
  // closing tag is missing.
  if (text.empty() && !CameWhole(fetched.text)) return CutShort(url);
  const std::string title = GbkToUtf8(row.title);
  // Without JSON, the output is the title, a blank line, then the text.
  if (!inv.json) return {kOk, title + "\n\n" + text + "\n", {}, {}, {}};
  const Record record = {{"book_id", id},
                         {"number", std::to_string(index + 1), true},
                         {"file", GbkToUtf8(row.address)},
                         {"title", title},
                         {"text", text}};
  return {kOk, JsonObject(record) + "\n", {}, {}, {}};
}

}  // namespace

Outcome Run(const Invocation& inv, const core::Settings& settings, const Live& live) {
  switch (inv.command) {
    case Command::kLists:
      return Lists(inv);
    case Command::kList:
      return List(inv, settings);
    case Command::kSearch:
      return Search(inv, settings);
    case Command::kInfo:
      return Info(inv, settings);
    case Command::kChapters:
      return Chapters(inv, settings);
    case Command::kRead:
      return Read(inv, settings);
    case Command::kDownload:
      return DownloadBook(inv, settings, live);
    case Command::kExport:
      return ExportBook(inv, settings, live);
  }
  // This is reached only for a command value that none of the cases handle.
  return Fail(kUsage, "no such command");
}

}  // namespace zorvik::cli
