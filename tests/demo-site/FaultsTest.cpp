// The options that make the demo site misbehave, each seen the way the reader meets it.

#include <gtest/gtest.h>
#include <httplib.h>

#include <chrono>
#include <functional>

#include "Catalogue.h"
#include "DemoSite.h"
#include "ListPages.h"
#include "ReaderMarkers.h"
#include "core/Settings.h"

namespace zorvik::demo::test {
namespace {

using Clock = std::chrono::steady_clock;

// The first catalogue list page, asked of the site host, and the update description, asked of the
// service host; most tests below fetch one or both.
const char* const kListPage = "/Book/ShowBookList.aspx?page=1";
const char* const kUpdate = "/ad/pagewisp/up/update.xml";

// Each test starts at most one DemoSite through Started, and site_ keeps it alive until the test
// ends. The limits set by net::SetTimeLimits stay in force for later fetches, so TearDown puts
// back five seconds for both after the hanging-host test lowers them.
class FaultsTest : public ::testing::Test {
 protected:
  // Runs before any fetch, so every cookie the reader's fetches meet goes to the store this call
  // sets up.
  void SetUp() override { UseTemporaryCookieStore(); }
  void TearDown() override { net::SetTimeLimits(std::chrono::seconds(5), std::chrono::seconds(5)); }

  // Replacing site_ destroys the site started by an earlier loop pass before the new one serves.
  // EXPECT rather than ASSERT lets the caller go on, and Error() is printed with the reason when
  // the start fails.
  DemoSite& Started(DemoSiteOptions options) {
    site_ = std::make_unique<DemoSite>(std::move(options));
    EXPECT_TRUE(site_->Start()) << site_->Error();
    return *site_;
  }
  // Takes a lambda without captures, converted to a function pointer. Only the faults member is
  // changed; every other option keeps its default.
  static DemoSiteOptions With(void (*set)(Faults&)) {
    DemoSiteOptions o;
    set(o.faults);
    return o;
  }

