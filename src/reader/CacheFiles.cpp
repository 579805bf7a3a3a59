#include "reader/CacheFiles.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "text/WholeFile.h"

namespace zorvik::reader {

bool IsPlainFileName(std::string_view name) {
  if (name.empty() || name.front() == '.') return false;
  if (name.find('/') != std::string_view::npos) return false;
  if (name.find("..") != std::string_view::npos) return false;
  for (char c : name) {
    if (static_cast<unsigned char>(c) < 0x20) return false;
  }
  return true;
}

bool MakePrivateFolder(const std::string& path) {
  if (path.empty()) return false;
  // Every folder on the way, from the top: those that exist already are left alone.
  for (std::size_t slash = path.find('/', 1); slash != std::string::npos;
       slash = path.find('/', slash + 1)) {
    ::mkdir(path.substr(0, slash).c_str(), 0700);
  }
  ::mkdir(path.c_str(), 0700);
  struct stat st {};
  return ::stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

bool WriteCacheFile(const std::string& folder, std::string_view name, std::string_view bytes) {
  // The new file's name starts with "." and so is never the name of a page.
  return IsPlainFileName(name) && text::ReplaceWholeFile(folder + "/" + std::string(name), bytes);
}

}  // namespace zorvik::reader
