#include "look/StripeFile.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>

namespace zorvik::look {
namespace {

constexpr char kFileName[] = "kelto_lv.klt";

bool WriteAll(int fd, std::string_view bytes) {
  while (!bytes.empty()) {
    const ssize_t n = ::write(fd, bytes.data(), bytes.size());
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    bytes.remove_prefix(static_cast<std::size_t>(n));
  }
  return true;
}

}  // namespace

std::string TemporaryFolder() {
  const char* tmp = std::getenv("TMPDIR");
  std::string folder = tmp && *tmp ? tmp : "/tmp";
  while (folder.size() > 1 && folder.back() == '/') folder.pop_back();
  return folder;
}

std::string StripeFilePath() {
  std::string folder = TemporaryFolder();
  if (folder != "/") folder += '/';
  return folder + kFileName;
}

std::optional<std::string> WriteStripeFile(std::string_view bytes) {
  const std::string path = StripeFilePath();
  // A name of our own beside it, made anew (O_EXCL): nothing planted there is opened.
  std::string fresh = path + ".XXXXXX";
  const int fd = ::mkostemp(fresh.data(), O_CLOEXEC);
  if (fd < 0) return std::nullopt;
  bool written = WriteAll(fd, bytes);
  written = ::close(fd) == 0 && written;
  // rename replaces whatever has the name, a link included, without following it; in a
  // folder with the sticky bit (/tmp) it refuses to replace another user's file.
  if (written && std::rename(fresh.c_str(), path.c_str()) == 0) return path;
  ::unlink(fresh.c_str());
  return std::nullopt;
}

}  // namespace zorvik::look
