#pragma once
// The library's tables: what a new file is given, the steps that bring an older file up to
// date, and the check that a file is ours at all.

#include <sqlite3.h>

#include <cstdint>

#include "library/LibraryFile.h"

namespace zorvik::library {

// Marks a SQLite file as a library of this program ("ZRVK"), from schema version 2 on.
constexpr std::int32_t kApplicationId = 0x5A52564B;

// Brings the file on `db` to LocalLibrary::kSchemaVersion: a new (empty) file gets the
// current tables, an older one the steps from its version, all in one transaction. Refuses,
// changing nothing, a file that is not ours (kNotALibrary) and a newer one (kNewer). Leaves
// the journal mode as it was.
Outcome BringUpToDate(sqlite3* db);

// The outcome of a failed SQLite call during opening, by its result code.
Outcome FromSqlite(sqlite3* db, int rc, const char* what);

}  // namespace zorvik::library
