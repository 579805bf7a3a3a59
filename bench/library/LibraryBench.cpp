// Keeping a reading position and opening an existing library file, each beside its floor: the
// same write as one prepared INSERT OR REPLACE in a transaction on a bare connection to a WAL
// file with the same settings, and a bare open with the same pragmas and a first read. The
// files live in a temporary folder of their own.
#include <benchmark/benchmark.h>
#include <sqlite3.h>
#include <unistd.h>

#include <filesystem>
#include <stdexcept>
#include <string>

#include "library/LocalLibrary.h"
#include "text/Gbk.h"

namespace {

using namespace zorvik;
namespace fs = std::filesystem;

constexpr int kBooks = 100;  // the positions cycle over this many books

// mkdtemp replaces the XXXXXX in the pattern in place, so after the call the pattern holds the
// folder's real path.
class Folder {
 public:
  Folder() {
    std::string pattern = (fs::temp_directory_path() / "zorvik-library-bench-XXXXXX").string();
    if (!::mkdtemp(pattern.data())) throw std::runtime_error("cannot make a temporary folder");
    path_ = pattern;
  }
  ~Folder() {
    std::error_code ignored;
    fs::remove_all(path_, ignored);
  }
  // Gives the full path of a file in the folder, as Files() / "keep.sqlite" does.
  std::string operator/(const char* name) const { return (path_ / name).string(); }

