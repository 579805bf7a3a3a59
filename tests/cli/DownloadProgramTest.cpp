// zorvik-cli download and export run as child processes against the demo site in-process: the
// chapters land in the reader's cache folder and the state in the reader's library file, a
// second run fetches nothing again, an interrupted one goes on where it stopped, exports read
// back in each format, and every ending has its exit code.
#include <gtest/gtest.h>
#include <signal.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "Catalogue.h"
#include "Child.h"
#include "DemoSite.h"
#include "library/LocalLibrary.h"
#include "text/Gbk.h"

namespace zorvik::cli {
namespace {

namespace fs = std::filesystem;
using test::Child;
using test::NothingListens;
using test::Ran;
using test::ReadFile;
using test::RunProgram;
using text::GbkToUtf8;

// Binary mode, so the bytes land unchanged with no line-end translation.
void WriteFile(const fs::path& path, const std::string& bytes) {
  std::ofstream(path, std::ios::binary) << bytes;
}

// Lines of text, without their line ends (LF or CR LF).
std::vector<std::string> Lines(const std::string& text) {
  // getline splits on LF, so the CR of a CR LF end is dropped here. A text that ends in a line end
  // gives no empty last line.
  std::vector<std::string> lines;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    lines.push_back(line);
  }
  return lines;
}

// status is the shell's exit status, or -1 when popen failed or the shell did not exit normally.
struct Ran2 {
  int status = -1;
  std::string output;
};

// A shell command's status and output (standard output and error).
Ran2 Shell(const std::string& command) {
  Ran2 run;
  // Standard error joins the pipe, so the messages of unzip or epubcheck show in the output
  // printed when an assertion fails.
  FILE* pipe = ::popen((command + " 2>&1").c_str(), "r");
  if (!pipe) return run;
  char buffer[4096];
  for (std::size_t n; (n = std::fread(buffer, 1, sizeof buffer, pipe)) > 0;)
    run.output.append(buffer, n);
  const int status = ::pclose(pipe);
  run.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  return run;
}

// Single quotes keep blanks and Chinese names in a path whole for the shell.
std::string Quoted(const fs::path& path) { return "'" + path.string() + "'"; }

class CliDownloadTest : public ::testing::Test {
 protected:
  // One demo site serves the whole suite, so its request counts add up across tests. Each test
  // therefore reads the counts before and after its own runs, and picks a different SmallBook.
  static void SetUpTestSuite() {
    site_ = new demo::DemoSite;
    ASSERT_TRUE(site_->Start()) << site_->Error();
  }
  static void TearDownTestSuite() {
    delete site_;
    site_ = nullptr;
  }

  // This test's data folder and the demo site's service host: the reader's settings.
  std::vector<std::string> Env(const demo::DemoSite& site) const {
    // XDG_DATA_HOME names this test's own scratch folder, so each test starts with an empty cache
    // and library. The service base travels in a ZORVIK_ variable, which Child drops from the
    // inherited environment and passes only when given.
    return {"XDG_DATA_HOME=" + data_.Path().string(), "ZORVIK_SERVICE_BASE=" + site.ServiceBase()};
  }
  // The program against a demo site (the test suite's unless given).
  Ran Cli(std::vector<std::string> args, const demo::DemoSite* site = nullptr) const {
    // --site goes before the subcommand and its arguments.
    if (!site) site = site_;
    args.insert(args.begin(), {"--site", site->SiteBase()});
    return RunProgram(args, Env(*site));
  }
  Ran Download(const demo::Book& b) const {
    return Cli({"download", std::to_string(b.id), "--pause", "0"});
  }

  // The cache folder is zorvik under the data folder. Pages sit at its top and cleaned texts in
  // text/, and both are named after the chapter id plus .shtml.
  fs::path Cache() const { return data_.Path() / "zorvik"; }
  static std::string Name(const demo::Book& b, int n) {
    return std::to_string(demo::Catalogue::ChapterId(b, n)) + ".shtml";
  }
  fs::path Page(const demo::Book& b, int n) const { return Cache() / Name(b, n); }
  fs::path Text(const demo::Book& b, int n) const { return Cache() / "text" / Name(b, n); }

