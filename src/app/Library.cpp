/*
 * Connects the reader's features to the local library file. Open starts a background job that
 * opens the file and fills a shared future. Get waits on that future, and every hook built by
 * ReadingMemory, History and DownloadKeepingOn looks the library up at each call, doing nothing or
 * returning empty while there is none. Positions are converted between the library's fractional
 * scroll and the reader's whole steps.
 */
#include "app/Library.h"

#include <cmath>
#include <cstdio>
#include <ctime>
#include <string>

#include "ui/Job.h"

namespace zorvik::app {

namespace {

// The reader's scroll runs from 0 to this many steps, and the library keeps it as a fraction:
// 0.4321 becomes step 4321.
constexpr double kScrollSteps = 10000;

reader::ReadingPosition FromLibrary(const library::Position& p) {
  // Rounding rather than truncating keeps a step that went through the fraction and back from
  // losing one to floating-point error.
  return {p.chapterFile, p.chapterTitle, p.chapterIndex,
          static_cast<int>(std::lround(p.scroll * kScrollSteps))};
}

}  // namespace

void Library::Open(ui::WindowLayer& ui) {
  auto promise = std::make_shared<std::promise<std::shared_ptr<library::LocalLibrary>>>();
  // Shared so that Get and Close can each read the result. The value is set before any error is
  // printed, so a Get that is waiting resumes even when the file fails.
  opened_ = promise->get_future().share();
  ui::RunJob(
      ui,
      [promise] {
        library::LocalLibrary::Status status = library::LocalLibrary::Status::kOpen;
        std::string detail;
        std::shared_ptr<library::LocalLibrary> opened =
            library::LocalLibrary::Open(library::LocalLibrary::DefaultFile(), &status, &detail);
        promise->set_value(opened);
        if (!opened)
          std::fprintf(stderr, "zorvik: the library file cannot be used: %s\n", detail.c_str());
        return status;
      },
      [&ui](library::LocalLibrary::Status status) {
        if (status != library::LocalLibrary::Status::kOpen)
          ui.ShowMessage(library::StatusMessage(status), ui::kMbWarning);
      });
}

library::LocalLibrary* Library::Get() {
  if (!opened_.valid()) return nullptr;
  // get blocks until the opening job has set the value. A failed opening stored an empty pointer,
  // which comes back as nullptr.
  return opened_.get().get();
}

void Library::Close() {
  if (!opened_.valid()) return;
  // Only once the opening has ended: its job was waited for with the other workers.
  if (opened_.wait_for(std::chrono::seconds(0)) != std::future_status::ready) return;
  // Resetting the future drops its reference to the library, and Get returns nullptr from then on.
  opened_ = {};
}

reader::ReadingMemory Library::ReadingMemory() {
  reader::ReadingMemory m;
  m.positionOf = [this](const std::string& id) -> std::optional<reader::ReadingPosition> {
    library::LocalLibrary* l = Get();
    if (!l) return std::nullopt;
    std::optional<library::Position> p = l->PositionOf(id);
    if (!p) return std::nullopt;
    return FromLibrary(*p);
  };
  m.keepPosition = [this](const core::Book& book, const reader::ReadingPosition& p) {
    library::LocalLibrary* l = Get();
    if (!l) return;
    // The reader's whole steps go back to a fraction, and the current time is stored as the
    // reading time.
    l->KeepPosition({book.id, book.title, book.author, p.chapterFile, p.chapterTitle,
                     p.chapterIndex, p.scroll / kScrollSteps,
                     static_cast<std::int64_t>(std::time(nullptr))});
  };
  m.chaptersOf = [this](const std::string& id) -> std::optional<reader::KeptChapters> {
    library::LocalLibrary* l = Get();
    if (!l) return std::nullopt;
    reader::KeptChapters kept{l->ListAddressOf(id), {}};
    for (const library::Chapter& c : l->ChaptersOf(id)) kept.rows.push_back({c.title, c.address});
    // A book with no kept rows or no list address counts as having nothing kept.
    if (kept.rows.empty() || kept.listAddress.empty()) return std::nullopt;
    return kept;
  };
  m.keepChapters = [this](const std::string& id, const reader::KeptChapters& kept) {
    library::LocalLibrary* l = Get();
    if (!l) return;
    std::vector<library::Chapter> rows;
    rows.reserve(kept.rows.size());
    for (const reader::ChapterRow& r : kept.rows) rows.push_back({r.title, r.address});
    l->KeepChapters(id, rows, kept.listAddress);
  };
  m.look = [this]() -> reader::ReadingLook {
    library::LocalLibrary* l = Get();
    if (!l) return {};
    const library::Look look = l->ReadingLook();
    return {look.textPercent, look.night};
  };
  m.keepLook = [this](const reader::ReadingLook& look) {
    if (library::LocalLibrary* l = Get()) l->KeepReadingLook({look.textPercent, look.night});
  };
  return m;
}

library::HistoryHooks Library::History() {
  library::HistoryHooks h;
  h.history = [this] {
    std::vector<library::HistoryRow> rows;
    library::LocalLibrary* l = Get();
    if (!l) return rows;
    for (library::Position& p : l->History())
      rows.push_back({std::move(p.bookId), std::move(p.title), std::move(p.author),
                      std::move(p.chapterTitle), p.readAt});
    return rows;
  };
  h.forget = [this](const std::string& bookId) {
    library::LocalLibrary* l = Get();
    // False when there is no library; otherwise whatever Forget reports.
    return l && l->Forget(bookId);
  };
  return h;
}

reader::DownloadKeeping Library::Downloads() {
  return DownloadKeepingOn([this] { return Get(); });
}

reader::DownloadKeeping DownloadKeepingOn(std::function<library::LocalLibrary*()> libraryNow) {
  reader::DownloadKeeping k;
  k.load = [libraryNow](const std::string& id) -> std::optional<reader::DownloadRecord> {
    library::LocalLibrary* l = libraryNow();
    if (!l) return std::nullopt;
    std::optional<library::Download> d = l->DownloadOf(id);
    if (!d) return std::nullopt;
    reader::DownloadRecord r;
    r.book = {d->title, "", d->author, d->bookId};
    r.listAddress = d->listAddress;
    for (const library::DownloadChapter& c : d->chapters) {
      r.chapters.push_back({c.title, c.file});
      // The library's states are plain ints cast straight to ChapterState, so the two numberings
      // must agree.
      r.states.push_back(static_cast<reader::ChapterState>(c.state));
    }
    return r;
  };
  k.save = [libraryNow](const reader::DownloadRecord& r) {
    library::LocalLibrary* l = libraryNow();
    if (!l) return;
    library::Download d{r.book.id,     r.book.title, r.book.author,
                        r.listAddress, {},           static_cast<std::int64_t>(std::time(nullptr))};
    d.chapters.reserve(r.chapters.size());
    for (std::size_t i = 0; i < r.chapters.size(); ++i) {
      // A chapter with no matching entry in states is kept with state 0.
      const int state = i < r.states.size() ? static_cast<int>(r.states[i]) : 0;
      d.chapters.push_back({r.chapters[i].title, r.chapters[i].address, state});
    }
    l->KeepDownload(d);
  };
  return k;
}

}  // namespace zorvik::app
