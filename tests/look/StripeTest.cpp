// The striped list background: the stripe image's bytes, the messages the list gets, and the
// stripe file in the temporary folder, which is replaced on each call, never written through
// a link planted at its name, and left alone where it cannot be put safely.

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <optional>
#include <string>
#include <vector>

#include "TestFiles.h"
#include "look/StripeBitmap.h"
#include "look/StripeFile.h"
#include "look/StripeListView.h"
#include "ui/ListViewMessages.h"
#include "ui/headless/HeadlessUser.h"
#include "ui/headless/HeadlessWindowLayer.h"

namespace zorvik::look {
namespace {

namespace fs = std::filesystem;

// Checks the striped list background from three sides: the bytes StripeBitmap makes, the messages
// StripeListView sends to a list, and the stripe file it puts in the folder named by TMPDIR.
// FakeList installs a message handler on the headless window layer that answers item-position
// queries from a row height the test can change, and records every message id, the text
// background, the image flags and the image path. StripeFolder gives each test its own new folder
// as TMPDIR and restores the old value afterwards. Parameterized suites cover the shown, hidden
// and default-colour calls and the places where no file may be put, some of them run in a forked
// child as another user.
constexpr char kWindow[] = "MainWindow";
constexpr char kList[] = "list";

// Writes the value's four bytes lowest first, the order every BMP header field uses: U32(54) gives
// the bytes 0x36, 0, 0, 0.
std::string U32(std::uint32_t v) {
  return {static_cast<char>(v), static_cast<char>(v >> 8), static_cast<char>(v >> 16),
          static_cast<char>(v >> 24)};
}

std::string Repeat(const std::string& piece, int times) {
  std::string out;
  for (int i = 0; i < times; ++i) out += piece;
  return out;
}

using test_files::ReadFile;

// --- The image -------------------------------------------------------------------------------

TEST(StripeBitmap, SeventeenPixelRowsMakeA1x34BmpWhiteAbovePaleBlue) {
  // The expected file for 17-pixel rows has a 14-byte file header, a 40-byte information header
  // and 34 pixel rows, two stripes of 17 each, so it is 14 + 40 + 136 = 190 bytes with the pixels
  // at offset 54. The image is 1 pixel wide with one plane and 24 bits a pixel, and each row's
  // three colour bytes are padded with a zero to the 4-byte row size. A positive height stores
  // rows bottom up, so the lower stripe's rows come first.
  const std::string expected =
      "BM" + U32(14 + 40 + 34 * 4) + U32(0) + U32(54)  // file header
      + U32(40) + U32(1) + U32(34) + std::string("\x01\x00\x18\x00", 4) + U32(0) + U32(34 * 4) +
      U32(0) + U32(0) + U32(0) + U32(0)                  // information header
      + Repeat(std::string("\xff\xf6\xec\x00", 4), 17)   // bottom rows first: pale blue
      + Repeat(std::string("\xff\xff\xff\x00", 4), 17);  // then the upper half: white
  // kFirstStripe is passed as the upper colour and kSecondStripe as the lower, matching the two
  // halves above.
  EXPECT_EQ(StripeBitmap(17, kFirstStripe, kSecondStripe), expected);
}

TEST(StripeBitmap, NoRowHeightMeansNoImage) {
  // A height of zero, below zero, or above kMaxStripeRowHeight gives an empty string rather than
  // an image.
  for (int height : {0, -1, -17, kMaxStripeRowHeight + 1})
    EXPECT_EQ(StripeBitmap(height, kFirstStripe, kSecondStripe), "") << height;
  // With one-pixel rows the pixels start at byte 54 and fill two 4-byte rows. The lower colour
  // 0xFF0000 comes first and is written ff 00 00, so a colour's low byte is written last in each
  // pixel, and the upper colour 0x0000FF follows as 00 00 ff.
  EXPECT_EQ(StripeBitmap(1, 0x0000FF, 0xFF0000).substr(54),
            std::string("\xff\x00\x00\x00\x00\x00\xff\x00", 8));  // blue below red
}

// --- The list's messages ---------------------------------------------------------------------

// A list that reports rowHeight pixels a row and remembers what it was told.
struct FakeList {
  // The handler reads this->rowHeight on each message, so a test can change it between calls and
  // the next query sees the new value. Positions are answered as item index times rowHeight: with
  // 17, item 0 is at y 0 and item 1 at y 17. A negative rowHeight leaves the point untouched and
  // returns 0, which is how a list reports no position. Every message id is recorded in order, and
  // any other message gets 1.
  explicit FakeList(ui::HeadlessWindowLayer& ui, int rowHeight = 17) : rowHeight(rowHeight) {
    ui::HeadlessUser(ui).SetMessageHandler([this](const ui::SentMessage& m) -> std::intptr_t {
      messages.push_back(m.message);
      if (m.message == ui::kLvmGetItemPosition) {
        auto* p = reinterpret_cast<ui::ListPoint*>(m.lparam);
        if (this->rowHeight >= 0) p->y = static_cast<std::int32_t>(m.wparam) * this->rowHeight;
        return this->rowHeight >= 0;
      }
      if (m.message == ui::kLvmSetTextBkColor) textBackground = m.lparam;
      if (m.message == ui::kLvmSetBkImageA) {
        const auto* r = reinterpret_cast<const ui::ListBackgroundImage*>(m.lparam);
        flags = r->flags;
        // A null image pointer is kept as nullopt, so a test can tell a removed image from a path.
        image = r->image ? std::optional<std::string>(r->image) : std::nullopt;
      }
      return 1;
    });
  }
  int rowHeight;  // negative: the list reports no positions
  // Message ids in the order they arrived, compared as a whole so that an extra, missing or
  // reordered message fails.
  std::vector<unsigned> messages;
  std::optional<std::intptr_t> textBackground;
  // Keeps this value when no background-image message arrives.
  std::uint32_t flags = 0xDEAD;
  std::optional<std::string> image;
};

// Each test's own temporary folder, as $TMPDIR.
class StripeFolder : public ::testing::Test {
 protected:
  // mkdtemp replaces the six Xs with a unique suffix and creates the folder for this user alone,
  // so tests never see each other's stripe files. The old TMPDIR is saved before it is
  // overwritten, so TearDown can restore it, including its absence.
  void SetUp() override {
    char name[] = "/tmp/zorvik-stripes-XXXXXX";
    ASSERT_NE(mkdtemp(name), nullptr);
    folder = name;
    const char* old = std::getenv("TMPDIR");
    oldTmp = old ? std::optional<std::string>(old) : std::nullopt;
    // StripeFilePath takes its folder from TMPDIR, as TheFileLiesInTmpdirElseTmp shows, so this
    // points the stripe file at the test's own folder.
    setenv("TMPDIR", folder.c_str(), 1);
  }
  void TearDown() override {
    if (oldTmp) {
      setenv("TMPDIR", oldTmp->c_str(), 1);
    } else {
      unsetenv("TMPDIR");
    }
    // Owner access is added back first because FolderNotWritable and the sticky case change the
    // folder's mode. Without write permission, remove_all could not delete the folder's entries.
    fs::permissions(folder, fs::perms::owner_all, fs::perm_options::add);
    fs::remove_all(folder);
  }
  // The one name the stripe file must have in its folder.
  fs::path File() const { return folder / "kelto_lv.klt"; }
  // Lists the folder's entry names, so a test can tell that no temporary or extra file was left
  // beside the stripe file.
  std::vector<std::string> Names() const {
    std::vector<std::string> names;
    for (const auto& e : fs::directory_iterator(folder)) names.push_back(e.path().filename());
    return names;
  }