  std::unique_ptr<DemoSite> site_;
};

// With only delayMs set, both hosts hold back their answers. The site page and the service file
// each take at least 300 ms, and the page still parses to a full 30 rows.
TEST_F(FaultsTest, DelayHoldsEveryAnswerBack) {
  DemoSite& site = Started(With([](Faults& f) { f.delayMs = 300; }));
  const auto start = Clock::now();
  const std::string page = net::FetchPage(site.SiteBase() + kListPage);
  EXPECT_GE(Clock::now() - start, std::chrono::milliseconds(300));
  EXPECT_EQ(CatalogueRows(page).size(), 30u);
  const auto serviceStart = Clock::now();
  EXPECT_FALSE(net::ReadUrlBytes(site.ServiceBase() + kUpdate).empty());
  EXPECT_GE(Clock::now() - serviceStart, std::chrono::milliseconds(300));
}

// The status line still reads 200, and the sixth argument of FetchPage receives the header block.
// rfind(..., 0) == 0 is a starts-with check. Both service files come back empty, as the page does.
TEST_F(FaultsTest, EmptyBodyGivesEmptyPagesAndFiles) {
  DemoSite& site = Started(With([](Faults& f) { f.emptyBody = true; }));
  std::string headers;
  EXPECT_EQ(net::FetchPage(site.SiteBase() + kListPage, {}, {}, {}, {}, &headers), "");
  EXPECT_EQ(headers.rfind("HTTP/1.1 200", 0), 0u);
  EXPECT_EQ(net::ReadUrlBytes(site.ServiceBase() + "/ad/pagewisp/ad2.txt"), "");
  EXPECT_EQ(net::ReadUrlBytes(site.ServiceBase() + kUpdate), "");
}

// The page is cut short but not empty: more than 1000 bytes arrive, fewer than 30 rows parse, and
// the page-number block is gone, so last is "". The XML loses its closing element.
TEST_F(FaultsTest, BrokenMarkupLosesTheEndOfEveryPage) {
  DemoSite& site = Started(With([](Faults& f) { f.brokenMarkup = true; }));
  const std::string page = net::FetchPage(site.SiteBase() + kListPage);
  EXPECT_GT(page.size(), 1000u);
  EXPECT_LT(CatalogueRows(page).size(), 30u);
  EXPECT_EQ(PageNumbersOf(page).last, "");
  const std::string xml = net::ReadUrlBytes(site.ServiceBase() + kUpdate);
  EXPECT_FALSE(xml.empty());
  EXPECT_EQ(text::Find(xml, G("</最新版本>")), -1);
}

// httplib reads the real headers, at least 2048 bytes of them. The reader's header block comes
// back as exactly 1024 spaces, so any Set-Cookie after that point never reaches it. The body still
// parses to 30 rows.
TEST_F(FaultsTest, HugeHeadersHideTheHeaderBlockAndSoTheLoginCookie) {
  DemoSite& site = Started(With([](Faults& f) { f.hugeHeaders = true; }));
  httplib::Client client("127.0.0.1", site.SitePort());
  auto res = client.Get(kListPage);
  ASSERT_TRUE(res);
  size_t headerBytes = 0;
  // The 4 extra bytes count the ": " and the line end that come with each header.
  for (const auto& [k, v] : res->headers) headerBytes += k.size() + v.size() + 4;
  EXPECT_GE(headerBytes, 2048u);

  std::string headers;
  const std::string page = net::FetchPage(site.SiteBase() + kListPage, {}, {}, {}, {}, &headers);
  EXPECT_EQ(CatalogueRows(page).size(), 30u);
  EXPECT_EQ(headers, std::string(1024, ' '));
  // The reader never sees the cookies, so the login does not hold.
  net::FetchPage(site.SiteBase() + "/User/LoginCheck.aspx", "POST", {}, {},
                 LoginBody("demo", "demo1234"));
  EXPECT_TRUE(Holds(net::FetchPage(site.SiteBase() + "/User/index.aspx"), G("请先登陆!")));
}

// FetchPageBytes keeps the raw bytes, which hold a NUL past byte 1000. FetchPage's text ends at
// that NUL, so its length equals the NUL's index and the page numbers are lost. ReadUrlBytes keeps
// the NUL in the service file.
TEST_F(FaultsTest, ZeroByteEndsTheTextEarly) {
  DemoSite& site = Started(With([](Faults& f) { f.zeroByte = true; }));
  const std::string bytes = net::FetchPageBytes(site.SiteBase() + kListPage);
  const size_t zero = bytes.find('\0');
  ASSERT_NE(zero, std::string::npos);
  EXPECT_GT(zero, 1000u);
  const std::string text = net::FetchPage(site.SiteBase() + kListPage);
  EXPECT_EQ(text.size(), zero);
  EXPECT_EQ(PageNumbersOf(text).last, "");
  EXPECT_NE(net::ReadUrlBytes(site.ServiceBase() + kUpdate).find('\0'), std::string::npos);
}

// Only the site hangs, because target is kSite. The service host still answers, as the last check
// shows.
TEST_F(FaultsTest, HangingHostAcceptsAndNeverAnswers) {
  DemoSite& site = Started(With([](Faults& f) {
    f.hang = true;
    f.target = FaultTarget::kSite;
  }));
  // Lowered so the hanging fetch below gives up within a few seconds. TearDown restores the
  // limits.
  net::SetTimeLimits(std::chrono::seconds(2), std::chrono::milliseconds(300));
  httplib::Client client("127.0.0.1", site.SitePort());
  // 0 s plus 300000 µs gives a 300 ms read timeout. A hanging host gives Error::Read, while a
  // refused connection gives Error::Connection.
  client.set_read_timeout(0, 300'000);
  auto res = client.Get(kListPage);
  EXPECT_FALSE(res);
  EXPECT_EQ(res.error(), httplib::Error::Read);  // connected, then nothing came
  // The fetch gives up after the idle limit with what arrived: nothing (the whole-fetch limit
  // would give the failure bytes).
  EXPECT_EQ(net::FetchPageBytes(site.SiteBase() + kListPage), "");
  EXPECT_FALSE(net::ReadUrlBytes(site.ServiceBase() + kUpdate).empty());
}

// No fault flags are set here; serviceUnreachable alone makes the service port refuse connections.
// ReadUrlBytes then gives "", and the site still serves its 30 rows.
TEST_F(FaultsTest, UnreachableServiceHostRefusesWhileTheSiteServes) {
  DemoSiteOptions o;
  o.serviceUnreachable = true;
  DemoSite& site = Started(o);
  httplib::Client client("127.0.0.1", site.ServicePort());
  auto res = client.Get(kUpdate);
  EXPECT_FALSE(res);
  EXPECT_EQ(res.error(), httplib::Error::Connection);
  EXPECT_EQ(net::ReadUrlBytes(site.ServiceBase() + "/ad/pagewisp/gg1.txt"), "");
  EXPECT_EQ(CatalogueRows(net::FetchPage(site.SiteBase() + kListPage)).size(), 30u);
}

// Each case sets emptyBody on one target and checks which of the two hosts answers empty.
TEST_F(FaultsTest, FaultsStayOnTheHostTheyAreMeantFor) {
  struct Case {
    FaultTarget target;
    bool siteEmpty, serviceEmpty;
  };
  // Each pass starts a fresh site through Started, which drops the previous one.
  for (const Case c :
       {Case{FaultTarget::kSite, true, false}, Case{FaultTarget::kService, false, true},
        Case{FaultTarget::kBoth, true, true}}) {
    DemoSiteOptions o;
    o.faults.emptyBody = true;
    o.faults.target = c.target;
    DemoSite& site = Started(o);
    EXPECT_EQ(net::FetchPage(site.SiteBase() + kListPage).empty(), c.siteEmpty);
    EXPECT_EQ(net::ReadUrlBytes(site.ServiceBase() + kUpdate).empty(), c.serviceEmpty);
  }
}

// The version string is echoed exactly as given, with its trailing zeros in "1.00" and its leading
// space in " 1.0". The notes split on "#HHF" into at least two parts, and the version name is
// never empty.
TEST_F(FaultsTest, UpdateDescriptionOffersTheVersionAskedFor) {
  for (const char* version : {"2.0", "1.00", " 1.0", "0.9"}) {
    DemoSiteOptions o;
    o.hostVersion = version;
    DemoSite& site = Started(o);
    const std::string xml = net::ReadUrlBytes(site.ServiceBase() + kUpdate);
    EXPECT_EQ(text::TextAfterLastBetween(xml, G("版本号=\""), "\""), version);
    EXPECT_GE(text::Split(text::TextAfterLastBetween(xml, G("升级说明=\""), "\""), "#HHF").size(),
              2u);
    EXPECT_FALSE(text::TextAfterLastBetween(xml, G("版本名称=\""), "\"").empty());
  }
}

// This runs once with a comment and once with none. Either way the chapter list never holds the
// default comment. ParseChapterList, given the same comment the site was started with, finds all
// chapterCount chapters of book 7.
TEST_F(FaultsTest, CollectCommentFollowsTheOption) {
  for (const std::string& comment : {G("<!--采集请联系qq:123456//-->"), std::string()}) {
    DemoSiteOptions o;
    o.collectComment = comment;
    DemoSite& site = Started(o);
    const Book& b = site.Books().Books()[7];
    const std::string page = net::FetchPage(site.SiteBase() + Catalogue::ChapterFolder(b));
    EXPECT_EQ(text::Find(page, core::Settings::Defaults().collectComment), -1);
    EXPECT_EQ(reader::ParseChapterList(page, comment).size(), static_cast<size_t>(b.chapterCount));
  }
}

// Each page the reader reads, from the site as it is and from the site in its redesigned
// markup: the reader finds what it looks for in the one and none of its markers in the other,
// while the books themselves are still there.
TEST_F(FaultsTest, ChangedMarkupHidesEveryMarkerButNotTheData) {
  // The default comment is what ParseChapterList and ChapterListLooksChanged are given for the
  // chapter-list page in both site variants.
  const std::string comment = core::Settings::Defaults().collectComment;
  struct Page {
    const char* what;
    std::string path;
    std::string title;                             // of a book the page shows
    std::function<bool(const std::string&)> read;  // the reader found what it looks for
    std::function<bool(const std::string&)> changed;
  };
  // This site is never started; only its book and list data are read. The loop expects those same
  // titles on the sites it starts.
  DemoSite plain(DemoSiteOptions{});
  const Book& b = plain.Books().Books()[7];
  // The author is percent-encoded for the search query string, where SearchClass=2 is used.
  const std::string author = PercentEncode(b.author);
  // Each entry pairs a path and a title the page must show with two checks: read finds what the
  // reader looks for, and changed detects the redesigned markup.
  const Page pages[] = {
      {"catalogue", kListPage, plain.Lists().ListBooks(0)[0]->title,
       [](auto& p) { return !CatalogueRows(p).empty(); }, catalog::CatalogPageLooksChanged},
      {"ranking", "/Book/ShowBookTop.aspx?id=4", plain.Lists().RankingBooks(4)[0]->title,
       [](auto& p) { return !RankingRows(p).empty(); }, catalog::RankingPageLooksChanged},
      {"search", "/Book/Search.aspx?SearchClass=2&SearchKey=" + author, b.title,
       [](auto& p) { return !SearchRows(p).empty(); }, catalog::SearchPageLooksChanged},
      {"book", "/Book/" + std::to_string(b.id) + "/Index.aspx", b.title,
       [&](auto& p) { return !reader::ParseBookPage(p, b.title).chapterListUrl.empty(); },
       reader::BookPageLooksChanged},
      {"chapter list", Catalogue::ChapterFolder(b), b.title,
       [&](auto& p) { return !reader::ParseChapterList(p, comment).empty(); },
       [&](auto& p) { return reader::ChapterListLooksChanged(p, comment); }},
      {"chapter", Catalogue::ChapterPath(b, 2), b.title,
       [](auto& p) { return reader::CleanChapterText(p) != "<br><br><br><br>"; },
       reader::ChapterPageLooksChanged},
  };
  // The same pages are fetched first from the plain site, then from the redesigned one. On the
  // plain site read must hold and changed must not, and the reverse on the redesigned one. The
  // title must be present in both.
  for (const bool redesigned : {false, true}) {
    DemoSiteOptions o;
    o.changedMarkup = redesigned;
    DemoSite& site = Started(o);
    for (const Page& p : pages) {
      // Names the page and variant in any failure message raised inside this loop pass.
      SCOPED_TRACE(std::string(p.what) + (redesigned ? ", redesigned" : ""));
      const std::string page = net::FetchPage(site.SiteBase() + p.path);
      EXPECT_EQ(p.read(page), !redesigned);
      EXPECT_EQ(p.changed(page), redesigned);
      EXPECT_NE(text::Find(page, p.title), -1);
    }
    // A search that finds nothing still says so: an empty result, not a changed site.
    const std::string nothing =
        net::FetchPage(site.SiteBase() + "/Book/Search.aspx?SearchKey=zzzz");
    EXPECT_TRUE(SearchRows(nothing).empty());
    EXPECT_FALSE(catalog::SearchPageLooksChanged(nothing));
    // Neither is a book that does not exist, on the site as it is.
    const std::string gone = net::FetchPage(site.SiteBase() + "/Book/999999/Index.aspx");
    // A missing book yields a site message only on the plain site. On the redesigned site
    // SiteMessage finds nothing.
    EXPECT_EQ(reader::SiteMessage(gone).empty(), redesigned);
  }
}

}  // namespace
}  // namespace zorvik::demo::test
