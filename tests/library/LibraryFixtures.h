#pragma once
// What the library's tests share: a temporary folder, a raw SQLite connection to look into or
// lock the file with, and the file's bytes.

#include <sqlite3.h>

#include <cstdint>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "library/LocalLibrary.h"

namespace zorvik::library::test {

// A folder of its own for a test, removed with everything in it when the test ends.
class TempFolder {
 public:
  TempFolder();
  ~TempFolder();
  TempFolder(const TempFolder&) = delete;
  TempFolder& operator=(const TempFolder&) = delete;

  const std::string& Path() const { return path_; }
  std::string operator/(const std::string& name) const { return path_ + "/" + name; }

 private:
  std::string path_;
};

// A connection of the test's own to a file, as another program would hold one.
class RawDb {
 public:
  explicit RawDb(const std::string& path);
  ~RawDb();
  RawDb(const RawDb&) = delete;
  RawDb& operator=(const RawDb&) = delete;

  // Runs SQL written in the test; a failure fails the test.
  void Exec(const std::string& sql);
  // The same, giving SQLite's result code instead.
  int TryExec(const std::string& sql);
  // The first column of every row.
  std::vector<std::string> Texts(const std::string& sql);
  std::string Text(const std::string& sql);
  std::int64_t Int(const std::string& sql);

 private:
  sqlite3* db_ = nullptr;
};

// Opens the library and expects it to open.
std::unique_ptr<LocalLibrary> OpenOk(const std::string& file);

std::string ReadBytes(const std::string& file);
void WriteBytes(const std::string& file, const std::string& bytes);
std::set<std::string> Entries(const std::string& folder);
// The permission bits of a file or folder.
unsigned ModeOf(const std::string& path);

// A library file with a few positions and a chapter list, closed again.
void MakeLibrary(const std::string& file);

// Opens `file` as a user whom modes bind: this one, or, when the tests run as root (whom no
// mode stops), the user nobody in a child process, `folder` and what is in it given to that
// user first. Empty when the tests cannot become nobody.
std::optional<LocalLibrary::Status> OpenAsUnprivileged(const std::string& file,
                                                       const std::string& folder);

// A position with the given book and time, its texts in GBK.
Position SamplePosition(const std::string& bookId, std::int64_t readAt);

}  // namespace zorvik::library::test