 private:
  fs::path path_;
};

// One folder for the whole run, removed at exit, so files such as existing.sqlite stay between
// benchmarks.
Folder& Files() {
  static Folder folder;
  return folder;
}

// Throws with the connection's message when rc is not want. Steps pass SQLITE_DONE as want, since
// a finished statement answers that and not SQLITE_OK.
void Check(sqlite3* db, int rc, int want = SQLITE_OK) {
  if (rc != want) throw std::runtime_error(sqlite3_errmsg(db));
}

// The bare connection: the library's settings, and nothing of its own.
sqlite3* BareOpen(const std::string& file) {
  sqlite3* db = nullptr;
  Check(db,
        sqlite3_open_v2(file.c_str(), &db,
                        SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOMUTEX, nullptr));
  sqlite3_busy_timeout(db, 250);
  Check(db, sqlite3_exec(db,
                         "PRAGMA foreign_keys = ON; PRAGMA synchronous = NORMAL;"
                         " PRAGMA journal_mode = WAL; PRAGMA user_version",
                         nullptr, nullptr, nullptr));
  return db;
}

// The book number sets the id: books 0 to 99 give "10000" to "10099". Every other field is the
// same for every book.
library::Position SamplePosition(int book, std::int64_t readAt) {
  library::Position p;
  p.bookId = std::to_string(10000 + book);
  p.title = text::Gbk("斗破苍穹");
  p.author = text::Gbk("天蚕土豆");
  p.chapterFile = "812.shtml";
  p.chapterTitle = text::Gbk("第一章 陨落的天才");
  p.chapterIndex = 11;
  p.scroll = 0.25;
  p.readAt = readAt;
  return p;
}

void BM_BareInsertOrReplace(benchmark::State& state) {
  const std::string file = Files() / "bare-write.sqlite";
  sqlite3* db = BareOpen(file);
  Check(db, sqlite3_exec(db,
                         "CREATE TABLE IF NOT EXISTS positions (book_id TEXT PRIMARY KEY, "
                         "title TEXT, author TEXT, chapter_file TEXT, chapter_title TEXT, "
                         "chapter_index INTEGER, scroll REAL, read_at INTEGER)",
                         nullptr, nullptr, nullptr));
  // All three statements are prepared once, so each iteration only binds, steps and resets.
  sqlite3_stmt *begin, *insert, *commit;
  Check(db, sqlite3_prepare_v2(db, "BEGIN IMMEDIATE", -1, &begin, nullptr));
  Check(db, sqlite3_prepare_v2(db,
                               "INSERT OR REPLACE INTO positions VALUES (?1, ?2, ?3, ?4, ?5, "
                               "?6, ?7, ?8)",
                               -1, &insert, nullptr));
  Check(db, sqlite3_prepare_v2(db, "COMMIT", -1, &commit, nullptr));
  // The texts as the file holds them: UTF-8.
  const library::Position gbk = SamplePosition(0, 0);
  // Converted once, before the loop, so the conversion is never timed.
  const std::string title = text::GbkToUtf8(gbk.title), author = text::GbkToUtf8(gbk.author),
                    chapterTitle = text::GbkToUtf8(gbk.chapterTitle);
  std::int64_t i = 0;
  for (auto _ : state) {
    // Ids cycle through kBooks: i = 0 and i = 100 both give "10000", so from the 101st iteration
    // on, every insert replaces an existing row.
    const std::string id = std::to_string(10000 + i % kBooks);
    // Each iteration is its own transaction. Each statement is reset after its step so it can be
    // stepped again in the next iteration.
    Check(db, sqlite3_step(begin), SQLITE_DONE);
    sqlite3_reset(begin);
    // SQLITE_TRANSIENT makes SQLite take its own copy, because id is destroyed at the end of the
    // iteration.
    sqlite3_bind_text(insert, 1, id.c_str(), -1, SQLITE_TRANSIENT);
    sqlite3_bind_text(insert, 2, title.c_str(), -1, SQLITE_TRANSIENT);
    sqlite3_bind_text(insert, 3, author.c_str(), -1, SQLITE_TRANSIENT);
    sqlite3_bind_text(insert, 4, gbk.chapterFile.c_str(), -1, SQLITE_TRANSIENT);
    sqlite3_bind_text(insert, 5, chapterTitle.c_str(), -1, SQLITE_TRANSIENT);
    sqlite3_bind_int64(insert, 6, gbk.chapterIndex);
    sqlite3_bind_double(insert, 7, gbk.scroll);
    // read_at grows by one each iteration, so no two writes carry the same value.
    sqlite3_bind_int64(insert, 8, 1700000000 + i);
    Check(db, sqlite3_step(insert), SQLITE_DONE);
    sqlite3_reset(insert);
    Check(db, sqlite3_step(commit), SQLITE_DONE);
    sqlite3_reset(commit);
    ++i;
  }
  sqlite3_finalize(begin);
  sqlite3_finalize(insert);
  sqlite3_finalize(commit);
  sqlite3_close_v2(db);
}

void BM_KeepPosition(benchmark::State& state) {
  library::LocalLibrary::Status status;
  auto library = library::LocalLibrary::Open(Files() / "keep.sqlite", &status);
  if (!library) return state.SkipWithError("the library did not open");
  std::int64_t i = 0;
  for (auto _ : state) {
    // The same cycle over kBooks as the bare write, with read_at growing in the same way. The
    // first write that returns false stops the benchmark.
    if (!library->KeepPosition(SamplePosition(static_cast<int>(i % kBooks), 1700000000 + i))) {
      return state.SkipWithError("a write failed");
    }
    ++i;
  }
}

// The file both opens read: a library with a position for each book and one chapter list.
const std::string& ExistingLibrary() {
  // Built once, on the first call from either open benchmark. It holds 100 positions, with read_at
  // equal to the book number, and 2,000 chapters for book "10000".
  static const std::string file = [] {
    const std::string f = Files() / "existing.sqlite";
    library::LocalLibrary::Status status;
    auto library = library::LocalLibrary::Open(f, &status);
    if (!library) throw std::runtime_error("the library did not open");
    for (int b = 0; b < kBooks; ++b) library->KeepPosition(SamplePosition(b, b));
    std::vector<library::Chapter> chapters(2000, {text::Gbk("第一章"), "1.shtml"});
    library->KeepChapters(SamplePosition(0, 0).bookId, chapters);
    return f;
  }();
  return file;
}

void BM_BareOpen(benchmark::State& state) {
  const std::string& file = ExistingLibrary();
  for (auto _ : state) sqlite3_close_v2(BareOpen(file));
}

void BM_Open(benchmark::State& state) {
  const std::string& file = ExistingLibrary();
  library::LocalLibrary::Status status;
  for (auto _ : state) {
    // The library goes out of scope at the end of each iteration, so every iteration opens the
    // file afresh.
    auto library = library::LocalLibrary::Open(file, &status);
    if (!library) return state.SkipWithError("the library did not open");
  }
}

BENCHMARK(BM_BareInsertOrReplace)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_KeepPosition)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_BareOpen)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_Open)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
