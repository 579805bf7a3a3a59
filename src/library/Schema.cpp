#include "library/Schema.h"

#include <array>
#include <string>

#include "library/Statement.h"

namespace zorvik::library {
namespace {

using Status = LocalLibrary::Status;

// A new file: the tables of the current version, marked as ours.
constexpr const char* kCreate = R"sql(
CREATE TABLE positions (
  book_id TEXT PRIMARY KEY NOT NULL,
  title TEXT NOT NULL,
  author TEXT NOT NULL,
  chapter_file TEXT NOT NULL,
  chapter_title TEXT NOT NULL,
  chapter_index INTEGER CHECK (chapter_index >= 0),
  scroll REAL NOT NULL DEFAULT 0 CHECK (scroll BETWEEN 0 AND 1),
  read_at INTEGER NOT NULL,
  written INTEGER NOT NULL UNIQUE
);
CREATE INDEX positions_by_time ON positions (read_at DESC, written DESC);
CREATE TABLE chapters (
  book_id TEXT NOT NULL,
  number INTEGER NOT NULL CHECK (number >= 0),
  title TEXT NOT NULL,
  address TEXT NOT NULL,
  PRIMARY KEY (book_id, number)
) WITHOUT ROWID;
CREATE TABLE chapter_lists (
  book_id TEXT PRIMARY KEY NOT NULL,
  address TEXT NOT NULL
) WITHOUT ROWID;
CREATE TABLE look (
  id INTEGER PRIMARY KEY CHECK (id = 1),
  text_percent INTEGER NOT NULL CHECK (text_percent BETWEEN 30 AND 300),
  night INTEGER NOT NULL CHECK (night IN (0, 1))
);
CREATE TABLE downloads (
  book_id TEXT PRIMARY KEY NOT NULL,
  title TEXT NOT NULL,
  author TEXT NOT NULL,
  list_address TEXT NOT NULL,
  updated_at INTEGER NOT NULL
) WITHOUT ROWID;
CREATE TABLE download_chapters (
  book_id TEXT NOT NULL REFERENCES downloads (book_id) ON DELETE CASCADE,
  number INTEGER NOT NULL CHECK (number >= 0),
  title TEXT NOT NULL,
  file TEXT NOT NULL,
  state INTEGER NOT NULL CHECK (state IN (0, 1, 2)),
  PRIMARY KEY (book_id, number)
) WITHOUT ROWID;
PRAGMA application_id = 1515345483;
PRAGMA user_version = 3;
)sql";

// The step from version N to N + 1 is kSteps[N - 1]; each ends by setting its version. A step
// is written once and never changed: it says what its version was, whatever came after.
constexpr std::array<const char*, 2> kSteps = {
    // 1 -> 2: a position gains its chapter's row and the scroll, and the order it was written
    // in (history's tie-break); chapter lists are kept, with the address their rows follow; the
    // file is marked as ours. Version 1
    // wrote the book's row alone (title, author, chapter file and title, time) and the look.
    R"sql(
CREATE TABLE positions_2 (
  book_id TEXT PRIMARY KEY NOT NULL,
  title TEXT NOT NULL,
  author TEXT NOT NULL,
  chapter_file TEXT NOT NULL,
  chapter_title TEXT NOT NULL,
  chapter_index INTEGER CHECK (chapter_index >= 0),
  scroll REAL NOT NULL DEFAULT 0 CHECK (scroll BETWEEN 0 AND 1),
  read_at INTEGER NOT NULL,
  written INTEGER NOT NULL UNIQUE
);
INSERT INTO positions_2 (book_id, title, author, chapter_file, chapter_title, read_at, written)
  SELECT book_id, title, author, chapter_file, chapter_title, read_at,
         row_number() OVER (ORDER BY read_at, rowid)
  FROM positions;
DROP TABLE positions;
ALTER TABLE positions_2 RENAME TO positions;
CREATE INDEX positions_by_time ON positions (read_at DESC, written DESC);
CREATE TABLE chapters (
  book_id TEXT NOT NULL,
  number INTEGER NOT NULL CHECK (number >= 0),
  title TEXT NOT NULL,
  address TEXT NOT NULL,
  PRIMARY KEY (book_id, number)
) WITHOUT ROWID;
CREATE TABLE chapter_lists (
  book_id TEXT PRIMARY KEY NOT NULL,
  address TEXT NOT NULL
) WITHOUT ROWID;
PRAGMA application_id = 1515345483;
PRAGMA user_version = 2;
)sql",
    // 2 -> 3: whole-book downloads, each chapter's state kept (0 to fetch, 1 in the cache
    // folder, 2 missing after its tries).
    R"sql(
CREATE TABLE downloads (
  book_id TEXT PRIMARY KEY NOT NULL,
  title TEXT NOT NULL,
  author TEXT NOT NULL,
  list_address TEXT NOT NULL,
  updated_at INTEGER NOT NULL
) WITHOUT ROWID;
CREATE TABLE download_chapters (
  book_id TEXT NOT NULL REFERENCES downloads (book_id) ON DELETE CASCADE,
  number INTEGER NOT NULL CHECK (number >= 0),
  title TEXT NOT NULL,
  file TEXT NOT NULL,
  state INTEGER NOT NULL CHECK (state IN (0, 1, 2)),
  PRIMARY KEY (book_id, number)
) WITHOUT ROWID;
PRAGMA user_version = 3;
)sql",
};
static_assert(kSteps.size() == LocalLibrary::kSchemaVersion - 1,
              "one step to each version after the first");