  fs::path folder;
  std::optional<std::string> oldTmp;
  ui::HeadlessWindowLayer ui;
  // user is declared after ui, so ui is built first and user can refer to it.
  ui::HeadlessUser user{ui};
};

TEST_F(StripeFolder, RowHeightIsTheDistanceOfTheFirstTwoItemPlaces) {
  FakeList list(ui, 23);
  // ListRowHeight takes the distance between the places of items 0 and 1: 23 - 0 = 23 here.
  EXPECT_EQ(ListRowHeight(ui, kWindow, kList), 23);
  // With rowHeight -1 both position queries fail, and the height comes out as 0 rather than as any
  // distance.
  list.rowHeight = -1;
  EXPECT_EQ(ListRowHeight(ui, kWindow, kList), 0) << "a list that reports nothing";
}

// One way of calling StripeListView and what it must produce: flags are the image record's
// expected flags, and upper and lower are the stripe colours expected in the file.
struct StripeCall {
  const char* name;
  bool tile, show, coloursGiven;
  std::uint32_t flags;  // of the background image record
  ui::Colour upper, lower;
};

class StripeCalls : public StripeFolder, public ::testing::WithParamInterface<StripeCall> {};

// The list must first get two position queries, since the row height shapes the image, then the
// transparent text background only when stripes are shown, and the background-image message last
// in every case.
TEST_P(StripeCalls, TheListGetsTheImageFileAndTransparentRows) {
  const StripeCall& c = GetParam();
  FakeList list(ui);
  // The arguments are tiling, showing, the upper colour, whether colours are given, and the lower
  // colour. With coloursGiven false the canvas colours are expected instead of the two passed.
  StripeListView(ui, kWindow, kList, c.tile, c.show, 0x00FF00, c.coloursGiven, 0x0000FF);
  std::vector<unsigned> expected = {ui::kLvmGetItemPosition, ui::kLvmGetItemPosition};
  if (c.show) expected.push_back(ui::kLvmSetTextBkColor);
  expected.push_back(ui::kLvmSetBkImageA);
  EXPECT_EQ(list.messages, expected);
  EXPECT_EQ(list.flags, c.flags);
  // Hiding removes the image: the record carries no path, and no file is created.
  if (!c.show) {
    EXPECT_FALSE(list.image);
    EXPECT_TRUE(Names().empty()) << "nothing written";
    return;
  }
  EXPECT_EQ(list.textBackground, ui::kClrNone);
  ASSERT_TRUE(list.image);
  EXPECT_EQ(*list.image, File().string());
  // FakeList answers with its default 17-pixel rows, so the file must hold exactly StripeBitmap's
  // image for 17.
  EXPECT_EQ(ReadFile(File()), StripeBitmap(17, c.upper, c.lower));
  EXPECT_EQ(Names(), std::vector<std::string>{"kelto_lv.klt"}) << "no file left beside it";
}

// Tiling adds kLvbkifStyleTile to kLvbkifSourceUrl. CanvasColours passes colours that must be
// ignored, and the hidden case expects zero colours because no file is read.
const StripeCall kStripeCalls[] = {
    {"TiledAndShown", true, true, true, ui::kLvbkifSourceUrl | ui::kLvbkifStyleTile, 0x00FF00,
     0x0000FF},
    {"ShownUntiled", false, true, true, ui::kLvbkifSourceUrl, 0x00FF00, 0x0000FF},
    {"CanvasColours", true, true, false, ui::kLvbkifSourceUrl | ui::kLvbkifStyleTile, kCanvasPen,
     kCanvasBackground},
    {"NotShownRemovesTheImage", true, false, true, ui::kLvbkifSourceNone, 0, 0},
};

// The case name becomes the test name, for example Stripes/StripeCalls.TiledAndShown.
INSTANTIATE_TEST_SUITE_P(Stripes, StripeCalls, ::testing::ValuesIn(kStripeCalls),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(StripeFolder, EveryCallReplacesTheFile) {
  FakeList list(ui, 17);
  StripeListView(ui, kWindow, kList, true, true, kFirstStripe, true, kSecondStripe);
  struct stat first {};
  ASSERT_EQ(stat(File().c_str(), &first), 0);
  // Masking with 0777 drops the file-type bits, leaving only read and write for the owner.
  EXPECT_EQ(first.st_mode & 0777, 0600u) << "the user's own";

  list.rowHeight = 20;
  StripeListView(ui, kWindow, kList, true, true, kFirstStripe, true, kSecondStripe);
  struct stat second {};
  ASSERT_EQ(stat(File().c_str(), &second), 0);
  // A different inode shows that the second call put a new file at the name rather than writing
  // into the old one.
  EXPECT_NE(first.st_ino, second.st_ino) << "a new file took the name";
  EXPECT_EQ(ReadFile(File()), StripeBitmap(20, kFirstStripe, kSecondStripe));

  list.rowHeight = 0;  // a list with no row height: an empty image, and no stripes
  StripeListView(ui, kWindow, kList, true, true, kFirstStripe, true, kSecondStripe);
  // StripeBitmap gives an empty string for height 0, so the file is replaced by an empty one,
  // which is still the folder's only entry.
  EXPECT_EQ(ReadFile(File()), "");
  EXPECT_EQ(Names(), std::vector<std::string>{"kelto_lv.klt"});
}

TEST_F(StripeFolder, ALinkPlantedAtTheNameIsReplacedNotFollowed) {
  const fs::path victim = folder / "victim";
  std::ofstream(victim) << "keep me";
  // A symbolic link at the stripe name points at another file; the call must replace the link with
  // a regular file and leave the target's content as it was.
  fs::create_symlink(victim, File());
  const fs::path nowhere = folder / "created-through-a-link";
  FakeList list(ui);

  StripeListView(ui, kWindow, kList, true, true, kFirstStripe, true, kSecondStripe);
  EXPECT_EQ(ReadFile(victim), "keep me");
  // symlink_status looks at the name itself without following it, so this holds only once the link
  // is gone.
  EXPECT_TRUE(fs::is_regular_file(fs::symlink_status(File())));
  EXPECT_EQ(ReadFile(File()), StripeBitmap(17, kFirstStripe, kSecondStripe));

  // A dangling link: nothing is created where it points.
  fs::remove(File());
  fs::create_symlink(nowhere, File());
  StripeListView(ui, kWindow, kList, true, true, kFirstStripe, true, kSecondStripe);
  EXPECT_FALSE(fs::exists(nowhere));
  EXPECT_TRUE(fs::is_regular_file(fs::symlink_status(File())));
}

// Runs the check in a child process as another user ("nobody") when the tests run as root,
// for whom every folder is writable; as that user otherwise.
int AsAnotherUser(const std::function<bool()>& check) {
  // fork gives the check its own process, so the change of user does not last into later tests.
  const pid_t child = fork();
  if (child == 0) {
    // The group is dropped before the user because a process that has given up root can no longer
    // change its group. If either change fails the child exits with 2, which the caller's
    // comparison with 0 reports as a failure.
    if (getuid() == 0 && (setgid(65534) != 0 || setuid(65534) != 0)) _exit(2);
    // _exit leaves at once, without atexit handlers and without flushing stream buffers copied
    // from the parent. The exit code is 0 when the check held and 1 when it did not.
    _exit(check() ? 0 : 1);
  }
  int status = 0;
  // Returns the child's exit code, or -1 when the child did not exit normally, for example when a
  // signal killed it.
  waitpid(child, &status, 0);
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// Where no file can be put at the name, the list gets no image and nothing is left behind.
struct NoPlace {
  const char* name;
  // Changes the test folder or TMPDIR so that no file can be put at the stripe name.
  std::function<void(const fs::path& folder)> prepare;
  bool anotherUser;  // the call runs as a user who does not own the folder or the file
  bool rootOnly;     // only root can give the folder a file of another user
};

// Googletest prints a failing parameter through PrintTo; this prints the case name instead of the
// struct's raw bytes.
void PrintTo(const NoPlace& c, std::ostream* os) { *os << c.name; }

class NoPlaceForTheFile : public StripeFolder, public ::testing::WithParamInterface<NoPlace> {};

TEST_P(NoPlaceForTheFile, TheListGetsNoStripesAndWorksOn) {
  const NoPlace& c = GetParam();
  if (c.rootOnly && getuid() != 0) GTEST_SKIP() << "needs a file of another user";
  c.prepare(folder);
  // The names and the stripe file's content are taken before the call, so the checks afterwards
  // prove that nothing was added, removed or rewritten.
  const std::vector<std::string> before = Names();
  // A missing stripe file, or a folder at its name, counts as empty content.
  const std::string content = fs::is_regular_file(File()) ? ReadFile(File()) : "";
  // The call builds its own FakeList, so it runs the same way in this process or in a forked
  // child. It reports only through its return value, which is true when the list got source-none
  // flags and no image path.
  auto call = [this] {
    FakeList list(ui);
    StripeListView(ui, kWindow, kList, true, true, kFirstStripe, true, kSecondStripe);
    return list.flags == ui::kLvbkifSourceNone && !list.image;
  };
  if (c.anotherUser) {
    EXPECT_EQ(AsAnotherUser(call), 0);
  } else {
    EXPECT_TRUE(call());
  }
  // Owner access is restored before the checks because FolderNotWritable took away the folder's
  // write permission.
  fs::permissions(folder, fs::perms::owner_all, fs::perm_options::add);
  EXPECT_EQ(Names(), before);
  EXPECT_EQ(fs::is_regular_file(File()) ? ReadFile(File()) : "", content);
}

// FolderMissing and FolderIsAFile point TMPDIR where no folder is. AFolderHasTheName puts a folder
// at the file's name. FolderNotWritable leaves only read and search rights. The sticky case leaves
// a file writable by everyone in a sticky folder, and the call runs as a user who owns neither.
const NoPlace kNoPlaces[] = {
    {"FolderMissing", [](const fs::path& f) { setenv("TMPDIR", (f / "gone").c_str(), 1); }, false,
     false},
    {"FolderIsAFile",
     [](const fs::path& f) {
       std::ofstream(f / "plain") << "x";
       setenv("TMPDIR", (f / "plain").c_str(), 1);
     },
     false, false},
    {"AFolderHasTheName", [](const fs::path& f) { fs::create_directory(f / "kelto_lv.klt"); },
     false, false},
    {"FolderNotWritable",
     [](const fs::path& f) {
       using P = fs::perms;
       // Write permission is removed for everyone. When the tests run as root the call runs as
       // another user, since root writes regardless of permission bits.
       fs::permissions(f, P::owner_read | P::owner_exec | P::group_read | P::group_exec |
                              P::others_read | P::others_exec);
     },
     true, false},
    {"AnotherUsersFileInAStickyFolder",
     [](const fs::path& f) {
       std::ofstream(f / "kelto_lv.klt") << "theirs";  // and writable by anyone
       fs::permissions(f / "kelto_lv.klt", fs::perms::owner_read | fs::perms::owner_write |
                                               fs::perms::group_write | fs::perms::others_read |
                                               fs::perms::others_write | fs::perms::group_read);
       // The folder is open to all with the sticky bit set: others may create entries in it but
       // may not remove or rename this file, which they do not own.
       fs::permissions(f, fs::perms::all | fs::perms::sticky_bit);
     },
     true, true},
};

INSTANTIATE_TEST_SUITE_P(Stripes, NoPlaceForTheFile, ::testing::ValuesIn(kNoPlaces),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(StripeFolder, TheFileLiesInTmpdirElseTmp) {
  // A TMPDIR with trailing slashes gives the same path, without doubled separators. An empty or
  // unset TMPDIR falls back to /tmp.
  EXPECT_EQ(StripeFilePath(), File().string());
  setenv("TMPDIR", (folder.string() + "//").c_str(), 1);
  EXPECT_EQ(StripeFilePath(), File().string());
  setenv("TMPDIR", "", 1);
  EXPECT_EQ(StripeFilePath(), "/tmp/kelto_lv.klt");
  unsetenv("TMPDIR");
  EXPECT_EQ(StripeFilePath(), "/tmp/kelto_lv.klt");
}

}  // namespace
}  // namespace zorvik::look
