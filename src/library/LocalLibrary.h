#pragma once
// The local library: one SQLite file in the program's data folder that remembers, per book,
// where the reader left off, what was read and when, the book's chapter list (for reading
// when the site is down), and the reading look (text size, night). Texts go in and come out
// as the program's GBK; the file holds them as UTF-8.
//
// Every call may wait on the disk or on another program's lock: call it from a job, never
// from the window thread. The object may be used from several threads at once; its calls
// run one at a time. Every write is one transaction.

#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace zorvik::library {

// Where a book was left: the chapter shown and how far down it the reader had scrolled.
struct Position {
  std::string bookId;
  std::string title;         // GBK
  std::string author;        // GBK
  std::string chapterFile;   // the chapter's page file name in the cache folder ("812.shtml")
  std::string chapterTitle;  // GBK
  int chapterIndex = -1;     // its row in the book's chapter list, -1 when unknown
  double scroll = 0;         // how far down the page: 0 at its top, 1 at its bottom
  std::int64_t readAt = 0;   // when, in seconds since 1970 (UTC)
};

// One row of a book's chapter list as the site gave it.
struct Chapter {
  std::string title;    // GBK
  std::string address;  // the chapter's page file name, as in the list
};

// A whole book's download: its chapter list as it was last read, and how far each chapter
// got.
struct DownloadChapter {
  std::string title;  // GBK
  std::string file;   // the chapter's address in the list
  int state = 0;      // 0 to fetch, 1 in the cache folder, 2 missing after its tries
};
struct Download {
  std::string bookId;
  std::string title;        // GBK
  std::string author;       // GBK
  std::string listAddress;  // the address the chapters' addresses follow
  std::vector<DownloadChapter> chapters;
  std::int64_t updatedAt = 0;  // seconds since 1970 (UTC)
};

// How chapter pages are shown.
struct Look {
  int textPercent = 100;  // the page's zoom, 30 to 300
  bool night = false;     // dark background, light text
};

class LocalLibrary {
 public:
  // Why a file could not be used. The file is never overwritten, moved or removed for any
  // of these.
  enum class Status {
    kOpen,
    kNotALibrary,  // not SQLite, damaged, or SQLite with tables that are not ours
    kNewer,        // written by a newer version of the program (its schema version is higher)
    kReadOnly,     // the file or its folder cannot be written
    kLocked,       // another program holds the file locked
    kCannotOpen,   // anything else (the folder cannot be made, ...)
  };

  // The schema version this program writes. A file of an older version is migrated in one
  // transaction when it opens.
  static constexpr int kSchemaVersion = 3;

  // Opens the file, making it (and its folder) if it does not exist: mode 0600, WAL journal.
  // On failure gives nullptr, with the reason in *status and a detail for the log in *detail.
  static std::unique_ptr<LocalLibrary> Open(const std::filesystem::path& file, Status* status,
                                            std::string* detail = nullptr);
  // The program's library file: <XDG_DATA_HOME or ~/.local/share>/zorvik/library.sqlite.
  static std::filesystem::path DefaultFile();

  ~LocalLibrary();
  LocalLibrary(const LocalLibrary&) = delete;
  LocalLibrary& operator=(const LocalLibrary&) = delete;

  // --- Positions and history ---
  // The book's position, if one was kept.
  std::optional<Position> PositionOf(std::string_view bookId);
  // Keeps the position (replacing the book's last one). False when the write failed.
  bool KeepPosition(const Position& position);
  // Every book with a position, the most recently read first.
  std::vector<Position> History();
  // Forgets the book: its position and its chapter list.
  bool Forget(std::string_view bookId);

  // --- Chapter lists ---
  // Replaces the book's list, and the address its rows' addresses follow (empty: none).
  bool KeepChapters(std::string_view bookId, const std::vector<Chapter>& chapters,
                    std::string_view listAddress = {});
  // Empty when none was kept.
  std::vector<Chapter> ChaptersOf(std::string_view bookId);
  std::string ListAddressOf(std::string_view bookId);

  // --- Downloads ---
  // Replaces the book's download (its list and every chapter's state).
  bool KeepDownload(const Download& download);
  std::optional<Download> DownloadOf(std::string_view bookId);
  bool ForgetDownload(std::string_view bookId);

  // --- Reading look ---
  Look ReadingLook();  // the defaults when none was kept
  bool KeepReadingLook(const Look& look);

 private:
  struct Impl;
  explicit LocalLibrary(std::unique_ptr<Impl> impl);
  std::unique_ptr<Impl> impl_;
};

// The user's message for a status other than kOpen (GBK), ending with what happens next: the
// reader runs on without remembering.
std::string StatusMessage(LocalLibrary::Status status);

}  // namespace zorvik::library
