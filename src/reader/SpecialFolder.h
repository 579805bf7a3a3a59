#pragma once
// The user's special folders by number, as the program has always numbered them, found on
// Linux: the XDG user folders for the personal ones, the environment for the rest, and
// "未找到" where Linux has no such folder. The cache of chapter pages lives in number 23.

#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "ui/WindowLayer.h"

namespace zorvik::reader {

// Where the folders come from; SystemFolderSources() gives the real ones.
struct FolderSources {
  // An environment variable's value; nullopt when it is not set.
  std::function<std::optional<std::string>(const char* name)> environment;
  std::string home;      // the user's home folder
  std::string userDirs;  // the text of user-dirs.dirs; empty when there is none
};

FolderSources SystemFolderSources();

struct SpecialFolder {
  bool validCode = false;   // false above 23: the caller shows its message
  bool found = false;       // false: no such folder here ("未找到")
  std::string path;         // native (UTF-8); codes 16 to 23 end with "/"
  std::string description;  // GBK; empty for codes that have none (0 and below)
};

// The folder for a code. Codes up to 15: the user folder, without a separator at the end;
// 16: $TMPDIR or /tmp; 17 to 22: the variables the program has always read, a lone "/" when
// unset; 23: $XDG_DATA_HOME or ~/.local/share. Each of 16 to 23 followed by "/".
SpecialFolder FindSpecialFolder(int code, const FolderSources& sources);

// The folder as program text (GBK): "未找到" where there is none. Above 23 it shows the
// message "取特定目录提供的参数错误" and gives the empty text, leaving description as it was.
std::string GetSpecialFolder(ui::WindowLayer& ui, int code, std::string& description,
                             const FolderSources& sources = SystemFolderSources());

// The chapter cache: folder 23 followed by "zorvik" (native path).
std::string CacheFolderPath(const FolderSources& sources = SystemFolderSources());

}  // namespace zorvik::reader
