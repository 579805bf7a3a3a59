// A whole book downloaded from the demo site into the cache folder: every chapter's page and
// text, at most two requests at a time; cancelled and taken up again by a new run with the kept
// state, without fetching again what is in; the site going away pauses it; a changed site and
// a book the site lacks say so.
#include "reader/Download.h"

#include <gtest/gtest.h>

#include <atomic>
#include <filesystem>
#include <fstream>
#include <memory>
#include <mutex>
#include <optional>
#include <sstream>
#include <string>

#include "Catalogue.h"
#include "DemoSite.h"
#include "TempFolder.h"
#include "TestFiles.h"
#include "net/Fetch.h"
#include "reader/ChapterText.h"
#include "text/Gbk.h"

namespace zorvik::reader {
namespace {

namespace fs = std::filesystem;

using test_files::ReadFile;

// The fixture starts a fresh demo site for each test and keeps the download record in memory.
// Because kept_ lives in the fixture, the record survives a restart of the site within a test, as
// it would survive a new program run.
class DownloadTest : public ::testing::Test {
 protected:
  void StartSite(demo::DemoSiteOptions options = {}) {
    site_ = std::make_unique<demo::DemoSite>(options);
    ASSERT_TRUE(site_->Start()) << site_->Error();
  }
  // pauseMs 0 removes the pause between requests. The collect comment is taken from the site's
  // options, so the parser removes exactly what this site inserts.
  DownloadSettings Settings() const {
    DownloadSettings s;
    s.siteBase = site_->SiteBase();
    s.serviceBase = site_->ServiceBase();
    s.collectComment = site_->Options().collectComment;
    s.cacheFolder = data_ / "zorvik";
    s.pauseMs = 0;
    return s;
  }
  // The program's library, in memory.
  DownloadKeeping Keeping() {
    // A record is handed out only for the same book id, so a run for another book starts with
    // nothing. The lock guards kept_ between the run's saves and the test's reads.
    return {[this](const std::string& id) -> std::optional<DownloadRecord> {
              std::lock_guard lock(mu_);
              if (!kept_ || kept_->book.id != id) return std::nullopt;
              return kept_;
            },
            [this](const DownloadRecord& r) {
              std::lock_guard lock(mu_);
              kept_ = r;
              ++saves_;
            }};
  }
  const demo::Book& Book(int i) const { return site_->Books().Books()[i]; }
  // Only the id is filled in; the title and author are left empty, so the run has to take them
  // from the book page.
  static core::Book ById(const demo::Book& b) { return {"", "", "", std::to_string(b.id)}; }
  std::string Name(const demo::Book& b, int n) const {
    return std::to_string(demo::Catalogue::ChapterId(b, n)) + ".shtml";
  }
  // Counts the site's own hits on a chapter's path, which is how the tests show that a chapter was
  // not fetched twice.
  int Requests(const demo::Book& b, int n) const {
    return site_->SiteRequests(demo::Catalogue::ChapterPath(b, n));
  }
  int InCache(const DownloadRecord& r) const {
    return static_cast<int>(std::count(r.states.begin(), r.states.end(), ChapterState::kInCache));
  }

