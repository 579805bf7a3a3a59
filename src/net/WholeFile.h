#pragma once
// Files the program writes whole (the chapter pages, the list stripes): a new file is made
// beside the target and renamed over it, so a reader never sees half a file, a link planted at
// the name is replaced rather than followed, and in a folder with the sticky bit (/tmp) another
// user's file is not replaced.

#include <string>
#include <string_view>

namespace zorvik::net {

// Writes bytes as the whole content of the file at path. The new file is ".<name>.XXXXXX" in
// the same folder (made with O_EXCL: nothing already there is opened). False when any step
// fails; the new file is then removed and whatever had the name stays.
bool ReplaceWholeFile(const std::string& path, std::string_view bytes);

}  // namespace zorvik::net
