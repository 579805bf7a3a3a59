#pragma once
// The stripe image's file: "kelto_lv.klt" in the temporary folder, shared by every list.

#include <optional>
#include <string>
#include <string_view>

namespace zorvik::look {

// $TMPDIR, else /tmp.
std::string TemporaryFolder();

// The temporary folder's "kelto_lv.klt".
std::string StripeFilePath();

// Puts the bytes at StripeFilePath: written whole to a new file of the user's own in the same
// folder, which then replaces the name. A link planted at the name is replaced, never
// followed, and no file already there is written into. The path, or nothing when the file
// could not be put there (the folder is not writable, or the name is not the user's to
// replace).
std::optional<std::string> WriteStripeFile(std::string_view bytes);

}  // namespace zorvik::look
