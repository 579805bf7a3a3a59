#pragma once
// The library file on disk, before SQLite opens it: its place, its folder and its mode.

#include <filesystem>
#include <string>

#include "library/LocalLibrary.h"

namespace zorvik::library {

// What a step of opening found: kOpen when it went well, else why not and a detail for the log.
struct Outcome {
  LocalLibrary::Status status = LocalLibrary::Status::kOpen;
  std::string detail;

  bool ok() const { return status == LocalLibrary::Status::kOpen; }
};

// <XDG_DATA_HOME, when absolute, or $HOME/.local/share>/zorvik/library.sqlite; empty when
// neither is set.
std::filesystem::path DefaultLibraryFile();

// Makes the file's missing folders (mode 0700) and, when the file does not exist, the file
// itself, empty and mode 0600 whatever the umask, so that SQLite never makes it with its own
// mode. An existing file is left as it is. kReadOnly when the folder cannot be written (SQLite
// makes its journal files beside the file), kCannotOpen when the folder cannot be made.
Outcome PrepareLibraryFile(const std::filesystem::path& file);

}  // namespace zorvik::library
