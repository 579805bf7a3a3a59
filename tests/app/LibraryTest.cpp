// The local library as the program opens it: a file that cannot be used is said once, in a box
// that blocks nothing, the file stays as it was, and the reader's memory runs on empty; a good
// file gives back what the book window keeps.
#include "app/Library.h"

#include <gtest/gtest.h>
#include <stdlib.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "text/Gbk.h"
#include "ui/headless/HeadlessWindowLayer.h"

namespace zorvik::app {
namespace {

namespace fs = std::filesystem;

// Each test gets a fresh directory of its own as XDG_DATA_HOME, so Library reads and writes
// zorvik/library.sqlite there and nowhere else.
class LibraryTest : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string pattern = (fs::temp_directory_path() / "zorvik-app-XXXXXX").string();
    // mkdtemp rewrites the XXXXXX in place, so it needs the string's own writable buffer.
    data_ = ::mkdtemp(pattern.data());
    ::setenv("XDG_DATA_HOME", data_.c_str(), 1);
    // The zorvik directory is made first, so a test can place a file before Library opens it.
    fs::create_directories(data_ / "zorvik");
  }
  // Removes the whole directory, library file included, so no test sees another's file.
  void TearDown() override { fs::remove_all(data_); }
  fs::path File() const { return data_ / "zorvik" / "library.sqlite"; }
  static std::string Read(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
  }

  fs::path data_;
  ui::HeadlessWindowLayer ui_;
};

TEST_F(LibraryTest, AFileThatCannotBeUsedIsSaidOnceAndKeptAsItWas) {
  const std::string garbage = "this is no library\n";
  // The garbage is written before Open, so Open meets a file that is not a library.
  std::ofstream(File(), std::ios::binary) << garbage;
  Library library;
  library.Open(ui_);
  // The warning comes from a worker, so the boxes are read only after every worker has ended.
  ui_.WaitForWorkers();
  const auto boxes = ui_.MessageBoxes();
  ASSERT_EQ(boxes.size(), 1u);
  EXPECT_EQ(boxes[0].text, library::StatusMessage(library::LocalLibrary::Status::kNotALibrary));
  EXPECT_EQ(boxes[0].style, ui::kMbWarning);
  EXPECT_FALSE(boxes[0].fromWindowThread) << "it blocks no window";
  EXPECT_EQ(Read(File()), garbage);
  // Compares the directory's first entry with the library file itself.
  EXPECT_EQ(fs::directory_iterator(data_ / "zorvik")->path(), File()) << "nothing beside it";

  // The reader runs on without remembering.
  const reader::ReadingMemory memory = library.ReadingMemory();
  EXPECT_EQ(memory.positionOf("1"), std::nullopt);
  memory.keepPosition({"t", "", "a", "1"}, {"1.shtml", "c", 0, 10});
  EXPECT_EQ(memory.chaptersOf("1"), std::nullopt);
  EXPECT_EQ(memory.look(), reader::ReadingLook{});
  // Even after keepPosition, the file still holds its bytes unchanged.
  EXPECT_EQ(Read(File()), garbage);
}

TEST_F(LibraryTest, WhatTheBookWindowKeepsComesBackInANewRun) {
  const core::Book book{text::Utf8ToGbk("旧符诀"), "", text::Utf8ToGbk("鬓已老人"), "1001"};
  const reader::ReadingPosition place{"10010004.shtml", text::Utf8ToGbk("第四章 榻上"), 3, 4321};
  const reader::KeptChapters chapters{"http://127.0.0.1:1/Html/Book/1/1001/",
                                      {{text::Utf8ToGbk("第一章"), "10010001.shtml"}}};
  {
    Library library;
    library.Open(ui_);
    const reader::ReadingMemory memory = library.ReadingMemory();
    memory.keepPosition(book, place);
    memory.keepChapters(book.id, chapters);
    memory.keepLook({150, true});
    ui_.WaitForWorkers();
    EXPECT_TRUE(ui_.MessageBoxes().empty());
    library.Close();
  }
  Library again;
  again.Open(ui_);
  const reader::ReadingMemory memory = again.ReadingMemory();
  EXPECT_EQ(memory.positionOf(book.id), place);
  const std::optional<reader::KeptChapters> kept = memory.chaptersOf(book.id);
  ASSERT_TRUE(kept);
  EXPECT_EQ(kept->listAddress, chapters.listAddress);
  EXPECT_EQ(kept->rows, chapters.rows);
  EXPECT_EQ(memory.look(), (reader::ReadingLook{150, true}));
  // Workers from the second Open are waited for before the file's mode is read.
  ui_.WaitForWorkers();
  // Only the owner may read or write the file: any group or other bit fails the test.
  EXPECT_EQ(fs::status(File()).permissions() & fs::perms::all,
            fs::perms::owner_read | fs::perms::owner_write);
}

}  // namespace
}  // namespace zorvik::app