  // The download the reader's library file keeps for the book.
  std::optional<library::Download> Kept(const demo::Book& b) const {
    library::LocalLibrary::Status status;
    // A library that cannot be opened gives nullopt, just as a book with no record does.
    auto l = library::LocalLibrary::Open(Cache() / "library.sqlite", &status);
    if (!l) return std::nullopt;
    return l->DownloadOf(std::to_string(b.id));
  }
  // State 1 marks a chapter in the cache; the tests read state 2 as a chapter missing after its
  // tries.
  static int KeptInCache(const library::Download& d) {
    return static_cast<int>(std::count_if(d.chapters.begin(), d.chapters.end(),
                                          [](const auto& c) { return c.state == 1; }));
  }

  // How often the site was asked for each chapter of the book, from chapter 1.
  static std::vector<int> Requests(const demo::DemoSite& site, const demo::Book& b) {
    // Index 0 holds chapter 1, so chapter n's count is at n - 1.
    std::vector<int> counts;
    for (int n = 1; n <= b.chapterCount; ++n)
      counts.push_back(site.SiteRequests(demo::Catalogue::ChapterPath(b, n)));
    return counts;
  }

  // A book of a few chapters with a cover that EPUB takes.
  static const demo::Book& SmallBook(int skip = 0) {
    // Returns the skip-th book with 6 to 40 chapters and a cover other than BMP; skip 2 gives the
    // third such book. Each test passes its own skip.
    for (const demo::Book& b : site_->Books().Books()) {
      if (b.chapterCount >= 6 && b.chapterCount <= 40 && b.cover != demo::CoverKind::kBmp &&
          skip-- == 0)
        return b;
    }
    throw std::runtime_error("no small book");
  }
  // The exact line a download prints, e.g. for a book of 6 chapters all in: "book <id> 《<title>》:
  // 6/6 chapters in the cache, 0 missing".
  static std::string Summary(const demo::Book& b, int inCache, int missing) {
    return "book " + std::to_string(b.id) + " 《" + GbkToUtf8(b.title) +
           "》: " + std::to_string(inCache) + "/" + std::to_string(b.chapterCount) +
           " chapters in the cache, " + std::to_string(missing) + " missing\n";
  }