  test::TempFolder data_;
  std::unique_ptr<demo::DemoSite> site_;
  std::mutex mu_;
  std::optional<DownloadRecord> kept_;
  int saves_ = 0;
};

TEST_F(DownloadTest, EveryChapterComesIntoTheCacheFolderOnce) {
  StartSite();
  const demo::Book& b = Book(7);
  Download download(Settings(), Keeping());
  DownloadProgress last;
  std::atomic<int> calls{0};
  ASSERT_EQ(download.Run(ById(b),
                         [&](const DownloadProgress& p) {
                           ++calls;
                           last = p;
                         }),
            DownloadOutcome::kComplete);
  EXPECT_EQ(last.total, b.chapterCount);
  EXPECT_EQ(last.inCache, b.chapterCount);
  EXPECT_EQ(last.missing, 0);
  // More calls than half the chapter count shows progress is reported as chapters arrive, not only
  // at the end.
  EXPECT_GT(calls.load(), b.chapterCount / 2);

  const DownloadRecord r = download.Record();
  EXPECT_EQ(r.book.title, b.title) << "the title and author come from the book page";
  EXPECT_EQ(r.book.author, b.author);
  ASSERT_EQ(static_cast<int>(r.chapters.size()), b.chapterCount);
  EXPECT_EQ(InCache(r), b.chapterCount);
  ASSERT_TRUE(kept_);
  EXPECT_EQ(InCache(*kept_), b.chapterCount) << "the state is kept at the end";
  for (int n : {1, b.chapterCount / 2, b.chapterCount}) {
    SCOPED_TRACE(n);
    EXPECT_EQ(Requests(b, n), 1);
    // The test fetches the page itself to compute the expected cleaned text; that adds one request
    // to each of these three chapters.
    const std::string page = net::FetchPage(site_->SiteBase() + demo::Catalogue::ChapterPath(b, n));
    // The cleaned text goes into the text folder, and the page shown to the reader, which holds
    // the chapter title, goes directly into the cache folder under the same name.
    EXPECT_EQ(ReadFile(ChapterTextFolder(data_ / "zorvik") + "/" + Name(b, n)),
              CleanChapterText(page));
    const std::string shown = ReadFile(data_ / ("zorvik/" + Name(b, n)));
    EXPECT_NE(shown.find(site_->Books().ChapterTitle(b, n)), std::string::npos);
  }
  // The cache folder is made for the owner alone: all permission bits equal 0700.
  EXPECT_EQ(fs::status(data_ / "zorvik").permissions() & fs::perms::all, fs::perms::owner_all);

  // Again: nothing is fetched again.
  Download again(Settings(), Keeping());
  EXPECT_EQ(again.Run(ById(b)), DownloadOutcome::kComplete);
  EXPECT_EQ(Requests(b, 1), 2) << "once by the test itself";
  EXPECT_EQ(Requests(b, b.chapterCount), 2);
}

TEST_F(DownloadTest, ACancelledDownloadGoesOnInANewRunWithoutFetchingAgain) {
  demo::DemoSiteOptions slow;
  // A 5 ms delay on each request keeps the run slow enough for a cancel at 40 chapters to stop it
  // well before 100.
  slow.faults.delayMs = 5;
  StartSite(slow);
  const demo::Book& b = Book(0);  // 2,000 chapters
  {
    Download download(Settings(), Keeping());
    EXPECT_EQ(download.Run(ById(b),
                           [&](const DownloadProgress& p) {
                             // Cancel is called from inside the progress callback. A few more
                             // chapters can still arrive after it, hence the range of 40 to 99
                             // checked below.
                             if (p.inCache >= 40) download.Cancel();
                           }),
              DownloadOutcome::kCancelled);
  }
  ASSERT_TRUE(kept_);
  const int first = InCache(*kept_);
  EXPECT_GE(first, 40);
  EXPECT_LT(first, 100);
  // The kept states cover all 2,000 chapters, not only those already in.
  EXPECT_EQ(kept_->states.size(), 2000u);

  // A restart: a new run with what was kept. Only the chapters that are new (here, the ones
  // whose files were removed, as on a site that added them) and those not in yet are fetched.
  fs::remove(data_ / ("zorvik/" + Name(b, 1)));
  Download resumed(Settings(), Keeping());
  int resumedStart = -1;
  EXPECT_EQ(resumed.Run(ById(b),
                        [&](const DownloadProgress& p) {
                          if (resumedStart < 0) resumedStart = p.inCache;
                          if (p.inCache >= 150) resumed.Cancel();
                        }),
            DownloadOutcome::kCancelled);
  // The second run starts one below what the first kept, because chapter one's file was removed.
  // The run checks the files on disk, not only the kept states.
  EXPECT_EQ(resumedStart, first - 1);
  EXPECT_EQ(Requests(b, 1), 2) << "its page was gone: fetched again";
  EXPECT_EQ(Requests(b, 2), 1);
  // No chapter other than the first was fetched more than once across both runs.
  for (int n = 2; n <= 2000; ++n) ASSERT_LE(Requests(b, n), 1) << n;
}

TEST_F(DownloadTest, TheSiteGoingAwayPausesAndANewRunFinishes) {
  StartSite();
  const demo::Book& b = Book(7);
  std::atomic<bool> stopped{false};
  Download download(Settings(), Keeping());
  EXPECT_EQ(download.Run(ById(b),
                         [&](const DownloadProgress& p) {
                           // exchange lets only the first call that reaches five chapters stop the
                           // site.
                           if (p.inCache >= 5 && !stopped.exchange(true)) site_->Stop();
                         }),
            DownloadOutcome::kSiteGone);
  ASSERT_TRUE(kept_);
  const int first = InCache(*kept_);
  EXPECT_GE(first, 5);
  EXPECT_LT(first, b.chapterCount);
  EXPECT_EQ(std::count(kept_->states.begin(), kept_->states.end(), ChapterState::kMissing), 0)
      << "what the site could not answer is to fetch, not missing";

  StartSite();  // the site is back (at another port)
  // StartSite replaced the site that b pointed into, so the book is taken from the new site.
  const demo::Book& back = Book(7);
  Download again(Settings(), Keeping());
  EXPECT_EQ(again.Run(ById(back)), DownloadOutcome::kComplete);
  EXPECT_EQ(InCache(*kept_), back.chapterCount);
  // The new site counts from zero, and chapter one was in the cache from the first run, so it sees
  // no request for it.
  EXPECT_EQ(Requests(back, 1), 0) << "the first chapters were in already";
}

TEST_F(DownloadTest, AChangedSiteAndAnUnknownBookSaySo) {
  demo::DemoSiteOptions changed;
  // Pages in another markup end the run with kSiteChanged rather than with an empty book.
  changed.changedMarkup = true;
  StartSite(changed);
  EXPECT_EQ(Download(Settings(), Keeping()).Run(ById(Book(7))), DownloadOutcome::kSiteChanged);
  StartSite();
  EXPECT_EQ(Download(Settings(), Keeping()).Run({"", "", "", "99999999"}),
            DownloadOutcome::kNotFound);
  DownloadSettings nowhere = Settings();
  // Nothing is expected to answer on port 1 of the loopback address, so the first request fails
  // and the run reports the site as gone.
  nowhere.siteBase = "http://127.0.0.1:1";
  EXPECT_EQ(Download(nowhere, Keeping()).Run(ById(Book(7))), DownloadOutcome::kSiteGone);
  EXPECT_FALSE(kept_) << "nothing to keep when no list was read";
}

}  // namespace
}  // namespace zorvik::reader
