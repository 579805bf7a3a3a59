// Mutations of the real images, each given to the loader as input that ends at a no-access
// page: every one is refused (or, where the rules allow it, mapped) within a time bound, and
// a refused image leaves nothing held. The offsets are found by reading the images' own
// headers and what llvm-objdump says of them.

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <memory>
#include <string>

#include "look/MemoryLibrary.h"
#include "support/ImageFiles.h"
#include "support/TestPages.h"

namespace zorvik::look::test {
namespace {

using namespace std::chrono_literals;
using Bytes = std::vector<std::uint8_t>;

// Where the parts of one image sit in its file.
struct Layout {
  // Reads the unmutated image and records the file offsets of its PE headers and of its
  // relocation, import and export tables, so each mutation can write to a known field; the offsets
  // are not recomputed after a mutation.
  explicit Layout(const std::string& name) : facts(FactsOf(name)) {
    const Bytes file = ReadImage(name);
    size = file.size();
    // e_lfanew at 0x3C gives the start of the NT headers; the 20-byte file header follows the
    // 4-byte signature, so the optional header begins 24 bytes in.
    lfanew = Get32(file, 0x3C);
    fileHeader = lfanew + 4;
    optional = lfanew + 24;
    // The data directories follow 96 bytes of PE32 optional header fields, or 112 bytes for PE32+.
    directories = optional + (facts.pe32Plus ? 112 : 96);
    sections = Get16(file, fileHeader + 2);
    // The section table starts where the optional header ends, at the size the file header
    // declares at +16; NumberOfSections is at +2.
    table = optional + Get16(file, fileHeader + 16);
    // Directory 5 holds base relocations, 1 imports and 0 exports; FileOffsetOf maps their RVAs to
    // offsets in the file.
    relocations = *FileOffsetOf(file, facts.directories.at(5).rva);
    imports = *FileOffsetOf(file, facts.directories.at(1).rva);
    exports = *FileOffsetOf(file, facts.directories.at(0).rva);
    firstThunk = *FileOffsetOf(file, facts.imports.at(0).addressTable);
    // AddressOfFunctions, AddressOfNames and AddressOfNameOrdinals sit at +28, +32 and +36 of the
    // export directory, and NumberOfFunctions is at +20.
    exportFunctions = *FileOffsetOf(file, Get32(file, exports + 28));
    exportNames = *FileOffsetOf(file, Get32(file, exports + 32));
    exportOrdinals = *FileOffsetOf(file, Get32(file, exports + 36));
    exportCount = Get32(file, exports + 20);
  }
  // Section headers are 40 bytes and directory entries 8, so Section(2) is table + 80 and
  // Directory(5) is directories + 40.
  std::size_t Section(unsigned i) const { return table + 40u * i; }
  std::size_t Directory(unsigned i) const { return directories + 8u * i; }