  test::Scratch data_;
  static demo::DemoSite* site_;
};

demo::DemoSite* CliDownloadTest::site_ = nullptr;

// A first download fetches each chapter once and keeps each chapter's file, title and state 1. A
// second run with --json reports to_fetch 0, and the site's counts stay as they were.
TEST_F(CliDownloadTest, EveryChapterComesInWithItsStateKeptAndASecondRunFetchesNothing) {
  const demo::Book& b = SmallBook();
  const std::vector<int> before = Requests(*site_, b);

  const Ran first = Download(b);
  EXPECT_EQ(first.code, 0) << first.err;
  EXPECT_EQ(first.out, Summary(b, b.chapterCount, 0));
  EXPECT_EQ(first.err, "") << "no progress on a standard error that is no terminal";
  for (int n = 1; n <= b.chapterCount; ++n) {
    SCOPED_TRACE(n);
    const std::string page = ReadFile(Page(b, n));
    EXPECT_NE(page.find(site_->Books().ChapterTitle(b, n)), std::string::npos)
        << "the page as the reader shows it, in the reader's cache folder";
    EXPECT_NE(ReadFile(Text(b, n)).find(site_->Books().ChapterParagraphs(b, n).at(0)),
              std::string::npos)
        << "the cleaned text that exports read";
  }
  const std::optional<library::Download> kept = Kept(b);
  ASSERT_TRUE(kept) << "the state is in the reader's library file";
  EXPECT_EQ(kept->title, b.title);
  EXPECT_EQ(kept->author, b.author);
  // The list address is the site base followed by the book's chapter folder.
  EXPECT_EQ(kept->listAddress, site_->SiteBase() + demo::Catalogue::ChapterFolder(b));
  ASSERT_EQ(static_cast<int>(kept->chapters.size()), b.chapterCount);
  for (int n = 1; n <= b.chapterCount; ++n) {
    EXPECT_EQ(kept->chapters[n - 1].file, Name(b, n));
    EXPECT_EQ(kept->chapters[n - 1].title, site_->Books().ChapterTitle(b, n));
    EXPECT_EQ(kept->chapters[n - 1].state, 1);
  }
  // Each chapter's count rose by exactly one over the counts taken before.
  std::vector<int> once = before;
  for (int& c : once) ++c;
  EXPECT_EQ(Requests(*site_, b), once);

  const Ran again = Cli({"download", std::to_string(b.id), "--pause", "0", "--json"});
  EXPECT_EQ(again.code, 0) << again.err;
  EXPECT_EQ(Requests(*site_, b), once) << "nothing fetched again";
  EXPECT_EQ(again.out,
            "{\"id\":\"" + std::to_string(b.id) + "\",\"title\":\"" + GbkToUtf8(b.title) +
                "\",\"author\":\"" + GbkToUtf8(b.author) + "\",\"chapters\":" +
                std::to_string(b.chapterCount) + ",\"in_cache\":" + std::to_string(b.chapterCount) +
                ",\"missing\":0,\"to_fetch\":0,\"cache_folder\":\"" + Cache().string() + "\"}\n");
}

// Losing either file of a chapter, its page or its text, gets that chapter fetched again. Chapter
// 2's count sits at index 1 and chapter 5's at index 4, and every other count stays unchanged.
TEST_F(CliDownloadTest, ChaptersWhoseFilesWentAreFetchedAgainAndNoOthers) {
  const demo::Book& b = SmallBook(1);
  ASSERT_EQ(Download(b).code, 0);
  fs::remove(Page(b, 2));
  fs::remove(Text(b, 5));
  const std::vector<int> before = Requests(*site_, b);

  const Ran again = Download(b);
  EXPECT_EQ(again.code, 0) << again.err;
  EXPECT_EQ(again.out, Summary(b, b.chapterCount, 0));
  std::vector<int> expected = before;
  ++expected[1];
  ++expected[4];
  EXPECT_EQ(Requests(*site_, b), expected);
  EXPECT_TRUE(fs::exists(Page(b, 2)));
  EXPECT_TRUE(fs::exists(Text(b, 5)));
}

// Ctrl-C while chapters come in from a slow site: the program ends with 130, the state kept;
// a new run, on the site at full speed, fetches only what had not come in.
TEST_F(CliDownloadTest, AnInterruptedDownloadKeepsItsStateAndGoesOn) {
  // A second site adds a 10 ms delay to its answers, so the 2000-chapter book comes in slowly
  // enough to interrupt. The resumed run goes to the suite's site at full speed, and that is the
  // site whose counts are compared.
  demo::DemoSiteOptions slowOptions;
  slowOptions.faults.delayMs = 10;
  demo::DemoSite slow(slowOptions);
  ASSERT_TRUE(slow.Start()) << slow.Error();
  const demo::Book& b = *slow.Books().Find(slow.Books().LongBookId());
  ASSERT_EQ(b.chapterCount, 2000);

  Child child({"--site", slow.SiteBase(), "download", std::to_string(b.id), "--pause", "0"},
              Env(slow));
  // Until ten chapters are in (or the program has ended, which fails below).
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
  // Counts entries in text/. A folder not yet made sets the error code and counts 0 instead of
  // throwing.
  const auto inCache = [&] {
    std::error_code ignored;
    int files = 0;
    for (auto it = fs::directory_iterator(Cache() / "text", ignored);
         it != fs::directory_iterator(); ++it)
      ++files;
    return files;
  };
  // Polls every 10 ms until ten texts are in, the child has ended, or 60 seconds have passed.
  while (inCache() < 10 && !child.Ended() && std::chrono::steady_clock::now() < deadline)
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  ASSERT_FALSE(child.Ended()) << child.Finish().err;
  // Sends SIGINT, the signal Ctrl-C sends; the expected 130 is 128 plus SIGINT's number, 2.
  ASSERT_EQ(::kill(child.Pid(), SIGINT), 0);
  const Ran stopped = child.Finish();
  EXPECT_EQ(stopped.code, 130) << stopped.err;
  EXPECT_NE(stopped.err.find("interrupted: what was fetched is kept"), std::string::npos)
      << stopped.err;
  EXPECT_TRUE(stopped.out.starts_with("book " + std::to_string(b.id) + " ")) << stopped.out;
  EXPECT_NE(stopped.out.find(" to fetch\n"), std::string::npos) << stopped.out;

  const std::optional<library::Download> kept = Kept(b);
  ASSERT_TRUE(kept);
  ASSERT_EQ(kept->chapters.size(), 2000u);
  // At least ten chapters must be in, so some state was kept, and fewer than 2000, so the resume
  // has work left.
  const int first = KeptInCache(*kept);
  EXPECT_GE(first, 10);
  EXPECT_LT(first, 2000);
  std::vector<bool> wasIn;
  for (int n = 1; n <= 2000; ++n) {
    const int state = kept->chapters[n - 1].state;
    EXPECT_NE(state, 2) << "a chapter stopped is to fetch, not missing: " << n;
    wasIn.push_back(state == 1);
    if (state == 1) {
      EXPECT_TRUE(fs::exists(Page(b, n)) && fs::exists(Text(b, n))) << n;
    }
  }
  // The interrupted summary ends with a to-fetch count. With 37 in, it reads " 37/2000 chapters in
  // the cache, 0 missing, 1963 to fetch".
  EXPECT_NE(
      stopped.out.find(" " + std::to_string(first) + "/2000 chapters in the cache, 0 missing, " +
                       std::to_string(2000 - first) + " to fetch\n"),
      std::string::npos)
      << stopped.out;

  const std::vector<int> before = Requests(*site_, b);
  const Ran resumed = Download(b);
  EXPECT_EQ(resumed.code, 0) << resumed.err;
  EXPECT_EQ(resumed.out, Summary(b, 2000, 0));
  const std::vector<int> after = Requests(*site_, b);
  // Chapters in before the interrupt get no new request, and each of the others gets exactly one.
  for (int n = 1; n <= 2000; ++n)
    ASSERT_EQ(after[n - 1] - before[n - 1], wasIn[n - 1] ? 0 : 1) << "chapter " << n;
  EXPECT_EQ(KeptInCache(*Kept(b)), 2000);
}

// Downloads a book, then exports it as UTF-8 text, GBK text and EPUB, and once more as EPUB with
// no site to reach.
TEST_F(CliDownloadTest, ExportsReadBackInEachFormat) {
  const demo::Book& b = SmallBook(2);
  const std::string id = std::to_string(b.id);
  ASSERT_EQ(Download(b).code, 0);
  // The kept state says chapter 3 is in, but its text has gone: the export marks it missing.
  fs::remove(Text(b, 3));
  const std::string missingLine = "zorvik-cli: chapter 3 is missing from the export: " +
                                  GbkToUtf8(site_->Books().ChapterTitle(b, 3)) + "\n";

  // The titles of the book and of its chapters, in order, in the exported text.
  const auto inOrder = [&](const std::string& utf8) {
    std::size_t at = utf8.find(GbkToUtf8(b.title));
    EXPECT_NE(at, std::string::npos);
    EXPECT_NE(utf8.find(GbkToUtf8(b.author)), std::string::npos);
    const std::vector<std::string> lines = Lines(utf8);
    for (int n = 1; n <= b.chapterCount; ++n) {
      const std::string title = GbkToUtf8(site_->Books().ChapterTitle(b, n));
      const auto line = std::find(lines.begin(), lines.end(), title);
      ASSERT_NE(line, lines.end()) << "chapter " << n << " has its title on a line of its own";
      const std::size_t next = utf8.find(title, at);
      ASSERT_NE(next, std::string::npos) << "chapter " << n << " in order";
      at = next;
    }
  };

  const fs::path txt = data_.Path() / "书.txt";
  const Ran utf8 = Cli({"export", id, "--format", "txt", "-o", txt.string()});
  EXPECT_EQ(utf8.code, 0) << utf8.err;
  EXPECT_EQ(utf8.err, missingLine);
  EXPECT_EQ(utf8.out, "book " + id + " 《" + GbkToUtf8(b.title) + "》 exported to " + txt.string() +
                          ": " + std::to_string(b.chapterCount) + " chapters, 1 missing\n");
  const std::string utf8Text = ReadFile(txt);
  // The UTF-8 export starts with the byte order mark EF BB BF, then the title and CR LF.
  ASSERT_TRUE(utf8Text.starts_with("\xEF\xBB\xBF" + GbkToUtf8(b.title) + "\r\n")) << utf8Text;
  inOrder(utf8Text);
  EXPECT_NE(utf8Text.find("（本章缺失）"), std::string::npos);
  EXPECT_NE(utf8Text.find(GbkToUtf8(site_->Books().ChapterParagraphs(b, 2).at(0))),
            std::string::npos);
  EXPECT_NE(utf8Text.find("内容简介"), std::string::npos) << "the introduction from the site";

  const fs::path gbk = data_.Path() / "gbk.txt";
  const Ran gbkRun =
      Cli({"export", id, "--format", "txt", "--encoding", "gbk", "-o", gbk.string()});
  EXPECT_EQ(gbkRun.code, 0) << gbkRun.err;
  const std::string gbkText = ReadFile(gbk);
  EXPECT_TRUE(gbkText.starts_with(b.title + "\r\n")) << "GBK, without a byte order mark";
  // The GBK text is the UTF-8 one without its three-byte mark, so once converted the two must
  // match exactly.
  EXPECT_EQ(GbkToUtf8(gbkText), utf8Text.substr(3));

  const fs::path epub = data_.Path() / "book.epub";
  const Ran epubRun = Cli({"export", id, "--format", "epub", "-o", epub.string()});
  EXPECT_EQ(epubRun.code, 0) << epubRun.err;
  EXPECT_EQ(epubRun.err, missingLine);
  // unzip -Z1 lists entry names one per line, and an EPUB must hold mimetype as its first entry.
  const Ran2 entries = Shell(std::string(ZORVIK_UNZIP) + " -Z1 " + Quoted(epub));
  ASSERT_EQ(entries.status, 0) << entries.output;
  EXPECT_TRUE(entries.output.starts_with("mimetype\n")) << entries.output;
  const std::string opf =
      Shell(std::string(ZORVIK_UNZIP) + " -p " + Quoted(epub) + " OEBPS/content.opf").output;
  EXPECT_NE(opf.find("properties=\"cover-image\""), std::string::npos) << "the site's cover";
  EXPECT_NE(opf.find("urn:zorvik:book:" + id), std::string::npos);
  // epubcheck runs only where both the jar and java exist; the JVM flags shorten its start-up.
  if (fs::exists(ZORVIK_EPUBCHECK_JAR) && fs::exists(ZORVIK_JAVA)) {
    const Ran2 check =
        Shell(std::string(ZORVIK_JAVA) + " -XX:TieredStopAtLevel=1 -XX:+UseSerialGC -jar " +
              ZORVIK_EPUBCHECK_JAR + " " + Quoted(epub));
    EXPECT_EQ(check.status, 0) << check.output;
    EXPECT_NE(check.output.find("No errors or warnings detected"), std::string::npos)
        << check.output;
  } else {
    std::printf("epubcheck is not installed: the EPUB is not checked\n");
  }

  // Without the site: the chapters alone, and a word on what the file lacks.
  const fs::path offline = data_.Path() / "offline.epub";
  // The export against an address where nothing listens still succeeds from the cache. It warns
  // that the introduction and cover, which come from the site, are left out, and no cover-image is
  // written.
  const Ran away = RunProgram(
      {"--site", NothingListens(), "export", id, "--format", "epub", "-o", offline.string()},
      Env(*site_));
  EXPECT_EQ(away.code, 0) << away.err;
  EXPECT_TRUE(away.err.starts_with("zorvik-cli: no answer from ")) << away.err;
  EXPECT_NE(away.err.find("the export has no introduction and no cover\n"), std::string::npos);
  EXPECT_EQ(Shell(std::string(ZORVIK_UNZIP) + " -p " + Quoted(offline) + " OEBPS/content.opf")
                .output.find("cover-image"),
            std::string::npos);
}

// A chapter that cannot be written into the cache folder counts as missing after its tries:
// the download ends with 6, and the others are in.
TEST_F(CliDownloadTest, AChapterThatCannotBeWrittenIsMissing) {
  // A folder put where chapter 2's text goes makes every write of it fail. So chapter 2 ends with
  // state 2, the run exits 6 and the other chapters are in, and once the folder is removed the
  // next run fetches it and exits 0.
  const demo::Book& b = SmallBook(3);
  fs::create_directories(Text(b, 2));  // a folder where the chapter's text goes
  const Ran run = Download(b);
  EXPECT_EQ(run.code, 6) << run.err;
  EXPECT_EQ(run.out, Summary(b, b.chapterCount - 1, 1));
  EXPECT_EQ(run.err, "zorvik-cli: 1 chapter is missing after its tries; run 'zorvik-cli download " +
                         std::to_string(b.id) + "' again to try it again\n");
  const std::optional<library::Download> kept = Kept(b);
  ASSERT_TRUE(kept);
  EXPECT_EQ(kept->chapters[1].state, 2);
  EXPECT_EQ(KeptInCache(*kept), b.chapterCount - 1);

  fs::remove(Text(b, 2));
  const Ran again = Download(b);
  EXPECT_EQ(again.code, 0) << again.err;
  EXPECT_EQ(again.out, Summary(b, b.chapterCount, 0));
}

// A library file that is not one: said on standard error and left as it is; the download works
// without it, and an export then has no record of it.
TEST_F(CliDownloadTest, AnUnusableLibraryFileIsSaidAndLeftAlone) {
  // 4096 bytes of 'x' are no usable library. The problem must come on one stderr line, the
  // download must still finish without state, the file must stay byte for byte, and a later export
  // with no record exits 4.
  const demo::Book& b = SmallBook(4);
  const std::string id = std::to_string(b.id);
  fs::create_directories(Cache());
  const std::string garbage(4096, 'x');
  WriteFile(Cache() / "library.sqlite", garbage);

  const Ran run = Download(b);
  EXPECT_EQ(run.code, 0) << run.err;
  EXPECT_EQ(run.out, Summary(b, b.chapterCount, 0));
  EXPECT_TRUE(run.err.starts_with("zorvik-cli: the library file " +
                                  (Cache() / "library.sqlite").string() + " cannot be used: "))
      << run.err;
  EXPECT_TRUE(run.err.ends_with("; the download goes on without keeping its state\n")) << run.err;
  EXPECT_EQ(std::count(run.err.begin(), run.err.end(), '\n'), 1);
  EXPECT_TRUE(fs::exists(Text(b, b.chapterCount)));
  EXPECT_EQ(ReadFile(Cache() / "library.sqlite"), garbage);

  const Ran exported =
      Cli({"export", id, "--format", "txt", "-o", (data_.Path() / "b.txt").string()});
  EXPECT_EQ(exported.code, 4);
  EXPECT_TRUE(exported.err.starts_with("zorvik-cli: the library file ")) << exported.err;
  EXPECT_TRUE(exported.err.ends_with("zorvik-cli: book " + id +
                                     " is not downloaded; run 'zorvik-cli download " + id +
                                     "' first\n"))
      << exported.err;
  EXPECT_FALSE(fs::exists(data_.Path() / "b.txt"));
}

// Each case runs a fresh child and expects empty standard output and a single stderr line prefixed
// "zorvik-cli: ". The codes checked are 2 for no answer, 3 for changed pages, 4 for an unknown or
// not downloaded book, and 5 for an unwritable place.
TEST_F(CliDownloadTest, ExitCodesForEveryEnding) {
  demo::DemoSiteOptions changedOptions;
  changedOptions.changedMarkup = true;
  demo::DemoSite changed(changedOptions);
  ASSERT_TRUE(changed.Start());
  const demo::Book& b = SmallBook(5);
  const std::string id = std::to_string(b.id);
  const std::string nowhere = NothingListens();
  const fs::path notAFolder = data_.Path() / "not-a-folder";
  // A plain file serves as XDG_DATA_HOME, so the zorvik cache folder under it cannot be made.
  WriteFile(notAFolder, "x");

  const struct {
    const char* what;
    std::vector<std::string> args;
    std::vector<std::string> env;
    int code;
    std::string error;  // the line on standard error, without the program's name
  } cases[] = {
      {"an export of a book never downloaded",
       {"--site", site_->SiteBase(), "export", id, "--format", "epub", "-o", "b.epub"},
       Env(*site_),
       4,
       "book " + id + " is not downloaded; run 'zorvik-cli download " + id + "' first"},
      {"a changed site",
       {"--site", changed.SiteBase(), "download", id, "--pause", "0"},
       Env(changed),
       3,
       "the site has changed its pages: book " + id + " cannot be read any more"},
      {"no site",
       {"--site", nowhere, "download", id},
       Env(*site_),
       2,
       "no answer from " + nowhere + "/Book/" + id + "/Index.aspx"},
      {"a book the site lacks",
       {"--site", site_->SiteBase(), "download", "99999999"},
       Env(*site_),
       4,
       "book 99999999: the site has no such book"},
      {"a cache folder that cannot be made",
       {"--site", site_->SiteBase(), "download", id},
       {"XDG_DATA_HOME=" + notAFolder.string()},
       5,
       "cannot write the cache folder " + (notAFolder / "zorvik").string()},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    const Ran run = RunProgram(c.args, c.env);
    EXPECT_EQ(run.code, c.code) << run.err;
    EXPECT_EQ(run.out, "");
    EXPECT_EQ(run.err, "zorvik-cli: " + c.error + "\n");
  }

  // An export into a folder that does not exist: 5, and nothing written.
  ASSERT_EQ(Download(b).code, 0);
  // The export's parent folder does not exist. The run must exit 5 with nothing on standard output
  // and must not create that folder.
  const fs::path lost = data_.Path() / "no-such-folder" / "b.txt";
  const Ran unwritable = Cli({"export", id, "--format", "txt", "-o", lost.string()});
  EXPECT_EQ(unwritable.code, 5);
  EXPECT_EQ(unwritable.out, "");
  EXPECT_TRUE(unwritable.err.starts_with("zorvik-cli: cannot write " + lost.string() + ": "))
      << unwritable.err;
  EXPECT_FALSE(fs::exists(lost.parent_path()));
}

}  // namespace
}  // namespace zorvik::cli
