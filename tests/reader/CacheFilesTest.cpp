/*
 * Checks the cache-file helpers against a real temporary folder. IsPlainFileName decides which
 * names may be written, WriteCacheFile writes or replaces one file inside a folder and refuses any
 * other name, and MakePrivateFolder creates the folder chain. Every test reads the outcome back
 * from disk with Read, for a file's bytes, and Entries, for a folder's names. Any extra file made
 * on the way, or a write outside the folder, then shows up as an extra name.
 */
#include "reader/CacheFiles.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>

#include "TempFolder.h"
#include "text/Gbk.h"

namespace zorvik::reader {
namespace {

namespace fs = std::filesystem;
using test::TempFolder;

// Binary mode, so zero bytes and high bytes come back unchanged; a file that cannot be opened
// reads as an empty string.
std::string Read(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

// Only the names directly inside the folder, not deeper ones; the set makes comparisons
// independent of listing order.
std::set<std::string> Entries(const std::string& folder) {
  std::set<std::string> names;
  for (const auto& e : fs::directory_iterator(folder)) names.insert(e.path().filename().string());
  return names;
}

TEST(CacheFiles, OnlyPlainNamesAreFileNames) {
  struct Case {
    std::string name;
    bool plain;
  };
  // The GBK-encoded name shows that high bytes are accepted. The refused names cover: empty; '..'
  // even inside a longer name; a leading slash or any slash; a leading dot; CR and LF; a zero byte
  // (built with an explicit length of 3 so the string keeps it); and a tab.
  const Case cases[] = {
      {"10010001.shtml", true},
      {text::Utf8ToGbk("第一章.shtml"), true},
      {"a b.shtml", true},
      {"", false},
      {"../x", false},
      {"..", false},
      {"a..b", false},
      {"/etc/passwd", false},
      {"a/b", false},
      {".hidden", false},
      {"a\nb", false},
      {"a\rb", false},
      {std::string("a\0b", 3), false},
      {"tab\t", false},
  };
  for (const Case& c : cases) EXPECT_EQ(IsPlainFileName(c.name), c.plain) << c.name;
}

TEST(CacheFiles, WritesTheBytesAndReplacesWhatIsThere) {
  TempFolder dir;
  // The explicit length keeps the embedded zero byte and everything after it, which a plain
  // literal would cut off.
  const std::string bytes("<html>\0\xD6\xD0</html>", 17);
  // The old content is longer than the new one, so a write that did not truncate would leave its
  // tail behind the new bytes.
  ASSERT_TRUE(WriteCacheFile(dir.Path(), "1.shtml", "old, and longer than the new bytes"));
  ASSERT_TRUE(WriteCacheFile(dir.Path(), "1.shtml", bytes));
  EXPECT_EQ(Read(dir / "1.shtml"), bytes);
  EXPECT_EQ(Entries(dir.Path()), std::set<std::string>{"1.shtml"}) << "no file left behind";
  // An empty content still makes a file, of size zero.
  ASSERT_TRUE(WriteCacheFile(dir.Path(), "2.shtml", ""));
  EXPECT_EQ(fs::file_size(dir / "2.shtml"), 0u);
}

TEST(CacheFiles, ALinkUnderTheNameIsReplacedNotWrittenThrough) {
  TempFolder dir, outside;
  const std::string victim = outside / "victim.txt";
  std::ofstream(victim) << "keep";
  // The cache name exists beforehand as a symbolic link to a file in a second folder.
  fs::create_symlink(victim, dir / "1.shtml");
  ASSERT_TRUE(WriteCacheFile(dir.Path(), "1.shtml", "page"));
  // The link itself is replaced by a regular file, and the file it pointed to keeps its "keep".
  EXPECT_FALSE(fs::is_symlink(dir / "1.shtml"));
  EXPECT_EQ(Read(dir / "1.shtml"), "page");
  EXPECT_EQ(Read(victim), "keep");
}

TEST(CacheFiles, RefusedNamesWriteNothing) {
  TempFolder base;
  const std::string folder = base / "zorvik";
  // The folder exists first, so each refusal below comes from the name and not from a missing
  // folder.
  ASSERT_TRUE(MakePrivateFolder(folder));
  for (const std::string name :
       {"../x", "/tmp/zorvik-reader-escape", "a/b", ".hidden", "a\nb", ""}) {
    EXPECT_FALSE(WriteCacheFile(folder, name, "page")) << name;
  }
  // The base must hold nothing but the folder, which catches "../x" landing one level up; the
  // absolute name is checked on its own afterwards.
  EXPECT_TRUE(Entries(folder).empty());
  EXPECT_EQ(Entries(base.Path()), std::set<std::string>{"zorvik"});
  EXPECT_FALSE(fs::exists("/tmp/zorvik-reader-escape"));
}

TEST(CacheFiles, FolderForTheUserAloneWithTheFoldersAbove) {
  TempFolder base;
  const std::string folder = base / "a/b/zorvik";
  ASSERT_TRUE(MakePrivateFolder(folder));
  for (const std::string& f : {base / "a", base / "a/b", folder}) {
    struct stat st {};
    ASSERT_EQ(::stat(f.c_str(), &st), 0) << f;
    // Only the permission bits are compared: 0700, owner only, at each of the three created
    // levels.
    EXPECT_EQ(st.st_mode & 0777, 0700u) << f;
  }
  // An existing folder is left as it is.
  ::chmod(folder.c_str(), 0750);
  EXPECT_TRUE(MakePrivateFolder(folder));
  struct stat st {};
  ::stat(folder.c_str(), &st);
  EXPECT_EQ(st.st_mode & 0777, 0750u);
  // A file in the way: no folder.
  std::ofstream(base / "file") << "x";
  // A regular file at the path is neither accepted as the folder nor written into.
  EXPECT_FALSE(MakePrivateFolder(base / "file"));
  EXPECT_FALSE(WriteCacheFile(base / "file", "1.shtml", "page"));
}

}  // namespace
}  // namespace zorvik::reader
