#pragma once
// Files the program writes whole (the chapter pages, the list stripes, the cookies): a new file
// (mode 0600) is made beside the target and renamed over it, so a reader never sees half a
// file, a link planted at the name is replaced rather than followed, and in a folder with the
// sticky bit (/tmp) another user's file is not replaced.

#include <string>
#include <string_view>

namespace zorvik::text {

// Writes bytes as the whole content of the file at path. The new file is ".<name>.XXXXXX" in
// the same folder (made with O_EXCL: nothing already there is opened). durable: the bytes reach
// the disk before the rename, so a crash leaves the old file or the new one whole. False when
// any step fails; the new file is then removed and whatever had the name stays.
bool ReplaceWholeFile(const std::string& path, std::string_view bytes, bool durable = false);

}  // namespace zorvik::text
