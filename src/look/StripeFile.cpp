/*
 * Builds the shared stripe file's path in the temporary folder and writes the image there through
 * text::ReplaceWholeFile, giving back the path only when that write succeeded.
 */
#include "look/StripeFile.h"

#include <cstdlib>

#include "text/WholeFile.h"

namespace zorvik::look {
namespace {

constexpr char kFileName[] = "kelto_lv.klt";

}  // namespace

std::string TemporaryFolder() {
  const char* tmp = std::getenv("TMPDIR");
  // An empty TMPDIR counts as unset.
  std::string folder = tmp && *tmp ? tmp : "/tmp";
  while (folder.size() > 1 && folder.back() == '/') folder.pop_back();
  return folder;
}

std::string StripeFilePath() {
  std::string folder = TemporaryFolder();
  // Trailing slashes were stripped, so "/var/tmp//" gives "/var/tmp/kelto_lv.klt", and the root
  // alone takes no second slash.
  if (folder != "/") folder += '/';
  return folder + kFileName;
}

std::optional<std::string> WriteStripeFile(std::string_view bytes) {
  const std::string path = StripeFilePath();
  if (!text::ReplaceWholeFile(path, bytes)) return std::nullopt;
  return path;
}

}  // namespace zorvik::look
