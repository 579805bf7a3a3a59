/*
 * Finds where the library file lives and makes it ready before SQLite opens it. DefaultLibraryFile
 * picks the path from the environment. PrepareLibraryFile makes the missing folders through
 * MakeFolders, checks that entries can be made in the folder, then creates the file exclusively
 * with mode 0600. Each failure becomes an Outcome through Failed, with kReadOnly for permission or
 * read-only errors as CannotWrite judges them, kCannotOpen for the rest, and the path and the
 * system's error text as detail.
 */
#include "library/LibraryFile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>

namespace zorvik::library {
namespace {

namespace fs = std::filesystem;
using Status = LocalLibrary::Status;

// The detail reads "<what> <path>: <error text>", for example "cannot make
// /home/u/.local/share/zorvik/library.sqlite: Permission denied".
Outcome Failed(Status status, const fs::path& path, const char* what, int error) {
  return {status, std::string(what) + " " + path.string() + ": " + std::strerror(error)};
}

// Lack of permission or a read-only file system; these errno values map to kReadOnly, and every
// other one maps to kCannotOpen.
bool CannotWrite(int error) { return error == EACCES || error == EPERM || error == EROFS; }

// Makes each missing folder of `folder` with mode 0700, set again after mkdir so that the
// umask cannot narrow it.
Outcome MakeFolders(const fs::path& folder) {
  fs::path path;
  // A path iterates over its parts from the root, so for "/a/b" mkdir is tried on "/", "/a" and
  // "/a/b" in turn. A folder that already exists fails with EEXIST, is passed over and keeps its
  // own mode.
  for (const fs::path& part : folder) {
    path /= part;
    if (::mkdir(path.c_str(), 0700) == 0) {
      if (::chmod(path.c_str(), 0700) != 0) {
        return Failed(Status::kCannotOpen, path, "cannot set the mode of", errno);
      }
    } else if (errno != EEXIST) {
      return Failed(Status::kCannotOpen, path, "cannot make the folder", errno);
    }
  }
  return {};
}

}  // namespace

fs::path DefaultLibraryFile() {
  fs::path base;
  // Only an absolute XDG_DATA_HOME counts; an empty or relative one falls back to HOME.
  if (const char* x = std::getenv("XDG_DATA_HOME"); x && *x == '/') {
    base = x;
  } else if (const char* h = std::getenv("HOME"); h && *h) {
    base = fs::path(h) / ".local/share";
  } else {
    // An empty path, which LocalLibrary::Open reports as kCannotOpen.
    return {};
  }
  return base / "zorvik" / "library.sqlite";
}

Outcome PrepareLibraryFile(const fs::path& file) {
  const fs::path folder = file.parent_path();
  if (Outcome made = MakeFolders(folder); !made.ok()) return made;
  // AT_EACCESS checks with the effective ids. Write and search permission together are what making
  // entries in the folder requires.
  if (::faccessat(AT_FDCWD, folder.c_str(), W_OK | X_OK, AT_EACCESS) != 0) {
    const int error = errno;
    return Failed(CannotWrite(error) ? Status::kReadOnly : Status::kCannotOpen, folder,
                  "cannot write in the folder", error);
  }
  // O_EXCL: an existing file (or a link of any kind under the name) is never made anew.
  const int fd = ::open(file.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
  if (fd < 0) {
    const int error = errno;
    // A file or link is already under the name: it is left untouched and counts as ready.
    if (error == EEXIST) return {};
    return Failed(CannotWrite(error) ? Status::kReadOnly : Status::kCannotOpen, file, "cannot make",
                  error);
  }
  // errno is saved before close, which could overwrite it.
  const bool modeSet = ::fchmod(fd, 0600) == 0;
  const int error = errno;
  ::close(fd);
  if (!modeSet) return Failed(Status::kCannotOpen, file, "cannot set the mode of", error);
  return {};
}

}  // namespace zorvik::library