  ImageFacts facts;
  std::size_t size, lfanew, fileHeader, optional, directories, sections, table;
  std::size_t relocations, imports, exports, firstThunk;
  std::size_t exportFunctions, exportNames, exportOrdinals;
  std::uint32_t exportCount;
};

// One damage case: its name goes into the test name, apply edits the bytes using offsets from the
// clean layout, and expected is the status the loader must report.
struct Mutation {
  const char* name;
  void (*apply)(Bytes&, const Layout&);
  LoadStatus expected;
};

using S = LoadStatus;
// Each entry breaks one field and names the status the loader must give for it; the whole list
// runs against both library images.
const Mutation kMutations[] = {
    // Headers
    {"Empty", [](Bytes& b, const Layout&) { b.clear(); }, S::kTruncatedDosHeader},
    {"Only63Bytes", [](Bytes& b, const Layout&) { b.resize(63); }, S::kTruncatedDosHeader},
    {"NoMz", [](Bytes& b, const Layout&) { b[1] = 'Y'; }, S::kBadDosMagic},
    {"LfanewAtEnd", [](Bytes& b, const Layout&) { Put32(b, 0x3C, b.size()); },
     S::kTruncatedNtHeaders},
    {"LfanewNegative", [](Bytes& b, const Layout&) { Put32(b, 0x3C, 0xFFFFFFF0); },
     S::kTruncatedNtHeaders},
    {"LfanewHuge", [](Bytes& b, const Layout&) { Put32(b, 0x3C, 0x7FFFFFFF); },
     S::kTruncatedNtHeaders},
    {"CutInNtHeaders", [](Bytes& b, const Layout& l) { b.resize(l.lfanew + 200); },
     S::kTruncatedNtHeaders},
    {"BadSignature", [](Bytes& b, const Layout& l) { b[l.lfanew + 2] = 1; }, S::kBadNtSignature},
    {"NotExecutable",
     [](Bytes& b, const Layout& l) {
       // Clears the bit of value 2 in Characteristics, the executable-image flag, and keeps every
       // other bit.
       Put16(b, l.fileHeader + 18, Get16(b, l.fileHeader + 18) & ~2);
     },
     S::kNotExecutable},
    {"UnknownOptionalMagic", [](Bytes& b, const Layout& l) { Put16(b, l.optional, 0x107); },
     S::kBadOptionalHeader},
    {"OptionalHeaderTooSmall", [](Bytes& b, const Layout& l) { Put16(b, l.fileHeader + 16, 64); },
     S::kBadOptionalHeader},
    {"OptionalHeaderPushesTableOut",
     [](Bytes& b, const Layout& l) { Put16(b, l.fileHeader + 16, 0xFFFF); },
     S::kTruncatedSectionTable},
    {"SectionCountOverflows", [](Bytes& b, const Layout& l) { Put16(b, l.fileHeader + 2, 0xFFFF); },
     S::kTruncatedSectionTable},
    {"CutInSectionTable", [](Bytes& b, const Layout& l) { b.resize(l.Section(l.sections) - 1); },
     S::kTruncatedSectionTable},
    // Sections
    {"SectionAlignmentZero", [](Bytes& b, const Layout& l) { Put32(b, l.optional + 32, 0); },
     S::kBadSectionLayout},
    {"SectionEndsPast4GiB",
     [](Bytes& b, const Layout& l) { Put32(b, l.Section(0) + 12, 0xFFFFF000); },
     S::kBadSectionLayout},
    {"RawDataStartsPastInput",
     [](Bytes& b, const Layout& l) { Put32(b, l.Section(0) + 20, b.size()); },
     S::kSectionDataOutsideInput},
    {"RawDataRunsPastInput",
     [](Bytes& b, const Layout& l) { Put32(b, l.Section(0) + 16, 0x7FFF0000); },
     S::kSectionDataOutsideInput},
    {"CutInLastSection",
     [](Bytes& b, const Layout& l) { b.resize(Get32(b, l.Section(l.sections - 1) + 20) + 1); },
     S::kSectionDataOutsideInput},
    // Relocations
    {"RelocationBlockOfSize0", [](Bytes& b, const Layout& l) { Put32(b, l.relocations + 4, 0); },
     S::kBadRelocations},
    {"RelocationBlockOfSize7", [](Bytes& b, const Layout& l) { Put32(b, l.relocations + 4, 7); },
     S::kBadRelocations},
    {"RelocationBlockOverrunsDirectory",
     [](Bytes& b, const Layout& l) {
       // SizeOfBlock is set 8 bytes past the size of the whole relocation directory, so the first
       // block claims more than the directory holds.
       Put32(b, l.relocations + 4, l.facts.directories[5].size + 8);
     },
     S::kBadRelocations},
    {"RelocationDirectoryOutsideImage",
     [](Bytes& b, const Layout& l) { Put32(b, l.Directory(5), 0xFFFFF000); }, S::kBadRelocations},
    {"RelocationDirectorySizeHuge",
     [](Bytes& b, const Layout& l) { Put32(b, l.Directory(5) + 4, 0xFFFFFFF0); },
     S::kBadRelocations},
    {"RelocationPagePastImage",
     [](Bytes& b, const Layout& l) { Put32(b, l.relocations, 0x7FFF0000); }, S::kBadRelocations},
    // Imports
    {"ImportDirectoryOutsideImage",
     [](Bytes& b, const Layout& l) { Put32(b, l.Directory(1), 0xFFFFFFF0); }, S::kBadImports},
    {"ImportLibraryNameOutsideImage",
     [](Bytes& b, const Layout& l) { Put32(b, l.imports + 12, 0xFFFFFF00); }, S::kBadImports},
    {"FirstThunkOutsideImage",
     [](Bytes& b, const Layout& l) { Put32(b, l.imports + 16, 0xFFFFFF00); }, S::kBadImports},
    {"ThunkNameOutsideImage", [](Bytes& b, const Layout& l) { Put32(b, l.firstThunk, 0x7FFFFF00); },
     S::kBadImports},
    // Exports
    {"ExportDirectoryOutsideImage",
     [](Bytes& b, const Layout& l) { Put32(b, l.Directory(0), 0xFFFFFF00); }, S::kBadExports},
    {"ExportFunctionCountHuge",
     [](Bytes& b, const Layout& l) { Put32(b, l.exports + 20, 0x7FFFFFFF); }, S::kBadExports},
    {"ExportNameCountHuge", [](Bytes& b, const Layout& l) { Put32(b, l.exports + 24, 0x7FFFFFFF); },
     S::kBadExports},
    {"ExportNamesOutsideImage",
     [](Bytes& b, const Layout& l) { Put32(b, l.exports + 32, 0xFFFFFF00); }, S::kBadExports},
    {"ExportNameOutsideImage",
     [](Bytes& b, const Layout& l) { Put32(b, l.exportNames, 0xFFFFFF00); }, S::kBadExports},
    {"ExportNameOrdinalOutOfRange",
     [](Bytes& b, const Layout& l) {
       // Name ordinals index the function table from 0 to NumberOfFunctions - 1, so writing
       // NumberOfFunctions points one past the end.
       Put16(b, l.exportOrdinals, static_cast<std::uint16_t>(l.exportCount));
     },
     S::kBadExports},
    {"ExportFunctionOutsideImage",
     [](Bytes& b, const Layout& l) { Put32(b, l.exportFunctions + 4, 0xFFFFFF00); },
     S::kBadExports},
    // Accepted by the rules: SizeOfImage is raised to cover the sections.
    {"SizeOfImageZero", [](Bytes& b, const Layout& l) { Put32(b, l.optional + 56, 0); }, S::kOk},
    {"SizeOfImageTooSmall", [](Bytes& b, const Layout& l) { Put32(b, l.optional + 56, 0x1000); },
     S::kOk},
};

// The host table the loader binds imports against: two named functions and one ordinal, each at
// its own address.
std::shared_ptr<ImportTable> AnyHost() {
  auto t = std::make_shared<ImportTable>();
  t->Add("zkhost.dll", "host_add", 0x1000)
      .AddOrdinal("zkhost.dll", 7, 0x2000)
      .Add("zkhost.dll", "host_name", 0x3000);
  return t;
}

struct Outcome {
  LoadStatus status = LoadStatus::kOk;
  bool consistent = true;  // the answer, the status and the base agree
  bool held = false;       // a block still reserved once the instance is gone or refused
};

// Loads bytes that end at a guard page, on another thread with a time bound.
Outcome LoadGuarded(const Bytes& bytes) {
  // The page counter is shared, so it outlives the library and can still be read after the library
  // is destroyed.
  auto pages = std::make_shared<CountingPages>();
  RecordingInvoker recorder;  // never runs the mutated code
  GuardedBytes input(bytes);
  Outcome out;
  // The library lives only inside the lambda, so it is destroyed before the final count is read.
  RunWithin(5s, [&] {
    MemoryLibrary library({AnyHost(), recorder.Invoker(), pages});
    const bool loaded = library.LoadFromBytes(input.span());
    out.status = library.LastStatus();
    out.consistent =
        loaded == (out.status == LoadStatus::kOk) && loaded == (library.BaseAddress() != 0);
    // Pages are counted here only on refusal, because a loaded image holds its pages until the
    // library is destroyed.
    if (!loaded) out.held = pages->live != 0;
  });
  // After destruction nothing may stay reserved in either case, so a load that succeeded but left
  // pages behind on unload also counts as held.
  out.held = out.held || pages->live != 0;
  return out;
}

using Case = std::tuple<std::string, Mutation>;

class MutatedImage : public ::testing::TestWithParam<Case> {};

TEST_P(MutatedImage, RefusedCleanlyWithinTheTimeBound) {
  // Statuses are compared through ToString, so a failure prints their names.
  const auto& [image, mutation] = GetParam();
  const Layout layout(image);
  Bytes bytes = ReadImage(image);
  mutation.apply(bytes, layout);
  const Outcome out = LoadGuarded(bytes);
  EXPECT_EQ(ToString(out.status), ToString(mutation.expected));
  EXPECT_TRUE(out.consistent);
  EXPECT_FALSE(out.held);
}

INSTANTIATE_TEST_SUITE_P(Images, MutatedImage,
                         ::testing::Combine(::testing::Values("library32_1.dll", "library64_1.dll"),
                                            ::testing::ValuesIn(kMutations)),
                         [](const auto& info) {
                           // Test names join the first nine characters of the image name with the
                           // mutation name: library64_1.dll and NoMz give library64_NoMz.
                           return std::get<0>(info.param).substr(0, 9) + "_" +
                                  std::get<1>(info.param).name;
                         });

// The clean images, the two libraries and the two programs, must load through the same guarded
// path and leave nothing held.
TEST(MutatedImage, TheUnmutatedImagesLoadFromGuardedInput) {
  for (const char* image :
       {"library32_1.dll", "library64_1.dll", "program32.exe", "program64.exe"}) {
    const Outcome out = LoadGuarded(ReadImage(image));
    EXPECT_EQ(out.status, LoadStatus::kOk) << image;
    EXPECT_FALSE(out.held) << image;
  }
}

// Every prefix of an image: refused until all section data are there, then mapped.
TEST(MutatedImage, EveryTruncationIsRefusedUntilTheDataAreComplete) {
  for (const char* image : {"library32_1.dll", "library64_1.dll"}) {
    const Bytes whole = ReadImage(image);
    const Layout layout(image);
    std::size_t dataEnd = 0;
    // dataEnd is the furthest end of raw data over sections with a nonzero VirtualAddress (+12)
    // and SizeOfRawData (+16): PointerToRawData (+20) plus SizeOfRawData.
    for (std::size_t i = 0; i < layout.sections; ++i) {
      const std::size_t s = layout.Section(i);
      if (Get32(whole, s + 12) != 0 && Get32(whole, s + 16) != 0) {
        dataEnd = std::max<std::size_t>(dataEnd, Get32(whole, s + 20) + Get32(whole, s + 16));
      }
    }
    ASSERT_LE(dataEnd, whole.size());
    // Each cut must load exactly when it keeps every byte up to dataEnd, and any refused cut must
    // hold no pages.
    for (std::size_t length = 0; length <= whole.size(); length += 7) {
      const Outcome out = LoadGuarded(Bytes(whole.begin(), whole.begin() + length));
      EXPECT_EQ(out.status == LoadStatus::kOk, length >= dataEnd)
          << image << " cut at " << length << ": " << ToString(out.status);
      EXPECT_FALSE(out.held) << image << " cut at " << length;
    }
    // Stepping by 7 can pass over the full length, so the whole image is loaded once more on its
    // own.
    EXPECT_EQ(LoadGuarded(whole).status, LoadStatus::kOk);
  }
}

// Random bytes written over the headers and the three directories' tables: whatever the
// loader answers, it answers without faulting, and a refusal holds nothing.
TEST(MutatedImage, RandomDamageNeverFaultsOrLeaks) {
  // A xorshift generator with a fixed seed, so each run damages the same bytes and a failing round
  // can be repeated.
  std::uint64_t state = 0x9E3779B97F4A7C15ull;
  auto next = [&state] {
    state ^= state << 13;
    state ^= state >> 7;
    state ^= state << 17;
    return state;
  };
  for (const char* image : {"library32_1.dll", "library64_1.dll"}) {
    const Layout layout(image);
    const Bytes whole = ReadImage(image);
    const std::size_t regions[] = {0,
                                   layout.lfanew,
                                   layout.table,
                                   layout.relocations,
                                   layout.imports,
                                   layout.exports,
                                   layout.firstThunk};
    // Each of 400 rounds per image writes 1 to 4 random bytes, each within 96 bytes of the start
    // of a randomly chosen region; positions past the end of the file are skipped.
    for (int round = 0; round < 400; ++round) {
      Bytes bytes = whole;
      for (int n = 1 + next() % 4; n > 0; --n) {
        const std::size_t at = regions[next() % std::size(regions)] + next() % 96;
        if (at < bytes.size()) bytes[at] = static_cast<std::uint8_t>(next());
      }
      // The status is not checked, since random damage can leave an image that still loads; only
      // consistency and held pages are checked.
      const Outcome out = LoadGuarded(bytes);
      EXPECT_TRUE(out.consistent) << image << " round " << round;
      EXPECT_FALSE(out.held) << image << " round " << round;
    }
  }
}

}  // namespace
}  // namespace zorvik::look::test