// What the file says of itself.
struct FileMarks {
  std::int64_t version = 0;
  std::int64_t applicationId = 0;
  std::int64_t objects = 0;  // tables, indexes, views and triggers
};

int ReadOne(sqlite3* db, const char* sql, std::int64_t* value) {
  Statement s;
  if (int rc = s.Prepare(db, sql); rc != SQLITE_OK) return rc;
  Resetting reset(s);
  const int rc = s.Step();
  if (rc != SQLITE_ROW) return rc == SQLITE_DONE ? SQLITE_CORRUPT : rc;
  *value = s.Int(0);
  return SQLITE_OK;
}

// The first read of the file: here a file that is no SQLite, or is locked, shows itself.
Outcome ReadMarks(sqlite3* db, FileMarks* marks) {
  const struct {
    const char* sql;
    std::int64_t* value;
  } reads[] = {
      {"PRAGMA user_version", &marks->version},
      {"PRAGMA application_id", &marks->applicationId},
      {"SELECT count(*) FROM sqlite_master", &marks->objects},
  };
  for (const auto& r : reads) {
    if (int rc = ReadOne(db, r.sql, r.value); rc != SQLITE_OK) {
      return FromSqlite(db, rc, "cannot read");
    }
  }
  return {};
}

// Whether the file is a library this program can use or bring up to date.
Outcome Judge(const FileMarks& marks) {
  if (marks.applicationId != 0 && marks.applicationId != kApplicationId) {
    return {Status::kNotALibrary, "the file belongs to another program (application id " +
                                      std::to_string(marks.applicationId) + ")"};
  }
  if (marks.version > LocalLibrary::kSchemaVersion) {
    return {Status::kNewer, "the file's schema version is " + std::to_string(marks.version) +
                                ", newer than " + std::to_string(LocalLibrary::kSchemaVersion)};
  }
  if (marks.version < 0) {
    return {Status::kNotALibrary, "the file's schema version " + std::to_string(marks.version)};
  }
  if (marks.version == 0 && marks.objects != 0) {
    return {Status::kNotALibrary, "the file holds tables that are not a library's"};
  }
  if (marks.version >= 2 && marks.applicationId != kApplicationId) {
    return {Status::kNotALibrary, "the file is not marked as a library"};
  }
  return {};
}

int Exec(sqlite3* db, const char* sql) { return sqlite3_exec(db, sql, nullptr, nullptr, nullptr); }

// Inside the write transaction: looks again (another reader may have got there first) and
// makes the tables or takes the steps.
Outcome Upgrade(sqlite3* db) {
  FileMarks marks;
  if (Outcome read = ReadMarks(db, &marks); !read.ok()) return read;
  if (Outcome judged = Judge(marks); !judged.ok()) return judged;
  if (marks.version == 0) {
    if (int rc = Exec(db, kCreate); rc != SQLITE_OK) {
      return FromSqlite(db, rc, "cannot make the tables");
    }
    return {};
  }
  for (auto v = marks.version; v < LocalLibrary::kSchemaVersion; ++v) {
    if (int rc = Exec(db, kSteps[v - 1]); rc != SQLITE_OK) {
      // A file of a version we know whose tables do not fit the step is not ours.
      Outcome failed = FromSqlite(db, rc, "cannot bring the file up to date");
      if ((rc & 0xff) == SQLITE_ERROR || (rc & 0xff) == SQLITE_CONSTRAINT) {
        failed.status = Status::kNotALibrary;
      }
      failed.detail += " (from version " + std::to_string(v) + ")";
      return failed;
    }
  }
  return {};
}

}  // namespace

Outcome FromSqlite(sqlite3* db, int rc, const char* what) {
  Status status;
  switch (rc & 0xff) {
    case SQLITE_NOTADB:
    case SQLITE_CORRUPT:
    case SQLITE_FORMAT:
      status = Status::kNotALibrary;
      break;
    case SQLITE_BUSY:
    case SQLITE_LOCKED:
      status = Status::kLocked;
      break;
    case SQLITE_READONLY:
    case SQLITE_PERM:
      status = Status::kReadOnly;
      break;
    default:
      status = Status::kCannotOpen;
  }
  return {status, std::string(what) + ": " + (db ? sqlite3_errmsg(db) : sqlite3_errstr(rc))};
}

Outcome BringUpToDate(sqlite3* db) {
  FileMarks marks;
  if (Outcome read = ReadMarks(db, &marks); !read.ok()) return read;
  if (Outcome judged = Judge(marks); !judged.ok()) return judged;
  if (marks.version == LocalLibrary::kSchemaVersion) return {};

  if (int rc = Exec(db, "BEGIN IMMEDIATE"); rc != SQLITE_OK) {
    return FromSqlite(db, rc, "cannot begin writing");
  }
  Outcome done = Upgrade(db);
  if (done.ok()) {
    if (int rc = Exec(db, "COMMIT"); rc != SQLITE_OK) done = FromSqlite(db, rc, "cannot commit");
  }
  if (!done.ok() && !sqlite3_get_autocommit(db)) Exec(db, "ROLLBACK");
  return done;
}

}  // namespace zorvik::library
