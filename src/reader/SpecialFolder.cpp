/*
 * Maps the program's folder codes 0 to 23 to Linux paths. SystemFolderSources gathers the
 * environment, the home folder and the text of user-dirs.dirs once. FindSpecialFolder then
 * resolves a code through the kRows table and those sources alone, so other sources can be passed
 * in instead of the real ones. GetSpecialFolder turns the result into GBK for the interface and
 * reports codes above 23, and CacheFolderPath builds on code 23.
 */
#include "reader/SpecialFolder.h"

#include <pwd.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <sstream>

#include "text/Gbk.h"
#include "text/Text.h"

namespace zorvik::reader {
namespace {

// One number's row: its description, and where Linux keeps it.
struct FolderRow {
  // Held as UTF-8 and converted to GBK by FindSpecialFolder.
  const char* description;  // UTF-8
  const char* userDir;      // the XDG user folder's key, or nullptr
  const char* defaultDir;   // below the home folder, when user-dirs.dirs does not name it
  // Read by the generic branch for codes 17 to 22 and by the code 23 branch; code 16 reads TMPDIR
  // in its own branch.
  const char* variable;     // for 16 to 23
};

// Index = code. Linux has no favourites, fonts, menus, browser cache, cookies, history,
// network places or send-to folder of the user's.
constexpr FolderRow kRows[] = {
    {nullptr, nullptr, nullptr, nullptr},
    {"我的文档", "XDG_DOCUMENTS_DIR", "Documents", nullptr},
    {"我的收藏夹", nullptr, nullptr, nullptr},
    {"系统桌面", "XDG_DESKTOP_DIR", "Desktop", nullptr},
    {"系统字体", nullptr, nullptr, nullptr},
    {"开始菜单组", nullptr, nullptr, nullptr},
    {"程序菜单组", nullptr, nullptr, nullptr},
    {"启动菜单组", nullptr, nullptr, nullptr},
    {"我的音乐", "XDG_MUSIC_DIR", "Music", nullptr},
    {"我的图片", "XDG_PICTURES_DIR", "Pictures", nullptr},
    {"我的视频", "XDG_VIDEOS_DIR", "Videos", nullptr},
    {"IE临时文件", nullptr, nullptr, nullptr},
    {"Cookies目录", nullptr, nullptr, nullptr},
    {"历史记录", nullptr, nullptr, nullptr},
    {"NetHood目录", nullptr, nullptr, nullptr},
    {"发送到目录", nullptr, nullptr, nullptr},
    {"临时文件", nullptr, nullptr, "TMPDIR"},
    {"系统盘", nullptr, nullptr, "SystemDrive"},
    {"系统目录", nullptr, nullptr, "SystemRoot"},
    {"程序安装目录", nullptr, nullptr, "ProgramFiles"},
    {"公用程序目录", nullptr, nullptr, "CommonProgramFiles"},
    {"当前用户目录", nullptr, nullptr, "USERPROFILE"},
    {"所有用户目录", nullptr, nullptr, "ALLUSERSPROFILE"},
    {"APPDATA目录", nullptr, nullptr, "XDG_DATA_HOME"},
};
// Codes above this are invalid; codes below 1 are valid but name no folder.
constexpr int kLastCode = 23;
// Codes 16 and 23 are tested before the generic variable branch, so their rows' variable names do
// not decide their paths alone.
constexpr int kTempCode = 16;
constexpr int kDataCode = 23;

// A user folder as user-dirs.dirs names it: KEY="$HOME/Name" or KEY="/absolute/path".
std::optional<std::string> UserDir(std::string_view text, std::string_view key,
                                   const std::string& home) {
  std::istringstream lines{std::string(text)};
  std::optional<std::string> found;
  // Every line is scanned, so when a key appears twice the last usable line wins, and a line with
  // an unusable value leaves an earlier find in place.
  for (std::string line; std::getline(lines, line);) {
    const std::size_t start = line.find_first_not_of(" \t");
    if (start == std::string::npos || line[start] == '#') continue;
    std::string_view l(line);
    l.remove_prefix(start);
    // The "=" must follow the key directly, so XDG_MUSIC_DIR_X or a space before "=" does not
    // match.
    if (!l.starts_with(key) || l.substr(key.size(), 1) != "=") continue;
    std::string_view value = l.substr(key.size() + 1);
    while (!value.empty() && (value.back() == '\r' || value.back() == ' ')) value.remove_suffix(1);
    if (value.size() >= 2 && value.front() == '"' && value.back() == '"')
      value = value.substr(1, value.size() - 2);
    if (value.starts_with("$HOME")) {
      // "$HOME/Musik" with home /home/a gives /home/a/Musik.
      found = home + std::string(value.substr(5));
    } else if (value.starts_with("/")) {
      found = std::string(value);
    }  // anything else is not a folder: the later line or the default decides
  }
  return found;
}

std::optional<std::string> Variable(const FolderSources& s, const char* name) {
  // Without an environment function every variable counts as unset.
  return s.environment ? s.environment(name) : std::nullopt;
}

// An XDG base folder's variable counts only when set to an absolute path.
std::optional<std::string> AbsoluteVariable(const FolderSources& s, const char* name) {
  std::optional<std::string> v = Variable(s, name);
  // A relative value such as "data" is ignored, so the caller's default below the home folder is
  // used.
  if (v && v->starts_with("/")) return v;
  return std::nullopt;
}

}  // namespace

FolderSources SystemFolderSources() {
  FolderSources s;
  s.environment = [](const char* name) -> std::optional<std::string> {
    const char* v = std::getenv(name);
    return v ? std::optional<std::string>(v) : std::nullopt;
  };
  // HOME is used when set and non-empty, otherwise the password entry of the current user; if both
  // fail, home stays empty.
  if (const char* home = std::getenv("HOME"); home && *home) {
    s.home = home;
  } else if (const passwd* pw = ::getpwuid(::getuid()); pw && pw->pw_dir) {
    s.home = pw->pw_dir;
  }
  const std::optional<std::string> config = AbsoluteVariable(s, "XDG_CONFIG_HOME");
  // An absolute XDG_CONFIG_HOME replaces ~/.config; a file that cannot be opened yields no text,
  // so userDirs stays empty and the defaults apply.
  std::ifstream file(config.value_or(s.home + "/.config") + "/user-dirs.dirs", std::ios::binary);
  std::ostringstream text;
  text << file.rdbuf();
  s.userDirs = text.str();
  return s;
}

SpecialFolder FindSpecialFolder(int code, const FolderSources& sources) {
  SpecialFolder f;
  // Only codes 1 to 23 get past this and the next check, which keeps the kRows index in range.
  if (code > kLastCode) return f;
  f.validCode = true;
  if (code < 1) return f;  // no folder and no description
  const FolderRow& row = kRows[code];
  f.description = text::Utf8ToGbk(row.description);
  if (code == kTempCode) {
    f.found = true;
    const std::optional<std::string> tmp = Variable(sources, "TMPDIR");
    // An empty TMPDIR counts as unset, giving /tmp/.
    f.path = (tmp && !tmp->empty() ? *tmp : std::string("/tmp")) + "/";
  } else if (code == kDataCode) {
    f.found = true;
    // With no absolute XDG_DATA_HOME and home /home/a this gives /home/a/.local/share/.
    f.path = AbsoluteVariable(sources, row.variable).value_or(sources.home + "/.local/share") + "/";
  } else if (row.variable) {
    f.found = true;
    // An unset variable gives the lone "/".
    f.path = Variable(sources, row.variable).value_or("") + "/";
  } else if (row.userDir) {
    f.found = true;
    // No trailing separator here; with no entry in user-dirs.dirs, code 9 with home /home/a gives
    // /home/a/Pictures.
    f.path = UserDir(sources.userDirs, row.userDir, sources.home)
                 .value_or(sources.home + "/" + row.defaultDir);
  }
  // Rows with neither a variable nor a user folder, such as code 2, return with found false.
  return f;
}

std::string GetSpecialFolder(ui::WindowLayer& ui, int code, std::string& description,
                             const FolderSources& sources) {
  const SpecialFolder f = FindSpecialFolder(code, sources);
  if (!f.validCode) {
    ui.MessageBox(text::Gbk("取特定目录提供的参数错误"), ui::kMbInformation, text::Gbk("信息"));
    return {};
  }
  // Codes below 1 have no description and leave the caller's as it was.
  if (!f.description.empty()) description = f.description;
  return f.found ? text::Utf8ToGbk(f.path) : text::Gbk("未找到");
}

std::string CacheFolderPath(const FolderSources& sources) {
  // The path already ends in "/", so this gives for example /home/a/.local/share/zorvik.
  return FindSpecialFolder(kDataCode, sources).path + "zorvik";
}

}  // namespace zorvik::reader
