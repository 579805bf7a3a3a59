#pragma once
// A prepared SQLite statement: parameters bound by number, never text pasted into SQL.

#include <sqlite3.h>

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

namespace zorvik::library {

class Statement {
 public:
  Statement() = default;

  // Compiles `sql` (one statement) on `db` to be kept for the connection's life. Gives the
  // SQLite result code; on failure the statement stays empty.
  int Prepare(sqlite3* db, std::string_view sql);

  // Texts are copied; a failed bind is remembered and returned by the next Step.
  Statement& Bind(int index, std::string_view text);
  Statement& Bind(int index, std::int64_t value);
  Statement& Bind(int index, double value);
  Statement& BindNull(int index);

  // SQLITE_ROW while rows come, SQLITE_DONE after the last, else the error.
  int Step();
  // Steps to the end and resets: SQLITE_DONE or the error.
  int Run();

  // The current row's columns. A NULL reads as "" or 0.
  std::string Text(int column) const;
  std::int64_t Int(int column) const;
  double Real(int column) const;
  bool IsNull(int column) const;

  // Ready for the next use: no row held (so no read stays open), no parameters bound.
  void Reset();

 private:
  struct Finalize {
    void operator()(sqlite3_stmt* s) const { sqlite3_finalize(s); }
  };
  void Note(int rc);

  std::unique_ptr<sqlite3_stmt, Finalize> stmt_;
  int bindError_ = SQLITE_OK;
};

// Resets a statement when the scope that uses it ends, however it ends.
class Resetting {
 public:
  explicit Resetting(Statement& s) : s_(s) {}
  ~Resetting() { s_.Reset(); }
  Resetting(const Resetting&) = delete;
  Resetting& operator=(const Resetting&) = delete;

 private:
  Statement& s_;
};

}  // namespace zorvik::library
