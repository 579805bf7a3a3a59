// The file shared: two readers running at once, another program's lock, and calls from
// several threads on one library.
#include <gtest/gtest.h>

#include <thread>

#include "LibraryFixtures.h"
#include "library/LocalLibrary.h"
#include "text/Gbk.h"

namespace zorvik::library {
namespace {

using test::OpenOk;
using test::RawDb;
using test::SamplePosition;
using test::TempFolder;

// Two libraries opened on one file act as separate connections, and each write made through one
// must be readable at once through the other, for positions, chapters, look and forgetting.
TEST(LibrarySharing, TwoLibrariesOnOneFileSeeEachOthersWrites) {
  TempFolder dir;
  const std::string file = dir / "library.sqlite";
  auto a = OpenOk(file);
  auto b = OpenOk(file);
  ASSERT_TRUE(a && b);

  ASSERT_TRUE(a->KeepPosition(SamplePosition("1", 100)));
  ASSERT_TRUE(b->PositionOf("1"));
  EXPECT_EQ(b->PositionOf("1")->title, SamplePosition("1", 100).title);
  ASSERT_TRUE(b->KeepPosition(SamplePosition("2", 200)));
  ASSERT_EQ(a->History().size(), 2u);
  EXPECT_EQ(a->History().front().bookId, "2");

  ASSERT_TRUE(b->KeepChapters("1", {{text::Utf8ToGbk("第一章"), "1.shtml"}}));
  EXPECT_EQ(a->ChaptersOf("1").size(), 1u);
  ASSERT_TRUE(a->KeepReadingLook({140, true}));
  EXPECT_EQ(b->ReadingLook().textPercent, 140);
  ASSERT_TRUE(a->Forget("2"));
  EXPECT_FALSE(b->PositionOf("2"));
}

// Two threads write 100 positions each at the same time, each through its own library on the file;
// afterwards the result each call reported must match what the file holds.
TEST(LibrarySharing, TwoLibrariesWritingAtOnceLoseNothingTheyReported) {
  TempFolder dir;
  const std::string file = dir / "library.sqlite";
  auto a = OpenOk(file);
  auto b = OpenOk(file);
  ASSERT_TRUE(a && b);
  constexpr int kWrites = 100;
  // A write may find the other's lock held past the wait and fail: then it must have left
  // nothing; what succeeded must be there.
  std::vector<char> keptA(kWrites), keptB(kWrites);
  const auto writer = [](LocalLibrary& library, const std::string& prefix,
                         std::vector<char>& kept) {
    for (int i = 0; i < kWrites; ++i) {
      kept[i] = library.KeepPosition(SamplePosition(prefix + std::to_string(i), i));
    }
  };
  // std::ref passes the library and the result vector by reference, since std::thread copies its
  // arguments otherwise.
  std::thread ta(writer, std::ref(*a), "a", std::ref(keptA));
  std::thread tb(writer, std::ref(*b), "b", std::ref(keptB));
  ta.join();
  tb.join();
  for (int i = 0; i < kWrites; ++i) {
    // Both directions must hold: a reported success must be stored, and a reported failure must
    // have stored nothing.
    EXPECT_EQ(a->PositionOf("a" + std::to_string(i)).has_value(), keptA[i] != 0) << i;
    EXPECT_EQ(a->PositionOf("b" + std::to_string(i)).has_value(), keptB[i] != 0) << i;
  }
  EXPECT_EQ(RawDb(file).Text("PRAGMA integrity_check"), "ok");
}

// Another connection holds an exclusive transaction with a pending write; every kind of library
// write must fail while it lasts, and once it commits, the library writes again.
TEST(LibrarySharing, AWriteUnderAnotherProgramsLockFailsAndLeavesTheFileWhole) {
  TempFolder dir;
  const std::string file = dir / "library.sqlite";
  auto library = OpenOk(file);
  ASSERT_TRUE(library);
  const Position before = SamplePosition("1", 100);
  ASSERT_TRUE(library->KeepPosition(before));
  ASSERT_TRUE(library->KeepChapters("1", {{"a", "1.shtml"}}));

  RawDb other(file);
  other.Exec("BEGIN EXCLUSIVE; UPDATE look SET night = 1;");
  EXPECT_FALSE(library->KeepPosition(SamplePosition("1", 200)));
  EXPECT_FALSE(library->KeepPosition(SamplePosition("2", 200)));
  EXPECT_FALSE(library->KeepChapters("1", {}));
  EXPECT_FALSE(library->KeepReadingLook({200, true}));
  EXPECT_FALSE(library->Forget("1"));
  // Reading goes on beside the other's write.
  ASSERT_TRUE(library->PositionOf("1"));
  // The rewrite at 200 was refused, so read_at still shows 100.
  EXPECT_EQ(library->PositionOf("1")->readAt, 100);
  EXPECT_EQ(library->ChaptersOf("1").size(), 1u);
  other.Exec("COMMIT");

  // Book 2 was refused during the lock, so it must not appear after the other program commits.
  EXPECT_FALSE(library->PositionOf("2")) << "a failed write leaves nothing";
  ASSERT_TRUE(library->KeepPosition(SamplePosition("2", 300)));
  // An empty chapter list clears book 1's chapters, which the same call did not do while the lock
  // was held.
  ASSERT_TRUE(library->KeepChapters("1", {}));
  EXPECT_EQ(library->History().size(), 2u);
  EXPECT_TRUE(library->ChaptersOf("1").empty());
  EXPECT_EQ(other.Text("PRAGMA integrity_check"), "ok");
}

// Four threads share one library for 50 rounds each, writing and reading back their own book while
// all of them overwrite the one look row; no write may fail and no read may return a wrong value.
TEST(LibrarySharing, CallsFromSeveralThreadsRunOneAtATime) {
  TempFolder dir;
  auto library = OpenOk(dir / "library.sqlite");
  ASSERT_TRUE(library);
  constexpr int kThreads = 4, kRounds = 50;
  std::atomic<int> failedWrites{0}, wrongReads{0};
  std::vector<std::thread> threads;
  for (int t = 0; t < kThreads; ++t) {
    threads.emplace_back([&, t] {
      const std::string book = "book" + std::to_string(t);
      for (int r = 0; r < kRounds; ++r) {
        Position p = SamplePosition(book, r);
        p.chapterIndex = r;
        // The list holds r % 7 chapters, from 0 to 6, each addressed by the round number, so a
        // stale list shows as a wrong size or a wrong last address.
        const std::vector<Chapter> chapters(static_cast<size_t>(r % 7),
                                            {text::Utf8ToGbk("章节"), std::to_string(r)});
        if (!library->KeepPosition(p) || !library->KeepChapters(book, chapters) ||
            !library->KeepReadingLook({100 + t, r % 2 == 0})) {
          ++failedWrites;
        }
        const auto got = library->PositionOf(book);
        if (!got || got->chapterIndex != r || got->title != p.title) ++wrongReads;
        const auto list = library->ChaptersOf(book);
        if (list.size() != chapters.size() ||
            (!list.empty() && list.back().address != std::to_string(r))) {
          ++wrongReads;
        }
        if (library->History().empty()) ++wrongReads;
        const int percent = library->ReadingLook().textPercent;
        // Thread t writes percent 100 + t, so every look read must fall between 100 and 103.
        if (percent < 100 || percent >= 100 + kThreads) ++wrongReads;
      }
    });
  }
  for (std::thread& t : threads) t.join();
  EXPECT_EQ(failedWrites, 0);
  EXPECT_EQ(wrongReads, 0);
  // Each thread rewrote only its own book, so the history holds exactly four rows, each at chapter
  // row 49 from the last round.
  EXPECT_EQ(library->History().size(), static_cast<size_t>(kThreads));
  for (int t = 0; t < kThreads; ++t) {
    EXPECT_EQ(library->PositionOf("book" + std::to_string(t))->chapterIndex, kRounds - 1);
  }
}

}  // namespace
}  // namespace zorvik::library
