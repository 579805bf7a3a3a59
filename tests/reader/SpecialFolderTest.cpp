/*
 * Checks GetSpecialFolder and CacheFolderPath against FolderSources made by Sources: an
 * environment lookup backed by a map, a fixed home folder and the text of a user-dirs file. One
 * table maps each code to the expected folder and description. Codes without a folder return the
 * not-found text. Codes 0 and -3 also return it, but code 24 returns an empty string, leaves the
 * description untouched and records one information message box.
 */
#include "reader/SpecialFolder.h"

#include <gtest/gtest.h>

#include <map>

#include "SiteText.h"
#include "text/Gbk.h"
#include "ui/headless/HeadlessUser.h"
#include "ui/headless/HeadlessWindowLayer.h"

namespace zorvik::reader {
namespace {

using test_text::G;

// The lambda copies the map, so lookups stay valid after the caller's map is gone. An absent name
// gives nullopt, while a name set to "" gives an empty string.
FolderSources Sources(std::map<std::string, std::string> variables, std::string userDirs = {}) {
  FolderSources s;
  s.environment = [variables](const char* name) -> std::optional<std::string> {
    auto it = variables.find(name);
    return it == variables.end() ? std::nullopt : std::optional<std::string>(it->second);
  };
  s.home = "/home/" + std::string("读者");
  s.userDirs = std::move(userDirs);
  return s;
}

// Each entry tests one parsing rule: $HOME is expanded, an absolute path is used as is, leading
// spaces are skipped, and an unquoted relative value or a commented-out line falls back to the
// default under home.
const char kUserDirs[] =
    "# written by xdg-user-dirs-update\n"
    "XDG_DESKTOP_DIR=\"$HOME/桌面\"\n"
    "XDG_DOCUMENTS_DIR=\"/data/文档\"\n"
    "  XDG_MUSIC_DIR=\"$HOME/音乐\"\n"
    "XDG_PICTURES_DIR=relative/ignored\n"
    "#XDG_VIDEOS_DIR=\"$HOME/commented\"\n";

TEST(SpecialFolder, TheTableOnLinux) {
  struct Case {
    int code;
    std::map<std::string, std::string> variables;
    std::string userDirs;
    std::string folder;  // what GetSpecialFolder gives, as UTF-8
    const char* description;
  };
  // Folders taken from variables or defaults end in a slash, but user-dirs entries do not. A
  // relative or empty XDG_DATA_HOME falls back to home's .local/share.
  const Case cases[] = {
      {1, {}, kUserDirs, "/data/文档", "我的文档"},
      {1, {}, "", "/home/读者/Documents", "我的文档"},
      {3, {}, kUserDirs, "/home/读者/桌面", "系统桌面"},
      {8, {}, kUserDirs, "/home/读者/音乐", "我的音乐"},
      {9, {}, kUserDirs, "/home/读者/Pictures", "我的图片"},
      {10, {}, kUserDirs, "/home/读者/Videos", "我的视频"},
      {2, {}, kUserDirs, "未找到", "我的收藏夹"},
      {4, {}, kUserDirs, "未找到", "系统字体"},
      {11, {}, kUserDirs, "未找到", "IE临时文件"},
      {15, {}, kUserDirs, "未找到", "发送到目录"},
      {16, {{"TMPDIR", "/var/tmp"}}, "", "/var/tmp/", "临时文件"},
      {16, {}, "", "/tmp/", "临时文件"},
      {17, {}, "", "/", "系统盘"},
      {19, {{"ProgramFiles", "/opt"}}, "", "/opt/", "程序安装目录"},
      {21, {}, "", "/", "当前用户目录"},
      {22, {{"ALLUSERSPROFILE", "/srv/all"}}, "", "/srv/all/", "所有用户目录"},
      {23, {{"XDG_DATA_HOME", "/xdg/data"}}, "", "/xdg/data/", "APPDATA目录"},
      {23, {}, "", "/home/读者/.local/share/", "APPDATA目录"},
      {23, {{"XDG_DATA_HOME", "relative"}}, "", "/home/读者/.local/share/", "APPDATA目录"},
      {23, {{"XDG_DATA_HOME", ""}}, "", "/home/读者/.local/share/", "APPDATA目录"},
  };
  ui::HeadlessWindowLayer ui;
  ui::HeadlessUser user{ui};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.code);
    // Seeding the description shows whether the call overwrote it.
    std::string description = "before";
    EXPECT_EQ(GetSpecialFolder(ui, c.code, description, Sources(c.variables, c.userDirs)),
              G(c.folder.c_str()));
    EXPECT_EQ(description, G(c.description));
  }
  // No code in the table raised a message box.
  EXPECT_TRUE(ui.MessageBoxes().empty());
}

TEST(SpecialFolder, CodesOutsideTheTable) {
  ui::HeadlessWindowLayer ui;
  ui::HeadlessUser user{ui};
  std::string description = "before";
  EXPECT_EQ(GetSpecialFolder(ui, 0, description, Sources({})), G("未找到"));
  EXPECT_EQ(GetSpecialFolder(ui, -3, description, Sources({})), G("未找到"));
  EXPECT_TRUE(ui.MessageBoxes().empty());
  // Unlike 0 and -3, code 24 gives an empty result, keeps "before" and records exactly one box.
  EXPECT_EQ(GetSpecialFolder(ui, 24, description, Sources({})), "");
  EXPECT_EQ(description, "before");
  EXPECT_EQ(ui.MessageBoxes(),
            (std::vector<ui::MessageBoxRecord>{
                {G("取特定目录提供的参数错误"), ui::kMbInformation, G("信息"), true}}));
}

TEST(SpecialFolder, CacheFolderIsZorvikInTheDataFolder) {
  // The cache folder is the data folder plus zorvik, with no trailing slash, unlike code 23's
  // result.
  EXPECT_EQ(CacheFolderPath(Sources({{"XDG_DATA_HOME", "/xdg/data"}})), "/xdg/data/zorvik");
  EXPECT_EQ(CacheFolderPath(Sources({})), "/home/读者/.local/share/zorvik");
}

}  // namespace
}  // namespace zorvik::reader
