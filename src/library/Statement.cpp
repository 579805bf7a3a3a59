/*
 * Wraps one SQLite prepared statement. Prepare compiles it to persist for the connection's life.
 * Each Bind records only the first failure, so a chain of binds can go unchecked and Step returns
 * that failure without running. Run steps to the end and always resets through Resetting. Reset
 * clears the row, the bindings and the remembered bind error for the next use.
 */
#include "library/Statement.h"

namespace zorvik::library {

int Statement::Prepare(sqlite3* db, std::string_view sql) {
  sqlite3_stmt* raw = nullptr;
  const int rc = sqlite3_prepare_v3(db, sql.data(), static_cast<int>(sql.size()),
                                    SQLITE_PREPARE_PERSISTENT, &raw, nullptr);
  // Emptying on failure finalizes any statement held from an earlier Prepare.
  stmt_.reset(rc == SQLITE_OK ? raw : nullptr);
  if (rc != SQLITE_OK) sqlite3_finalize(raw);
  return rc;
}

void Statement::Note(int rc) {
  // Later failures never overwrite the first, so the code Step returns names the earliest bad
  // bind.
  if (rc != SQLITE_OK && bindError_ == SQLITE_OK) bindError_ = rc;
}

Statement& Statement::Bind(int index, std::string_view text) {
  // A null pointer would bind NULL: an empty text is still a text.
  Note(sqlite3_bind_text64(stmt_.get(), index, text.empty() ? "" : text.data(), text.size(),
                           SQLITE_TRANSIENT, SQLITE_UTF8));
  return *this;
}

Statement& Statement::Bind(int index, std::int64_t value) {
  Note(sqlite3_bind_int64(stmt_.get(), index, value));
  return *this;
}

Statement& Statement::Bind(int index, double value) {
  Note(sqlite3_bind_double(stmt_.get(), index, value));
  return *this;
}

Statement& Statement::BindNull(int index) {
  Note(sqlite3_bind_null(stmt_.get(), index));
  return *this;
}

int Statement::Step() {
  // A statement with a failed bind is never run; it would otherwise execute with that parameter
  // unset.
  if (bindError_ != SQLITE_OK) return bindError_;
  return sqlite3_step(stmt_.get());
}

int Statement::Run() {
  Resetting reset(*this);
  int rc;
  while ((rc = Step()) == SQLITE_ROW) {
  }
  return rc;
}

std::string Statement::Text(int column) const {
  const auto* text = sqlite3_column_text(stmt_.get(), column);
  if (!text) return {};
  return std::string(reinterpret_cast<const char*>(text),
                     static_cast<size_t>(sqlite3_column_bytes(stmt_.get(), column)));
}

std::int64_t Statement::Int(int column) const { return sqlite3_column_int64(stmt_.get(), column); }

double Statement::Real(int column) const { return sqlite3_column_double(stmt_.get(), column); }

bool Statement::IsNull(int column) const {
  return sqlite3_column_type(stmt_.get(), column) == SQLITE_NULL;
}

void Statement::Reset() {
  sqlite3_reset(stmt_.get());
  // sqlite3_reset keeps bindings, so they are cleared here; a stale parameter would otherwise
  // carry into the next use.
  sqlite3_clear_bindings(stmt_.get());
  bindError_ = SQLITE_OK;
}

}  // namespace zorvik::library
