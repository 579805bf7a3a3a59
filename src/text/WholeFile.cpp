/*
 * Builds a hidden unique file beside the target, writes and optionally syncs it, closes it, then
 * renames it over the target; on any failure the new file is unlinked.
 */
#include "text/WholeFile.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>

namespace zorvik::text {
namespace {

bool WriteAll(int fd, std::string_view bytes) {
  while (!bytes.empty()) {
    const ssize_t n = ::write(fd, bytes.data(), bytes.size());
    // An interrupted write is retried.
    if (n < 0 && errno == EINTR) continue;
    // A zero-byte write counts as failure rather than looping forever.
    if (n <= 0) return false;
    bytes.remove_prefix(static_cast<std::size_t>(n));
  }
  return true;
}

}  // namespace

bool ReplaceWholeFile(const std::string& path, std::string_view bytes, bool durable) {
  const std::size_t slash = path.rfind('/');
  const std::string folder = slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
  const std::string name = slash == std::string::npos ? path : path.substr(slash + 1);
  // A path ending in '/' names no file.
  if (name.empty()) return false;
  std::string fresh = folder + "." + name + ".XXXXXX";
  const int fd = ::mkostemp(fresh.data(), O_CLOEXEC);
  if (fd < 0) return false;
  bool written = WriteAll(fd, bytes) && (!durable || ::fsync(fd) == 0);
  // Close runs even after a failed write, so the descriptor is never leaked.
  written = ::close(fd) == 0 && written;
  // rename replaces whatever has the name, a link included, without following it.
  if (written && std::rename(fresh.c_str(), path.c_str()) == 0) return true;
  ::unlink(fresh.c_str());
  return false;
}

}  // namespace zorvik::text
