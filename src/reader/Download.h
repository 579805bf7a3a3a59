#pragma once
// A whole book taken along: every chapter fetched, in order, into the cache folder (its page,
// as the book window shows it, and its cleaned text, which exports read), at most two requests
// at a time with a polite pause, with progress, cancel, and a state kept between runs so that
// a download goes on where it stopped. Chapters already in the cache folder are not fetched
// again, so running it again fetches only what is new on the site, or what failed.
//
// Run blocks: call it off the window thread. No Qt, no window: the reader and the command-line
// companion drive it alike.

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "core/ProgramState.h"
#include "reader/ChapterList.h"

namespace zorvik::reader {

// A chapter's state in a download.
enum class ChapterState : std::uint8_t {
  kToFetch = 0,
  kInCache = 1,  // its page and its text are in the cache folder
  kMissing = 2,  // failed after its tries; an export lists it as missing
};

// A book's download as it is kept between runs.
struct DownloadRecord {
  core::Book book;
  std::string listAddress;  // the address the chapters' addresses follow
  std::vector<ChapterRow> chapters;
  std::vector<ChapterState> states;  // one per chapter
};

// Where a download keeps its state (the program's library). Each runs on the download's own
// thread; empty: nothing is kept.
struct DownloadKeeping {
  std::function<std::optional<DownloadRecord>(const std::string& bookId)> load;
  std::function<void(const DownloadRecord&)> save;
};

struct DownloadSettings {
  std::string siteBase;
  std::string serviceBase;
  std::string collectComment;  // GBK
  std::string cacheFolder;     // native path
  int parallel = 2;            // requests at a time, 1 or 2
  int pauseMs = 300;           // each line's pause between one request and its next
  int tries = 3;               // per chapter, before it counts as missing
};

struct DownloadProgress {
  int total = 0;
  int inCache = 0;
  int missing = 0;
  int secondsLeft = -1;  // -1: not known yet
};

enum class DownloadOutcome {
  kComplete,     // every chapter is in the cache folder
  kIncomplete,   // some chapters are missing after their tries
  kCancelled,    // stopped by Cancel; going on later goes on from here
  kSiteGone,     // the site could not be reached: paused, to go on later
  kSiteChanged,  // the site's pages no longer read as the reader knows them
  kNotFound,     // the site has no such book
};

// The folder of the chapters' cleaned texts, inside the cache folder.
std::string ChapterTextFolder(const std::string& cacheFolder);

class Download {
 public:
  Download(DownloadSettings settings, DownloadKeeping keeping);

  // Downloads the book: its chapter list from the site (through the book page, or at the
  // kept list's address), then every chapter not yet in the cache folder. progress is called
  // on the download's threads, at most every few chapters and at the end.
  DownloadOutcome Run(const core::Book& book,
                      const std::function<void(const DownloadProgress&)>& progress = {});
  // Stops a Run soon: any thread. Chapters under way are finished or dropped whole.
  void Cancel();

  // The record as the last Run left it (also when it failed).
  DownloadRecord Record() const;

 private:
  DownloadOutcome Fetch(const std::function<void(const DownloadProgress&)>& progress);
  // The pause, cut short by Cancel; false when cancelled.
  bool Pause(int ms);

  DownloadSettings settings_;
  DownloadKeeping keeping_;
  mutable std::mutex mu_;
  std::condition_variable wake_;
  std::atomic<bool> cancelled_{false};
  DownloadRecord record_;
};

}  // namespace zorvik::reader
