#pragma once
// The chapter cache on disk: the folder that belongs to the user alone, and the page files in
// it, whose names come from the site.

#include <string>
#include <string_view>

namespace zorvik::reader {

// A name the site gives that may be used as a file name inside the cache folder: not empty,
// not starting with ".", without "/" or "..", and without bytes below 0x20.
bool IsPlainFileName(std::string_view name);

// Creates the folder, and any missing folder above it, readable by the user alone (0700). An
// existing folder is left as it is. True when the folder exists afterwards.
bool MakePrivateFolder(const std::string& path);

// Writes bytes as the file `name` in `folder`, replacing what is there: through a new file
// that then takes the name, so a link planted under the name is replaced, never written
// through. Nothing is written for a name that IsPlainFileName refuses. True on success.
bool WriteCacheFile(const std::string& folder, std::string_view name, std::string_view bytes);

}  // namespace zorvik::reader
