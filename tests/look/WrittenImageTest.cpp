// The loader on images written byte by byte, for what compilers do not emit: address tables
// that differ from their lookup tables, forwarded and ordinal-only exports, stripped
// relocations, descriptor arrays without an end, odd relocation entries, and the rules of
// the headers and of the reservation.

#include <gtest/gtest.h>

#include <chrono>
#include <cstring>
#include <functional>
#include <memory>
#include <string>

#include "look/MemoryLibrary.h"
#include "look/PeFormat.h"
#include "support/PeWriter.h"
#include "support/TestPages.h"

namespace zorvik::look::test {
namespace {

using Bytes = std::vector<std::uint8_t>;
using pe::k4GiB;

// A loader whose pages and entry calls are watched, with a resolver of the test's choosing.
struct Harness {
  // Loads Portable Executable images built byte by byte with PeWriter through MemoryLibrary, in
  // both the PE32 and PE32+ forms, and checks which images are mapped and which are refused, with
  // what status. Harness connects the loader to an ImportTable that resolves imports, a
  // RecordingInvoker that logs entry calls, and CountingPages that counts reservations and pages
  // still held; Rebuild must run again whenever a hook is swapped. Each suite builds an image,
  // loads it, then checks LastStatus, the addresses and memory read at the base. Refusals are
  // expected to leave no pages held and, where checked, no entry call, and time limits guard walks
  // whose cost could grow beyond the input.
  Harness() { Rebuild(); }
  void Rebuild() {
    // Makes a new loader from the current table, invoker and pages, and the old loader is
    // destroyed when the new one takes its place. A test that swaps table, as the null-resolver
    // case does, must call this for the change to reach the loader.
    library =
        std::make_unique<MemoryLibrary>(MemoryLibrary::Hooks{table, recorder.Invoker(), pages});
  }
  // Shared with the loader, so entries a test adds after construction are seen when imports are
  // resolved.
  std::shared_ptr<ImportTable> table = std::make_shared<ImportTable>();
  std::shared_ptr<CountingPages> pages = std::make_shared<CountingPages>();
  RecordingInvoker recorder;
  std::unique_ptr<MemoryLibrary> library;
};

// The prefix of every parameterized test name: PE32 or PE32plus.
std::string Kind(bool pe32Plus) { return pe32Plus ? "PE32plus" : "PE32"; }

// --- Headers: the checks before anything is reserved ----------------------------------

struct HeaderCase {
  const char* name;
  std::function<Bytes(PeWriter&)> build;
  LoadStatus expected;
};

// The writer's image unchanged, used by the Plain case.
Bytes Built(PeWriter& w) { return w.Build(); }

// Poke16 and Poke32 overwrite 2 or 4 bytes at a file offset in the built bytes, in host byte
// order, to break headers that the writer itself writes correctly.
void Poke16(Bytes& b, std::size_t at, std::uint16_t v) { std::memcpy(b.data() + at, &v, 2); }
void Poke32(Bytes& b, std::size_t at, std::uint32_t v) { std::memcpy(b.data() + at, &v, 4); }

// Offsets in the file PeWriter builds. The PE signature sits at 0x40, the file header follows 4
// bytes later at 0x44, and the optional header follows the 20-byte file header at 0x58. So
// kFileHeader + 2 is NumberOfSections, kFileHeader + 16 is SizeOfOptionalHeader, and kOptional +
// 56 is SizeOfImage in both forms.
constexpr std::size_t kFileHeader = 0x44, kOptional = 0x58;

const HeaderCase kHeaderCases[] = {
    {"Plain", Built, LoadStatus::kOk},
    {"Only63Bytes",
     [](PeWriter& w) {
       // A DOS header takes 64 bytes, so 63 bytes are refused before anything else is read.
       Bytes b = w.Build();
       b.resize(63);
       return b;
     },
     LoadStatus::kTruncatedDosHeader},
    {"Only64Bytes",
     [](PeWriter& w) {
       // 64 bytes hold the whole DOS header but nothing of the headers it points to.
       Bytes b = w.Build();
       b.resize(64);
       return b;
     },
     LoadStatus::kTruncatedNtHeaders},
    {"NoMz",
     [](PeWriter& w) {
       Bytes b = w.Build();
       b[0] = 'Z';
       return b;
     },
     LoadStatus::kBadDosMagic},
    {"DllFlagWithoutExecutableImage",
     [](PeWriter& w) {
       // Only the DLL flag is set, without IMAGE_FILE_EXECUTABLE_IMAGE.
       w.characteristics = pe::IMAGE_FILE_DLL;
       return w.Build();
     },
     LoadStatus::kNotExecutable},
    {"NoSectionsAndNoSize",
     [](PeWriter& w) {
       Bytes b = w.Build();
       // Zero sections and a SizeOfImage of 0 leave nothing to map.
       Poke16(b, kFileHeader + 2, 0);
       Poke32(b, kOptional + 56, 0);
       return b;
     },
     LoadStatus::kEmptyImage},
    {"HeadersLargerThanTheImage",
     [](PeWriter& w) {
       Bytes b = w.Build();
       Poke16(b, kFileHeader + 2, 0);
       // A SizeOfImage of 0x100 is smaller than the headers themselves.
       Poke32(b, kOptional + 56, 0x100);
       return b;
     },
     LoadStatus::kHeadersOutsideImage},
    {"NoSectionsButASize",
     [](PeWriter& w) {
       Bytes b = w.Build();
       // Zero sections with the writer's own SizeOfImage are accepted, so a section table is not
       // required.
       Poke16(b, kFileHeader + 2, 0);
       return b;
     },
     LoadStatus::kOk},
    {"DirectoriesBeyondNumberOfRvaAndSizesAreIgnored",
     [](PeWriter& w) {
       w.SetDirectory(pe::IMAGE_DIRECTORY_ENTRY_IMPORT, 0xFFFFFF00, 40);  // would be refused
       Bytes b = w.Build();
       // NumberOfRvaAndSizes sits at kOptional + 92 in PE32 and at kOptional + 108 in PE32+.
       // Setting it to 1 means only directory 0, exports, is read, so the import directory at
       // 0xFFFFFF00 is never looked at.
       const std::size_t count = kOptional + (w.pe32Plus ? 108 : 92);
       Poke32(b, count, 1);  // only the export directory counts
       return b;
     },
     LoadStatus::kOk},
    {"OptionalHeaderSmallerThanItsDirectories",
     [](PeWriter& w) {
       Bytes b = w.Build();
       // A full optional header is 96 bytes plus 16 directories of 8 (224) in PE32, and 112 plus
       // 16 of 8 (240) in PE32+. Declaring room for one directory less is refused.
       Poke16(b, kFileHeader + 16, w.pe32Plus ? 112 + 8 * 15 : 96 + 8 * 15);
       return b;
     },
     LoadStatus::kBadOptionalHeader},
};

class WrittenHeaders : public ::testing::TestWithParam<std::tuple<bool, HeaderCase>> {};

TEST_P(WrittenHeaders, CheckedBeforeAnythingIsReserved) {
  const auto& [pe32Plus, c] = GetParam();
  PeWriter w(pe32Plus);
  // Gives the section 12 bytes of data, so the Plain image has something to map.
  w.PutU32s({1, 2, 3});
  Harness h;
  // The load must succeed exactly for kOk. Statuses are compared through ToString, so a mismatch
  // prints readable names.
  EXPECT_EQ(h.library->LoadFromBytes(c.build(w)), c.expected == LoadStatus::kOk);
  EXPECT_EQ(ToString(h.library->LastStatus()), ToString(c.expected));
  if (c.expected != LoadStatus::kOk) {
    EXPECT_EQ(h.library->BaseAddress(), 0u);
    // The headers-outside-image case is held only to a zero base, not to zero reservations.
    if (c.expected != LoadStatus::kHeadersOutsideImage) {
      EXPECT_EQ(h.pages->reservations, 0);
    }
  }
  // Destroying the loader must release whatever it reserved, whether the load succeeded or not.
  h.library.reset();
  EXPECT_EQ(h.pages->live, 0);
}

INSTANTIATE_TEST_SUITE_P(Cases, WrittenHeaders,
                         ::testing::Combine(::testing::Bool(), ::testing::ValuesIn(kHeaderCases)),
                         [](const auto& info) {
                           return Kind(std::get<0>(info.param)) + "_" +
                                  std::get<1>(info.param).name;
                         });

// --- Imports -------------------------------------------------------------------------------

class WrittenImports : public ::testing::TestWithParam<bool> {
 protected:
  // The ordinal flag is the top bit of a thunk: bit 63 in PE32+ and bit 31 in PE32.
  std::uint64_t Flag() const {
    return GetParam() ? pe::IMAGE_ORDINAL_FLAG64 : pe::IMAGE_ORDINAL_FLAG32;
  }
  // Reads the i-th thunk of the table at rva in the loaded image, 8 bytes each in PE32+ and 4
  // bytes in PE32.
  std::uint64_t Slot(std::uintptr_t base, std::uint32_t rva, int i) const {
    return GetParam() ? At<std::uint64_t>(base + rva + 8 * i)
                      : At<std::uint32_t>(base + rva + 4 * i);
  }
};

TEST_P(WrittenImports, NamesAreReadFromTheAddressTableNotTheLookupTable) {
  for (bool withLookup : {true, false}) {
    PeWriter w(GetParam());
    const std::uint32_t wrong = w.PutHintName(0, "wrong_a"), right = w.PutHintName(9, "right_a");
    // The lookup table names wrong_a and ordinal 3, while the address table names right_a and
    // ordinal 5. The loader must bind from the address table with or without a lookup table, so
    // the decoy values 0x2222 and 0x3333 never appear.
    const std::uint32_t lookup = w.PutThunks({wrong, Flag() | 3});
    const std::uint32_t iat = w.PutThunks({right, Flag() | 5});
    const std::uint32_t name = w.PutString("ZkHost.dll");
    // An import descriptor is five 32-bit fields: lookup table, time stamp, forwarder chain, name
    // and address table. The five zeros after it form the descriptor that ends the array, 40 bytes
    // in all.
    const std::uint32_t dir = w.PutU32s({withLookup ? lookup : 0, 0, 0, name, iat, 0, 0, 0, 0, 0});
    w.SetDirectory(pe::IMAGE_DIRECTORY_ENTRY_IMPORT, dir, 40);
    Harness h;
    h.table->Add("zkhost.dll", "right_a", 0x1111)
        .AddOrdinal("zkhost.dll", 5, 0x5555)
        .Add("zkhost.dll", "wrong_a", 0x2222)
        .AddOrdinal("zkhost.dll", 3, 0x3333);
    ASSERT_TRUE(h.library->LoadFromBytes(w.Build())) << ToString(h.library->LastStatus());
    const std::uintptr_t base = h.library->BaseAddress();
    EXPECT_EQ(Slot(base, iat, 0), 0x1111u);
    EXPECT_EQ(Slot(base, iat, 1), 0x5555u);
    // The address table's terminating thunk stays zero.
    EXPECT_EQ(Slot(base, iat, 2), 0u);
    EXPECT_EQ(Slot(base, lookup, 0), wrong);  // the lookup table is left alone
    // The library is requested once, by its name as written in the image, although the table lists
    // it in lower case.
    EXPECT_EQ(h.table->requests(), std::vector<std::string>{"ZkHost.dll"});
  }
}

TEST_P(WrittenImports, ADescriptorArrayWithoutEndIsRefused) {
  for (bool terminated : {true, false}) {
    PeWriter w(GetParam());
    const std::uint32_t name = w.PutString("zkhost.dll");
    const std::uint32_t empty = w.PutThunks({});
    // Descriptors up to the very end of the image, so no zero memory follows them.
    const std::uint32_t used = w.PutZeros(0) - PeWriter::kSectionRva;
    // For example, if used is 0x30, then (0x1000 - 0x30) / 20 gives 202 descriptors, and 8 bytes
    // of padding make them end exactly at the page's end.
    const std::uint32_t count = (0x1000 - used) / 20 & ~1u;  // even: the array starts 8-aligned
    w.PutZeros(0x1000 - used - 20 * count);
    std::vector<std::uint32_t> descriptors;
    for (std::uint32_t i = 0; i < count; ++i) {
      // In the terminated run the last descriptor is all zeros. Otherwise every descriptor names a
      // library, so the array meets the end of the image with no end marker.
      const bool last = terminated && i + 1 == count;
      descriptors.insert(descriptors.end(), {0, 0, 0, last ? 0 : name, last ? 0 : empty});
    }
    const std::uint32_t dir = w.Put(std::span(
        reinterpret_cast<const std::uint8_t*>(descriptors.data()), descriptors.size() * 4));
    w.SetDirectory(pe::IMAGE_DIRECTORY_ENTRY_IMPORT, dir, 20 * count);
    // The layout must fill exactly 0x1000 bytes after kSectionRva, ending at SizeOfImage.
    ASSERT_EQ(w.SizeOfImage(), 0x2000u);
    Harness h;
    h.table->AddLibrary("zkhost.dll");
    // Without an end the load is refused with kBadImports rather than reading past the image.
    EXPECT_EQ(h.library->LoadFromBytes(w.Build()), terminated);
    EXPECT_EQ(h.library->LastStatus(), terminated ? LoadStatus::kOk : LoadStatus::kBadImports);
    h.library.reset();
    EXPECT_EQ(h.pages->live, 0);
  }
}

struct ImportCase {
  const char* name;
  // When set, the loader runs with no import table at all.
  bool nullResolver;
  std::function<void(ImportTable&)> fill;
  LoadStatus expected;
};

const ImportCase kImportCases[] = {
    {"Bound", false,
     [](ImportTable& t) { t.Add("zkhost.dll", "f", 0x4000).AddOrdinal("zkhost.dll", 2, 0x5000); },
     LoadStatus::kOk},
    {"NoResolver", true, [](ImportTable&) {}, LoadStatus::kLibraryMissing},
    {"UnknownLibrary", false, [](ImportTable& t) { t.Add("other.dll", "f", 0x4000); },
     LoadStatus::kLibraryMissing},
    {"FunctionMissing", false, [](ImportTable& t) { t.AddOrdinal("zkhost.dll", 2, 0x5000); },
     LoadStatus::kFunctionMissing},
    {"OrdinalMissing", false, [](ImportTable& t) { t.Add("zkhost.dll", "f", 0x4000); },
     LoadStatus::kFunctionMissing},
    {"ResolvedToZero", false,
     [](ImportTable& t) { t.Add("zkhost.dll", "f", 0).AddOrdinal("zkhost.dll", 2, 1); },
     LoadStatus::kFunctionMissing},
};

class WrittenImportCases : public ::testing::TestWithParam<std::tuple<bool, ImportCase>> {};

TEST_P(WrittenImportCases, BindOrRefuseHoldingNothing) {
  const auto& [pe32Plus, c] = GetParam();
  PeWriter w(pe32Plus);
  const std::uint64_t flag = pe32Plus ? pe::IMAGE_ORDINAL_FLAG64 : pe::IMAGE_ORDINAL_FLAG32;
  // The one descriptor imports f by name and ordinal 2 from zkhost.dll, and the image has an entry
  // point, which must be called only on success.
  const std::uint32_t iat = w.PutThunks({w.PutHintName(0, "f"), flag | 2});
  const std::uint32_t dir = w.PutU32s({0, 0, 0, w.PutString("zkhost.dll"), iat, 0, 0, 0, 0, 0});
  w.SetDirectory(pe::IMAGE_DIRECTORY_ENTRY_IMPORT, dir, 40);
  w.entryPoint = w.PutU32s({0xC3});
  Harness h;
  c.fill(*h.table);
  if (c.nullResolver) {
    // fill ran on the old table, so clearing the pointer and rebuilding hands the new loader a
    // null resolver.
    h.table = nullptr;
    h.Rebuild();
  }
  EXPECT_EQ(h.library->LoadFromBytes(w.Build()), c.expected == LoadStatus::kOk);
  EXPECT_EQ(ToString(h.library->LastStatus()), ToString(c.expected));
  // The entry point runs only once the imports are bound.
  EXPECT_EQ(h.recorder.calls.size(), c.expected == LoadStatus::kOk ? 1u : 0u);
  if (c.expected != LoadStatus::kOk) {
    // A refusal after reservation has begun must hand every page back.
    EXPECT_EQ(h.pages->live, 0);
  }
}

INSTANTIATE_TEST_SUITE_P(Cases, WrittenImportCases,
                         ::testing::Combine(::testing::Bool(), ::testing::ValuesIn(kImportCases)),
                         [](const auto& info) {
                           return Kind(std::get<0>(info.param)) + "_" +
                                  std::get<1>(info.param).name;
                         });

INSTANTIATE_TEST_SUITE_P(Kinds, WrittenImports, ::testing::Bool(),
                         [](const auto& info) { return Kind(info.param); });

// --- Exports ------------------------------------------------------------------------------

class WrittenExports : public ::testing::TestWithParam<bool> {};

TEST_P(WrittenExports, NameOrdinalsForwardersAndOrdinalOnlySlots) {
  PeWriter w(GetParam());
  // The functions array holds f0 at index 0, nothing at 1, f2 at 2, forwarders at 3 to 5, f6 at 6
  // with no name, and a forwarder with a bad ordinal at 7. The names are sorted, and each name's
  // ordinal indexes functions directly, with Base 1 not taken off: Alpha → 2 → f2, Beta → 0 → f0,
  // Fwd → 3, FwdBadOrd → 7, FwdNowhere → 5, FwdOrd → 4.
  const std::uint32_t f0 = w.PutU32s({0xC3}), f2 = w.PutU32s({0xC3}), f6 = w.PutU32s({0xC3});
  // The directory, its arrays and the forwarder texts, all inside the directory's range.
  const std::uint32_t dir = w.PutZeros(40);
  const std::uint32_t fwd = w.PutString("zkhost.host_add");
  const std::uint32_t fwdOrd = w.PutString("zkhost.#7");
  const std::uint32_t fwdNowhere = w.PutString("nowhere.fn");
  const std::uint32_t fwdBadOrd = w.PutString("zkhost.#70000");
  const std::uint32_t functions = w.PutU32s({f0, 0, f2, fwd, fwdOrd, fwdNowhere, f6, fwdBadOrd});
  const std::uint32_t names =
      w.PutU32s({w.PutString("Alpha"), w.PutString("Beta"), w.PutString("Fwd"),
                 w.PutString("FwdBadOrd"), w.PutString("FwdNowhere"), w.PutString("FwdOrd")});
  const std::uint32_t ordinals = w.PutU16s({2, 0, 3, 7, 5, 4});
  // end closes the directory's range. A function RVA inside dir to end is read as a forwarder
  // text, not as code.
  const std::uint32_t end = w.PutZeros(0);
  w.Patch32(dir + 16, 1);  // Base
  w.Patch32(dir + 20, 8);  // NumberOfFunctions
  w.Patch32(dir + 24, 6);  // NumberOfNames
  w.Patch32(dir + 28, functions);
  w.Patch32(dir + 32, names);
  w.Patch32(dir + 36, ordinals);
  w.SetDirectory(pe::IMAGE_DIRECTORY_ENTRY_EXPORT, dir, end - dir);

  Harness h;
  // host_add and ordinal 7 are the targets of Fwd and FwdOrd; a "#" after the dot names a target
  // by ordinal.
  h.table->Add("zkhost.dll", "host_add", 0x7100).AddOrdinal("zkhost.dll", 7, 0x7700);
  ASSERT_TRUE(h.library->LoadFromBytes(w.Build())) << ToString(h.library->LastStatus());
  const std::uintptr_t base = h.library->BaseAddress();

  const struct {
    const char* name;
    std::uintptr_t expected;
  } rows[] = {
      {"Alpha", base + f2}, {"Beta", base + f0}, {"alpha", 0},     {"BETA", 0},
      {"Alph", 0},          {"Alphaa", 0},       {"", 0},          {"Fwd", 0x7100},
      {"FwdOrd", 0x7700},   {"FwdNowhere", 0},   {"FwdBadOrd", 0}, {"Gamma", 0},
  };
  for (const auto& r : rows) EXPECT_EQ(h.library->FindExport(r.name), r.expected) << r.name;
  // The ordinal-only function has no name to be found by.
  for (const char* n : {"f6", "#7", "7"}) EXPECT_EQ(h.library->FindExport(n), 0u) << n;
  // The name is compared over its full length, so a NUL after "Alpha" keeps it from matching.
  EXPECT_EQ(h.library->FindExport(std::string("Alpha\0x", 7)), 0u);
}

TEST_P(WrittenExports, AForwarderBeyond32BitsIsNotFoundFromA32BitImage) {
  PeWriter w(GetParam());
  const std::uint32_t dir = w.PutZeros(40);
  const std::uint32_t fwd = w.PutString("zkhost.far");
  const std::uint32_t functions = w.PutU32s({fwd});
  const std::uint32_t names = w.PutU32s({w.PutString("Far")});
  const std::uint32_t ordinals = w.PutU16s({0});
  const std::uint32_t end = w.PutZeros(0);
  w.Patch32(dir + 20, 1);
  w.Patch32(dir + 24, 1);
  w.Patch32(dir + 28, functions);
  w.Patch32(dir + 32, names);
  w.Patch32(dir + 36, ordinals);
  w.SetDirectory(pe::IMAGE_DIRECTORY_ENTRY_EXPORT, dir, end - dir);
  Harness h;
  h.table->Add("zkhost.dll", "far", 0x1'2345'6000);
  ASSERT_TRUE(h.library->LoadFromBytes(w.Build()));
  // The forwarder resolves to 0x1'2345'6000, above 4 GiB: a PE32 image answers 0 for it, and a
  // PE32+ image answers the full address.
  EXPECT_EQ(h.library->FindExport("Far"), GetParam() ? 0x1'2345'6000u : 0u);
}

// Many names or forwarders sharing one long text: checked in linear time, refused when the
// text has no end.
TEST_P(WrittenExports, LongTextsSharedByManySlotsAreCheckedQuickly) {
  // 0x40000 slots each refer to the same text of about 1 MiB, so reading the text again for every
  // slot would mean about 256 GiB of reads.
  constexpr std::uint32_t kSlots = 0x40000;
  for (bool forwarders : {false, true}) {
    for (bool terminated : {true, false}) {
      PeWriter w(GetParam());
      const std::uint32_t dir = w.PutZeros(40);
      const std::uint32_t functions = w.PutZeros(4 * kSlots);
      const std::uint32_t names = w.PutZeros(4 * kSlots);
      const std::uint32_t ordinals = w.PutZeros(2 * kSlots);
      // The text runs to the very end of the image: its last byte decides whether it ends.
      const std::uint32_t used = w.PutZeros(0) - PeWriter::kSectionRva;
      // used plus 1 MiB is rounded up to a whole page and used is taken off, so the text ends
      // exactly at the image's end. For example, with used 0x280028, 0x381027 rounds down to
      // 0x381000, giving a length of 0x100FD8.
      const std::uint32_t length = (used + 0x100000 + 0xFFF) / 0x1000 * 0x1000 - used;
      Bytes run(length, 'A');
      if (terminated) run.back() = 0;
      const std::uint32_t text = w.Put(run);
      ASSERT_EQ(text + length, w.SizeOfImage());
      for (std::uint32_t i = 0; i < kSlots; ++i) {
        // In the forwarder run every function points into the text and every name at the
        // directory's Name field, which is never set and so reads as empty. Otherwise every name
        // is the text and every function points at the directory.
        w.Patch32(functions + 4 * i, forwarders ? text : dir);
        w.Patch32(names + 4 * i, forwarders ? dir + 12 : text);
      }
      w.Patch32(dir + 20, kSlots);
      w.Patch32(dir + 24, kSlots);
      w.Patch32(dir + 28, functions);
      w.Patch32(dir + 32, names);
      w.Patch32(dir + 36, ordinals);
      // The directory's range runs to the end of the image, which puts the text inside it and so
      // makes the functions that point at it forwarders.
      w.SetDirectory(pe::IMAGE_DIRECTORY_ENTRY_EXPORT, dir, w.SizeOfImage() - dir);
      const Bytes image = w.Build();
      Harness h;
      RunWithin(std::chrono::seconds(5), [&] {
        EXPECT_EQ(h.library->LoadFromBytes(image), terminated);
        EXPECT_EQ(h.library->LastStatus(), terminated ? LoadStatus::kOk : LoadStatus::kBadExports);
        EXPECT_EQ(h.library->FindExport("A"), 0u);
      });
      h.library.reset();
      EXPECT_EQ(h.pages->live, 0);
    }
  }
}

INSTANTIATE_TEST_SUITE_P(Kinds, WrittenExports, ::testing::Bool(),
                         [](const auto& info) { return Kind(info.param); });

// --- Relocations --------------------------------------------------------------------------

struct StrippedCase {
  // strippedFlag sets IMAGE_FILE_RELOCS_STRIPPED, and baseTaken holds the preferred range so the
  // loader cannot use it.
  const char* name;
  bool strippedFlag;
  bool baseTaken;
  LoadStatus expected;
};

const StrippedCase kStripped[] = {
    {"AtBase", false, false, LoadStatus::kOk},
    {"MovedNeedingNothing", false, true, LoadStatus::kOk},
    {"StrippedAtBase", true, false, LoadStatus::kOk},
    {"StrippedAndBaseTaken", true, true, LoadStatus::kNotRelocatable},
};

class StrippedRelocations : public ::testing::TestWithParam<std::tuple<bool, StrippedCase>> {};

TEST_P(StrippedRelocations, MovedOnlyWhenTheImageDoesNotForbidIt) {
  const auto& [pe32Plus, c] = GetParam();
  PeWriter w(pe32Plus);
  // The image has no relocation directory, and this site holds an absolute address, imageBase +
  // 0x1000. A moved image must keep this value, since nothing says to change it.
  const std::uint32_t site = w.PutU32s({static_cast<std::uint32_t>(w.imageBase) + 0x1000});
  if (c.strippedFlag) w.characteristics |= pe::IMAGE_FILE_RELOCS_STRIPPED;
  std::unique_ptr<HeldRange> taken;
  if (c.baseTaken) {
    // HeldRange keeps the preferred range reserved while the test runs, so the loader's
    // reservation there fails.
    taken = std::make_unique<HeldRange>(w.imageBase, w.SizeOfImage());
    ASSERT_TRUE(taken->ok());
  }
  Harness h;
  EXPECT_EQ(h.library->LoadFromBytes(w.Build()), c.expected == LoadStatus::kOk);
  EXPECT_EQ(ToString(h.library->LastStatus()), ToString(c.expected));
  if (c.expected == LoadStatus::kOk) {
    // The image sits at its preferred base exactly when that base was free.
    EXPECT_EQ(h.library->BaseAddress() == w.imageBase, !c.baseTaken);
    EXPECT_EQ(At<std::uint32_t>(h.library->BaseAddress() + site), w.imageBase + 0x1000);
  } else {
    EXPECT_EQ(h.pages->live, 0);
    EXPECT_TRUE(h.recorder.calls.empty());
  }
}

INSTANTIATE_TEST_SUITE_P(Cases, StrippedRelocations,
                         ::testing::Combine(::testing::Bool(), ::testing::ValuesIn(kStripped)),
                         [](const auto& info) {
                           return Kind(std::get<0>(info.param)) + "_" +
                                  std::get<1>(info.param).name;
                         });

class RelocationEntries : public ::testing::TestWithParam<std::tuple<bool, bool>> {};

// HIGHLOW moves by the low 32 bits of the difference, DIR64 by all of it and only in a PE32+
// image; other types are skipped; a block whose page address is 0 ends the walk.
TEST_P(RelocationEntries, EachTypeMovesOrStays) {
  // The parameters are the image form and whether the preferred base is held.
  const auto& [pe32Plus, baseTaken] = GetParam();
  PeWriter w(pe32Plus);
  const std::uint32_t page = w.PutZeros(0x100);  // the sites live here
  const std::uint32_t low = static_cast<std::uint32_t>(w.imageBase) + 0x1234;
  const std::uint64_t wide = w.imageBase + 0x5678;
  // An entry is 16 bits, with the type in the top 4 bits and the page offset in the low 12:
  // entry(3, 0x20) is 0x3020.
  const auto entry = [](unsigned type, unsigned offset) {
    return static_cast<std::uint16_t>(type << 12 | offset);
  };
  // The first block's header is its page RVA and its size: 8 header bytes plus six 2-byte entries,
  // 20 in all. The entries are type 3 at 0x00 and 0x20, type 10 at 0x08, type 5 at 0x10, and two
  // type 0 entries.
  const std::uint32_t relocations = w.PutU32s({page, 8 + 2 * 6});
  w.PutU16s({entry(3, 0x00), entry(10, 0x08), entry(5, 0x10), entry(0, 0x18), entry(3, 0x20),
             entry(0, 0)});
  w.PutU32s({0, 8 + 2 * 2});  // page 0: the walk ends here
  // These entries lie past the end of the walk, so the sites at 0x30 and 0x34 keep low.
  w.PutU16s({entry(3, 0x30), entry(3, 0x34)});
  const std::uint32_t end = w.PutZeros(0);
  w.SetDirectory(pe::IMAGE_DIRECTORY_ENTRY_BASERELOC, relocations, end - relocations);
  Bytes image = w.Build();
  auto put = [&](std::uint32_t rva, const void* v, std::size_t n) {
    // Section data starts at file offset 0x200 in PeWriter's output, so an RVA maps to 0x200 +
    // (rva - kSectionRva). The sites are written after Build into the zeros PutZeros left for
    // them.
    std::memcpy(image.data() + 0x200 + (rva - PeWriter::kSectionRva), v, n);
  };
  put(page + 0x00, &low, 4);
  put(page + 0x08, &wide, 8);
  put(page + 0x10, &low, 4);
  put(page + 0x18, &low, 4);
  put(page + 0x20, &low, 4);
  put(page + 0x30, &low, 4);
  put(page + 0x34, &low, 4);

  std::unique_ptr<HeldRange> taken;
  if (baseTaken) {
    taken = std::make_unique<HeldRange>(w.imageBase, w.SizeOfImage());
    ASSERT_TRUE(taken->ok());
  }
  Harness h;
  ASSERT_TRUE(h.library->LoadFromBytes(image)) << ToString(h.library->LastStatus());
  const std::uintptr_t base = h.library->BaseAddress();
  EXPECT_EQ(base != w.imageBase, baseTaken);
  if (!pe32Plus) {
    EXPECT_LE(base + w.SizeOfImage(), k4GiB);
  }
  // delta is the distance moved, and HIGHLOW adds it modulo 2^32: a move of 0x10000 turns low into
  // low + 0x10000. Without a move delta is 0, and every site reads as written.
  const std::uint64_t delta = base - w.imageBase;
  EXPECT_EQ(At<std::uint32_t>(base + page + 0x00), static_cast<std::uint32_t>(low + delta));
  // The 8 bytes change only in PE32+; a PE32 image skips DIR64 and leaves wide as written.
  EXPECT_EQ(At<std::uint64_t>(base + page + 0x08), pe32Plus ? wide + delta : wide);
  EXPECT_EQ(At<std::uint32_t>(base + page + 0x10), low);
  EXPECT_EQ(At<std::uint32_t>(base + page + 0x18), low);
  EXPECT_EQ(At<std::uint32_t>(base + page + 0x20), static_cast<std::uint32_t>(low + delta));
  EXPECT_EQ(At<std::uint32_t>(base + page + 0x30), low);
  EXPECT_EQ(At<std::uint32_t>(base + page + 0x34), low);
}

INSTANTIATE_TEST_SUITE_P(Cases, RelocationEntries,
                         ::testing::Combine(::testing::Bool(), ::testing::Bool()),
                         [](const auto& info) {
                           return Kind(std::get<0>(info.param)) +
                                  (std::get<1>(info.param) ? "_Moved" : "_AtBase");
                         });

// --- Reservation ------------------------------------------------------------------------

class Reservation : public ::testing::TestWithParam<bool> {};

TEST_P(Reservation, ElsewhereWhenThePreferredBaseFailsAndNothingWhenAllFails) {
  PeWriter w(GetParam());
  w.entryPoint = w.PutU32s({0xC3});
  const Bytes image = w.Build();
  Harness h;
  // failAt makes reservation at the preferred base fail, so the image is placed elsewhere, and a
  // PE32 image still ends below 4 GiB.
  h.pages->failAt = true;
  ASSERT_TRUE(h.library->LoadFromBytes(image));
  EXPECT_NE(h.library->BaseAddress(), w.imageBase);
  if (!GetParam()) {
    EXPECT_LE(h.library->BaseAddress() + w.SizeOfImage(), k4GiB);
  }

  // Once reservation fails everywhere, the second load finds no memory. The second load first let
  // go of the image it replaced, which is why that image's detach call was recorded.
  h.pages->failAnywhere = true;
  EXPECT_FALSE(h.library->LoadFromBytes(image));
  EXPECT_EQ(h.library->LastStatus(), LoadStatus::kNoMemory);
  EXPECT_EQ(h.library->BaseAddress(), 0u);
  EXPECT_EQ(h.pages->live, 0);
  // One attach and one detach for the first image; none for the one without memory.
  ASSERT_EQ(h.recorder.calls.size(), 2u);
  EXPECT_EQ(h.recorder.calls[1].reason, pe::DLL_PROCESS_DETACH);
}

TEST_P(Reservation, APreferredBaseThatCannotBeMappedIsSkipped) {
  // Each preferred base is zero, off a page boundary, or too high for the image to fit there. The
  // load must still succeed elsewhere, below 4 GiB for PE32.
  const std::vector<std::uint64_t> unmappable =
      GetParam() ? std::vector<std::uint64_t>{0, 0x58000800, 0xFFFFFFFFFFFF0000, 0x8000000000000000}
                 : std::vector<std::uint64_t>{0, 0x18000800, 0xFFFFF000};
  for (std::uint64_t preferred : unmappable) {
    PeWriter w(GetParam());
    w.imageBase = preferred;
    w.PutU32s({1});
    Harness h;
    ASSERT_TRUE(h.library->LoadFromBytes(w.Build())) << preferred;
    EXPECT_NE(h.library->BaseAddress(), 0u);
    EXPECT_NE(h.library->BaseAddress(), preferred);
    if (!GetParam()) {
      EXPECT_LE(h.library->BaseAddress() + w.SizeOfImage(), k4GiB);
    }
  }
}

INSTANTIATE_TEST_SUITE_P(Kinds, Reservation, ::testing::Bool(),
                         [](const auto& info) { return Kind(info.param); });

// Uses the platform allocator. ReserveAnywhere with below4GiB gives zeroed pages ending under 4
// GiB. ReserveAt returns 0 rather than replace pages already held, and for a start off a page
// boundary. ReserveAnywhere returns 0 for size 0. After Release, the same range can be reserved
// exactly and reads as fresh zeros.
TEST(SystemPages, ExactlyWhereAskedWithoutReplacingAndBelow4GiBWhenAsked) {
  PageAllocator& pages = *SystemPages();
  const std::uintptr_t p = pages.ReserveAnywhere(0x3000, /*below4GiB=*/true);
  ASSERT_NE(p, 0u);
  EXPECT_LE(p + 0x3000, k4GiB);
  auto* bytes = reinterpret_cast<std::uint8_t*>(p);
  EXPECT_EQ(bytes[0], 0);
  EXPECT_EQ(bytes[0x2FFF], 0);
  bytes[0x10] = 0xAB;
  EXPECT_EQ(pages.ReserveAt(p, 0x1000), 0u);           // taken: not replaced
  EXPECT_EQ(pages.ReserveAt(p + 0x2000, 0x2000), 0u);  // partly taken
  EXPECT_EQ(bytes[0x10], 0xAB);
  EXPECT_EQ(pages.ReserveAt(p + 1, 0x1000), 0u);  // not on a page boundary
  EXPECT_EQ(pages.ReserveAnywhere(0, true), 0u);
  ASSERT_TRUE(pages.Release(p, 0x3000));
  ASSERT_EQ(pages.ReserveAt(p, 0x3000), p);  // free again: exactly there
  EXPECT_EQ(reinterpret_cast<std::uint8_t*>(p)[0x10], 0);
  EXPECT_TRUE(pages.Release(p, 0x3000));
}

// --- Work bounded by the input ----------------------------------------------------------

// A zero tail of nearly 256 MB behind the section's bytes: zero pages that cost nothing until
// something walks them. Tables that claim to lie there, or counts that reach into them, are
// refused at once; unbounded, each of these walks the tail for seconds.
constexpr std::uint32_t kZeroTail = 0x0FE00000;

// A page of the zero tail beyond everything put so far.
std::uint32_t TailPage(PeWriter& w) { return (w.PutZeros(0) + 0x1FFF) / 0x1000 * 0x1000; }

// Slots that fit the tail from TailPage on.
constexpr std::uint32_t kTailSlots = kZeroTail / 4 - 0x1000;

// The export directory, 40 bytes in the section, with its three arrays in the zero tail; its
// size 40, or reaching the end of the image.
Bytes WithExportsInTail(PeWriter& w, std::uint32_t functions, std::uint32_t names,
                        bool sizeOverTail) {
  // The zero tail is set first, so the SizeOfImage used below includes it. All three arrays start
  // at one tail page; functions and names are the counts written into the directory. With size 40
  // the arrays lie outside the directory, and with the size running to the image's end they lie
  // inside it.
  w.zeroTail = kZeroTail;
  const std::uint32_t dir = w.PutZeros(40);
  // TailPage rounds the next free offset up by at least a page: 0x1030 gives (0x1030 + 0x1FFF) /
  // 0x1000 * 0x1000 = 0x3000.
  const std::uint32_t arrays = TailPage(w);
  w.Patch32(dir + 20, functions);
  w.Patch32(dir + 24, names);
  w.Patch32(dir + 28, arrays);
  w.Patch32(dir + 32, arrays);
  w.Patch32(dir + 36, arrays);
  w.SetDirectory(pe::IMAGE_DIRECTORY_ENTRY_EXPORT, dir, sizeOverTail ? w.SizeOfImage() - dir : 40);
  return w.Build();
}

// Each case must be refused without walking the zero tail, except the last, which must map.
// kTailSlots is 0x0FE00000 / 4 - 0x1000 = 0x3F7F000 slots, or 0xFDFC000 bytes, 0x4000 less than
// the tail, which leaves room for TailPage's start.
const HeaderCase kCostCases[] = {
    {"ExportFunctionsInZeroPages",
     [](PeWriter& w) { return WithExportsInTail(w, kTailSlots, 0, false); },
     LoadStatus::kBadExports},
    {"ExportNamesInZeroPages",
     [](PeWriter& w) { return WithExportsInTail(w, 1, kTailSlots, false); },
     LoadStatus::kBadExports},
    {"ExportDirectoryOverZeroPages",
     [](PeWriter& w) { return WithExportsInTail(w, kTailSlots, kTailSlots, true); },
     LoadStatus::kBadExports},
    {"RelocationBlockOverZeroPages",
     [](PeWriter& w) {
       w.zeroTail = kZeroTail;
       // The block's page is the section's start; its size is filled in next, once the block's own
       // RVA is known, so the block covers the rest of the image, tail included.
       const std::uint32_t block = w.PutU32s({PeWriter::kSectionRva, 0});
       w.Patch32(block + 4, w.SizeOfImage() - block);  // runs to the end of the image
       w.SetDirectory(pe::IMAGE_DIRECTORY_ENTRY_BASERELOC, block, w.SizeOfImage() - block);
       return w.Build();
     },
     LoadStatus::kBadRelocations},
    {"RelocationSitesInZeroPages",
     [](PeWriter& w) {
       w.zeroTail = kZeroTail;
       // One HIGHLOW site on each of 4,096 pages of the tail.
       const std::uint32_t at = w.PutZeros(4096 * 12);
       const std::uint32_t tail = TailPage(w);
       for (std::uint32_t page = 0; page < 4096; ++page) {
         // Each 12-byte block holds the RVA of one tail page, size 12, and the 32-bit value
         // 0x3000, read as two entries: a HIGHLOW at offset 0 and a type-0 entry. Applying them
         // would touch 4,096 zero pages, 16 MiB.
         w.Patch32(at + 12 * page, tail + page * 0x1000);
         w.Patch32(at + 12 * page + 4, 12);
         w.Patch32(at + 12 * page + 8, 0x3000);
       }
       w.SetDirectory(pe::IMAGE_DIRECTORY_ENTRY_BASERELOC, at, 4096 * 12);
       return w.Build();
     },
     LoadStatus::kBadRelocations},
    {"ImageAbove256MB",
     [](PeWriter& w) {
       // A tail of 0x10000000 is 256 MiB by itself, larger than the loader accepts.
       w.zeroTail = 0x10000000;
       return w.Build();
     },
     LoadStatus::kImageTooLarge},
    {"SizeOfImageBeyondItsSection",
     [](PeWriter& w) {
       // SizeOfImage is declared 1 MiB beyond what the section reaches.
       w.declaredSizeOfImage = w.SizeOfImage() + 0x100000;
       return w.Build();
     },
     LoadStatus::kImageSizeMismatch},
    {"SectionsSharingOneBlockOfRawData",
     [](PeWriter& w) {
       w.PutZeros(0x1000);
       Bytes b = w.Build();
       // Four more section headers after the first, each at its own address, all copying
       // the first one's raw data: more data than the input holds.
       const std::size_t table = kOptional + (w.pe32Plus ? 240 : 224);
       for (std::uint32_t i = 1; i < 5; ++i) {
         std::memcpy(b.data() + table + 40 * i, b.data() + table, 40);
         Poke32(b, table + 40 * i + 12, PeWriter::kSectionRva + 0x2000 * i);
       }
       Poke16(b, kFileHeader + 2, 5);
       return b;
     },
     LoadStatus::kSectionDataOutsideInput},
    {"EntryOutsideTheImage",
     [](PeWriter& w) {
       // An entry RVA far beyond SizeOfImage.
       w.entryPoint = 0x7FFF0000;
       return w.Build();
     },
     LoadStatus::kEntryOutsideCode},
    {"EntryInTheHeaders",
     [](PeWriter& w) {
       // 0x40 lies inside the headers, not in any section.
       w.entryPoint = 0x40;
       return w.Build();
     },
     LoadStatus::kEntryOutsideCode},
    {"EntryInASectionThatIsNotCode",
     [](PeWriter& w) {
       w.sectionCharacteristics = 0xC0000040;  // initialised data, read, write
       w.entryPoint = w.PutU32s({0xC3});
       return w.Build();
     },
     LoadStatus::kEntryOutsideCode},
    {"TablesInDataBesideZeroPages",
     [](PeWriter& w) {
       w.zeroTail = kZeroTail;
       w.entryPoint = w.PutU32s({0xC3});
       const std::uint32_t site = w.PutU32s({static_cast<std::uint32_t>(w.imageBase)});
       // A valid block for the one site: its page, size 12, and a HIGHLOW entry at the site's
       // offset in that page, with a zero entry in the upper half.
       const std::uint32_t block = w.PutU32s({site & ~0xFFFu, 12, 0x3000u | (site & 0xFFF)});
       w.SetDirectory(pe::IMAGE_DIRECTORY_ENTRY_BASERELOC, block, 12);
       const std::uint32_t name = w.PutString("Only");
       // The export table lies in the section's data beside the tail, so the checks that refuse
       // tables in the tail must still let it through.
       const std::uint32_t dir = w.PutZeros(40);
       // The one export, Only, points at the entry point, which the test compares with
       // EntryAddress.
       const std::uint32_t functions = w.PutU32s({w.entryPoint});
       const std::uint32_t names = w.PutU32s({name});
       const std::uint32_t ordinals = w.PutU16s({0});
       const std::uint32_t end = w.PutZeros(0);
       w.Patch32(dir + 20, 1);
       w.Patch32(dir + 24, 1);
       w.Patch32(dir + 28, functions);
       w.Patch32(dir + 32, names);
       w.Patch32(dir + 36, ordinals);
       w.SetDirectory(pe::IMAGE_DIRECTORY_ENTRY_EXPORT, dir, end - dir);
       return w.Build();
     },
     LoadStatus::kOk},
};

class BoundedWork : public ::testing::TestWithParam<std::tuple<bool, HeaderCase>> {};

TEST_P(BoundedWork, RefusedOrMappedAtOnce) {
  const bool pe32Plus = std::get<0>(GetParam());
  const HeaderCase& c = std::get<1>(GetParam());
  PeWriter w(pe32Plus);
  const Bytes image = c.build(w);
  Harness h;
  RunWithin(std::chrono::seconds(5),
            [&] { EXPECT_EQ(h.library->LoadFromBytes(image), c.expected == LoadStatus::kOk); });
  EXPECT_EQ(ToString(h.library->LastStatus()), ToString(c.expected));
  if (c.expected == LoadStatus::kOk) {
    // Both addresses are the base plus the same RVA.
    EXPECT_EQ(h.library->FindExport("Only"), h.library->EntryAddress());
  } else {
    EXPECT_EQ(h.pages->live, 0);
    EXPECT_TRUE(h.recorder.calls.empty());  // no entry point outside the code is called
  }
}

INSTANTIATE_TEST_SUITE_P(Cases, BoundedWork,
                         ::testing::Combine(::testing::Bool(), ::testing::ValuesIn(kCostCases)),
                         [](const auto& info) {
                           return Kind(std::get<0>(info.param)) + "_" +
                                  std::get<1>(info.param).name;
                         });

// Two descriptors whose address tables share entries: each entry is bound once, so the second
// is refused (else each table would be walked again for every descriptor that shares it).
TEST_P(WrittenImports, AddressTablesSharingEntriesAreRefused) {
  for (bool shared : {false, true}) {
    PeWriter w(GetParam());
    const std::uint32_t name = w.PutString("zkhost.dll");
    const std::uint32_t f = w.PutHintName(0, "f");
    const std::uint32_t first = w.PutThunks({f, f});
    const std::uint32_t second = w.PutThunks({f});
    const std::uint32_t dir =
        w.PutU32s({0, 0, 0, name, first, 0, 0, 0, name,
                   shared ? first + (GetParam() ? 8 : 4) : second, 0, 0, 0, 0, 0});
    w.SetDirectory(pe::IMAGE_DIRECTORY_ENTRY_IMPORT, dir, 60);
    Harness h;
    h.table->Add("zkhost.dll", "f", 0x4000);
    EXPECT_EQ(h.library->LoadFromBytes(w.Build()), !shared);
    // The shared case is refused with kBadImports, and the separate tables load.
    EXPECT_EQ(h.library->LastStatus(), shared ? LoadStatus::kBadImports : LoadStatus::kOk);
  }
}

// Many names, some alike for their first 32 bytes and some twice: each is found as a scan of
// every name in order would find it (the first equal one), and an absent one is not.
TEST_P(WrittenExports, ManyNamesAreFoundAsAScanWouldFindThem) {
  // 3000 names, unsorted. Every third one starts with 40 'P's, more than 32 alike bytes, and the
  // rest are "fn" plus the index.
  constexpr std::uint32_t kNames = 3000;
  PeWriter w(GetParam());
  const std::uint32_t code = w.PutZeros(16);
  const std::string common(40, 'P');
  std::vector<std::string> names;
  for (std::uint32_t i = 0; i < kNames; ++i) {
    names.push_back(i % 3 == 0 ? common + std::to_string(i) : "fn" + std::to_string(i));
  }
  names[2000] = names[1000];  // twice: the first one counts
  const std::uint32_t dir = w.PutZeros(40);
  std::vector<std::uint32_t> nameRvas, functionRvas;
  std::vector<std::uint16_t> ordinals;
  for (std::uint32_t i = 0; i < kNames; ++i) {
    nameRvas.push_back(w.PutString(names[i]));
    functionRvas.push_back(code + i % 16);
    // Name i gets ordinal 2999 - i, and function index j points at code + j % 16, so name i
    // resolves to code + (2999 - i) % 16. Name 0 gives code + 7, and name 2000, through name
    // 1000's ordinal 1999, gives code + 15.
    ordinals.push_back(static_cast<std::uint16_t>(kNames - 1 - i));
  }
  auto put = [&w](const auto& v) {
    // Writes a vector's bytes into the section and returns their RVA.
    return w.Put(
        std::span(reinterpret_cast<const std::uint8_t*>(v.data()), v.size() * sizeof(v[0])));
  };
  const std::uint32_t functions = put(functionRvas), nameArray = put(nameRvas),
                      ordinalArray = put(ordinals), end = w.PutZeros(0);
  w.Patch32(dir + 20, kNames);
  w.Patch32(dir + 24, kNames);
  w.Patch32(dir + 28, functions);
  w.Patch32(dir + 32, nameArray);
  w.Patch32(dir + 36, ordinalArray);
  w.SetDirectory(pe::IMAGE_DIRECTORY_ENTRY_EXPORT, dir, end - dir);
  Harness h;
  ASSERT_TRUE(h.library->LoadFromBytes(w.Build())) << ToString(h.library->LastStatus());
  const std::uintptr_t base = h.library->BaseAddress();
  for (std::uint32_t i = 0; i < kNames; ++i) {
    const std::uint32_t first = i == 2000 ? 1000 : i;
    EXPECT_EQ(h.library->FindExport(names[i]), base + code + (kNames - 1 - first) % 16) << i;
  }
  for (const std::string& absent :
       {common, common + "x", std::string("fn"), std::string("fn1\0", 4), std::string("fn30000")}) {
    EXPECT_EQ(h.library->FindExport(absent), 0u) << absent;
  }
}

// --- Entry point and interface ------------------------------------------------------------

TEST(WrittenEntry, NoCallWithoutAnEntryPointOrWithoutTheDllFlag) {
  for (bool dll : {true, false}) {
    for (bool withEntry : {true, false}) {
      PeWriter w;
      // Replacing characteristics with IMAGE_FILE_EXECUTABLE_IMAGE alone drops the DLL flag.
      if (!dll) w.characteristics = pe::IMAGE_FILE_EXECUTABLE_IMAGE;
      const std::uint32_t code = w.PutU32s({0xC3});
      if (withEntry) w.entryPoint = code;
      Harness h;
      ASSERT_TRUE(h.library->LoadFromBytes(w.Build()));
      EXPECT_EQ(h.library->EntryAddress(), h.library->BaseAddress() + w.entryPoint);
      EXPECT_TRUE(h.library->Unload());
      // Two calls, attach at load and detach at Unload, happen only for a DLL with an entry point.
      EXPECT_EQ(h.recorder.calls.size(), dll && withEntry ? 2u : 0u) << dll << withEntry;
    }
  }
}

TEST(WrittenEntry, EveryInputFormIsAccepted) {
  PeWriter w;
  // The same image is loaded through four input forms: bytes, string_view, pointer and size, and a
  // byte span. Each load replaces the previous image, so four reservations are counted, and none
  // is live after the null pointer's refusal.
  const Bytes image = w.Build();
  Harness h;
  EXPECT_TRUE(h.library->LoadFromBytes(image));
  EXPECT_TRUE(h.library->LoadFromBytes(
      std::string_view(reinterpret_cast<const char*>(image.data()), image.size())));
  EXPECT_TRUE(h.library->LoadFromBytes(image.data(), image.size()));
  EXPECT_TRUE(h.library->LoadFromBytes(std::as_bytes(std::span(image))));
  // A null pointer is refused as a truncated DOS header, whatever size is passed.
  EXPECT_FALSE(h.library->LoadFromBytes(nullptr, 100));
  EXPECT_EQ(h.library->LastStatus(), LoadStatus::kTruncatedDosHeader);
  EXPECT_EQ(h.pages->live, 0);
  EXPECT_EQ(h.pages->reservations, 4);
}

TEST(WrittenEntry, AnEmptyInstanceAnswersZeroAndUnloadsTrue) {
  // A loader built without hooks and never loaded answers zero for every address and treats Unload
  // as success.
  MemoryLibrary library;
  EXPECT_TRUE(library.Unload());
  EXPECT_EQ(library.BaseAddress(), 0u);
  EXPECT_EQ(library.EntryAddress(), 0u);
  EXPECT_EQ(library.FindExport("SkinH_AttachRes"), 0u);
}

}  // namespace
}  // namespace zorvik::look::test
