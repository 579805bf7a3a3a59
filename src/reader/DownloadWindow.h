#pragma once
// The window that takes a whole book along: opened from the book window for its book, it
// downloads every chapter into the cache folder with its progress, the time left and a cancel,
// goes on where the last download stopped, fetches only what is new ("更新"), and exports what
// it has to TXT or EPUB. Every method runs on the window thread; the download and the export
// run as jobs, and the progress is read by the window's own clock.

#include <cstdint>
#include <memory>
#include <mutex>
#include <string>

#include "core/Context.h"
#include "reader/Download.h"

namespace zorvik::reader {

class DownloadWindow : public std::enable_shared_from_this<DownloadWindow> {
 public:
  DownloadWindow(const core::Context& ctx, DownloadKeeping keeping);
  void Register();

  // Opens the window for the book (or brings it to the front when it already shows it).
  void Open(const core::Book& book);

 private:
  struct Shared;  // what the download's threads and the window's clock share
  struct LoadResult;
  struct ExportDone;

  void Created();
  void WillBeDestroyed();
  void Start();
  void Cancel();
  void Tick();
  void AskExport();
  void Export(const std::string& path, int filter);
  void ShowRecord(std::uint64_t opening, const LoadResult& r);
  void Finished(std::uint64_t opening, DownloadOutcome outcome);
  void ShowProgress(const DownloadProgress& p);
  void SetRunning(bool running);

  core::Context ctx_;
  DownloadKeeping keeping_;
  std::uint64_t opening_ = 0;
  core::Book book_;       // the book this window downloads
  core::Book nextBook_;   // the book the next opening is for
  bool running_ = false;  // a download of this window is under way
  int inCache_ = 0;       // chapters in the cache folder, as last known
  std::shared_ptr<Shared> shared_;
};

}  // namespace zorvik::reader
