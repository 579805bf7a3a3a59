// The loader on real images that clang and lld built from images/*.c, checked against what
// llvm-objdump and llvm-readobj say of the same files.

#include <gtest/gtest.h>

#include <cctype>
#include <cstring>
#include <memory>
#include <string>

#include "look/MemoryLibrary.h"
#include "support/ImageFiles.h"
#include "support/TestPages.h"

namespace zorvik::look::test {
namespace {

using pe::k4GiB;

// Host functions use the Windows x64 calling convention so the x64 image can call them through its
// bound address table. Their addresses are what the 64-bit table hands out.
extern "C" __attribute__((ms_abi)) int HostAdd(int a, int b) { return a + b; }
extern "C" __attribute__((ms_abi)) int HostScale(int a) { return 100 * a; }
extern "C" __attribute__((ms_abi)) const char* HostName() { return "host"; }

// A 32-bit image never runs here, so its imports get addresses that only have to be exact.
constexpr std::uintptr_t kHostAdd32 = 0x7A001000, kHostScale32 = 0x7A002000,
                         kHostName32 = 0x7A003000;

// Builds the resolver both kinds of image bind against: three functions of one library, two
// offered by name and one by ordinal 7. The 64-bit table hands out real host addresses. The 32-bit
// one hands out fixed values, since its image never calls them.
std::shared_ptr<ImportTable> HostLibrary(bool pe32Plus) {
  auto table = std::make_shared<ImportTable>();
  if (pe32Plus) {
    // Add and AddOrdinal return the table, so the three entries chain.
    table->Add("zkhost.dll", "host_add", reinterpret_cast<std::uintptr_t>(&HostAdd))
        .AddOrdinal("zkhost.dll", 7, reinterpret_cast<std::uintptr_t>(&HostScale))
        .Add("zkhost.dll", "host_name", reinterpret_cast<std::uintptr_t>(&HostName));
  } else {
    table->Add("ZKHOST.DLL", "host_add", kHostAdd32)
        .AddOrdinal("ZKHOST.DLL", 7, kHostScale32)
        .Add("ZKHOST.DLL", "host_name", kHostName32);
  }
  return table;
}

// Asks the table what an import should be bound to. It looks up by ordinal when the file gives no
// name, because hintOrOrdinal then holds the ordinal (7 yields HostScale's address). Otherwise it
// looks up by name with no hint.
std::uintptr_t Expected(ImportTable& table, const std::string& library, const ImportedFunction& f) {
  return f.name.empty()
             ? table.FindFunction(library, {{}, static_cast<std::uint16_t>(f.hintOrOrdinal), true})
             : table.FindFunction(library, {f.name, 0, false});
}

// Reads a T straight from the file bytes at an RVA, so mapped sites can be compared against what
// the file holds. An RVA that no part of the file covers fails the current test and yields a zero
// T.
template <class T>
T InFile(const std::vector<std::uint8_t>& file, std::uint32_t rva) {
  T v{};
  auto offset = FileOffsetOf(file, rva);
  EXPECT_TRUE(offset.has_value()) << "rva " << rva;
  if (offset) std::memcpy(&v, file.data() + *offset, sizeof(T));
  return v;
}

// One real image, its facts, and a loader whose pages and entry calls are watched.
struct Subject {
  // With recordOnly, entry calls only reach the recorder, whose answers stand in for DllMain.
  // False also runs the real entry point after recording, which only an x64 image allows.
  explicit Subject(const std::string& name, bool recordOnly = true)
      : file(ReadImage(name)), facts(FactsOf(name)) {
    const EntryInvoker record = recorder.Invoker();
    EntryInvoker invoker = record;
    if (!recordOnly) {
      // Record, then really run the x64 entry point.
      invoker = [record](const EntryCall& call) {
        record(call);
        return InvokeEntryNatively(call);
      };
    }
    // The table follows the image's width, so a 32-bit image gets addresses that fit in 32 bits.
    table = HostLibrary(facts.pe32Plus);
    // The loader shares the table, invoker and page counter, so tests can inspect requests, entry
    // calls and live mappings after loading.
    library = std::make_unique<MemoryLibrary>(MemoryLibrary::Hooks{table, invoker, pages});
  }

  std::vector<std::uint8_t> file;
  ImageFacts facts;
  std::shared_ptr<ImportTable> table;
  // Counts reservations and mappings still live. Tests expect live to fall to zero after every
  // unload or refusal.
  std::shared_ptr<CountingPages> pages = std::make_shared<CountingPages>();
  RecordingInvoker recorder;
  std::unique_ptr<MemoryLibrary> library;
};

// --- Both kinds of library: mapping, relocation, binding, exports, entry calls ------------

class RealLibrary : public ::testing::TestWithParam<std::string> {};

// Checks the facts the other tests rely on: each image is a DLL with an entry point, imports three
// functions from one library, and has enough exports and relocations for the checks to mean
// something.
TEST_P(RealLibrary, ToolsSeeWhatTheTestsExpect) {
  Subject s(GetParam());
  EXPECT_TRUE(s.facts.IsDll());
  EXPECT_NE(s.facts.entryPoint, 0u);
  ASSERT_EQ(s.facts.imports.size(), 1u);
  EXPECT_EQ(s.facts.imports[0].functions.size(), 3u);
  EXPECT_GE(s.facts.exports.size(), 5u);
  EXPECT_GE(s.facts.relocations.size(), 8u);
}

// With its preferred base free, the image maps there, and every HIGHLOW or DIR64 site stays
// exactly as the file has it. Other relocation types are not checked.
TEST_P(RealLibrary, MapsAtItsBaseWithEverySiteUnchanged) {
  Subject s(GetParam());
  ASSERT_TRUE(s.library->LoadFromBytes(s.file)) << ToString(s.library->LastStatus());
  const std::uintptr_t base = s.library->BaseAddress();
  ASSERT_EQ(base, s.facts.imageBase);
  EXPECT_EQ(s.library->EntryAddress(), base + s.facts.entryPoint);
  // Counting the checked sites keeps an image with only unchecked relocation types from passing
  // vacuously.
  int sites = 0;
  for (const Relocation& r : s.facts.relocations) {
    if (r.type == "HIGHLOW") {
      EXPECT_EQ(At<std::uint32_t>(base + r.rva), InFile<std::uint32_t>(s.file, r.rva));
      ++sites;
    } else if (r.type == "DIR64") {
      EXPECT_EQ(At<std::uint64_t>(base + r.rva), InFile<std::uint64_t>(s.file, r.rva));
      ++sites;
    }
  }
  EXPECT_GT(sites, 0);
}

TEST_P(RealLibrary, MovedWhenItsBaseIsTakenAndEverySiteCorrected) {
  Subject s(GetParam());
  // Holding the preferred range forces the loader to pick another base and apply every relocation.
  HeldRange taken(s.facts.imageBase, s.facts.sizeOfImage);
  ASSERT_TRUE(taken.ok());
  ASSERT_TRUE(s.library->LoadFromBytes(s.file)) << ToString(s.library->LastStatus());
  const std::uintptr_t base = s.library->BaseAddress();
  ASSERT_NE(base, 0u);
  EXPECT_NE(base, s.facts.imageBase);
  if (!s.facts.pe32Plus) {
    // A 32-bit image's pointers are 32 bits wide, so the whole mapping must end at or below 4 GiB.
    EXPECT_LE(base + s.facts.sizeOfImage, k4GiB);
  }
  // The subtraction wraps when the new base is lower, but the sums below wrap the same way. With
  // preferred base 0x10000000 and new base 0x00400000, the HIGHLOW value 0x10001000 plus delta
  // truncates to 0x00401000.
  const std::uint64_t delta = base - s.facts.imageBase;
  for (const Relocation& r : s.facts.relocations) {
    if (r.type == "HIGHLOW") {
      EXPECT_EQ(At<std::uint32_t>(base + r.rva),
                static_cast<std::uint32_t>(InFile<std::uint32_t>(s.file, r.rva) + delta))
          << "site " << r.rva;
    } else if (r.type == "DIR64") {
      EXPECT_EQ(At<std::uint64_t>(base + r.rva), InFile<std::uint64_t>(s.file, r.rva) + delta)
          << "site " << r.rva;
    }
  }
  EXPECT_EQ(s.library->EntryAddress(), base + s.facts.entryPoint);
}

TEST_P(RealLibrary, ImportsBoundToTheResolversAddressesInTheAddressTable) {
  Subject s(GetParam());
  ASSERT_TRUE(s.library->LoadFromBytes(s.file)) << ToString(s.library->LastStatus());
  const std::uintptr_t base = s.library->BaseAddress();
  // Address-table entries are 8 bytes in a PE32+ image and 4 in a PE32 one.
  const unsigned width = s.facts.pe32Plus ? 8 : 4;
  for (const ImportedLibrary& lib : s.facts.imports) {
    for (std::size_t i = 0; i < lib.functions.size(); ++i) {
      const std::uintptr_t slot = base + lib.addressTable + width * i;
      // A 32-bit slot is widened so both widths compare against the same 64-bit value.
      const std::uint64_t bound =
          width == 8 ? At<std::uint64_t>(slot) : std::uint64_t{At<std::uint32_t>(slot)};
      EXPECT_EQ(bound, Expected(*s.table, lib.name, lib.functions[i])) << lib.functions[i].name;
      // The lookup table keeps what the file says.
      const std::uintptr_t lookup = base + lib.lookupTable + width * i;
      // Only the low four bytes of each lookup-table entry are compared, for either width.
      EXPECT_EQ(At<std::uint32_t>(lookup),
                InFile<std::uint32_t>(s.file, lib.lookupTable + width * i));
    }
    // The table ends with a zero entry that stays zero.
    EXPECT_EQ(At<std::uint32_t>(base + lib.addressTable + width * lib.functions.size()), 0u);
  }
  // The loader asked the resolver for the one imported library, and only once.
  EXPECT_EQ(s.table->requests(), std::vector<std::string>{"zkhost.dll"});
}

// Every named export resolves to base plus its RVA. A change of case, a dropped last character, an
// extra character, or a name the image lacks gives 0. After Unload, nothing resolves.
TEST_P(RealLibrary, ExportsFoundByExactNameOnly) {
  Subject s(GetParam());
  ASSERT_TRUE(s.library->LoadFromBytes(s.file)) << ToString(s.library->LastStatus());
  const std::uintptr_t base = s.library->BaseAddress();
  int named = 0;
  for (const ExportedFunction& e : s.facts.exports) {
    // Exports without a name are skipped, as lookup here is by name.
    if (e.name.empty()) continue;
    ++named;
    EXPECT_EQ(s.library->FindExport(e.name), base + e.rva) << e.name;
    std::string upper = e.name, lower = e.name;
    for (char& c : upper) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    for (char& c : lower) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    if (upper != e.name) {
      EXPECT_EQ(s.library->FindExport(upper), 0u) << upper;
    }
    if (lower != e.name) {
      EXPECT_EQ(s.library->FindExport(lower), 0u) << lower;
    }
    // Names are nonempty at this point, so dropping the last character gives a proper prefix.
    EXPECT_EQ(s.library->FindExport(e.name.substr(0, e.name.size() - 1)), 0u);
    EXPECT_EQ(s.library->FindExport(e.name + "x"), 0u);
  }
  EXPECT_GE(named, 5);
  for (const char* absent : {"", "DllMain", "host_add", "SkinH_AttachRes"}) {
    EXPECT_EQ(s.library->FindExport(absent), 0u) << absent;
  }
  // Unload clears the base and entry address, so lookups after it find nothing.
  ASSERT_TRUE(s.library->Unload());
  EXPECT_EQ(s.library->FindExport("Sum"), 0u);
  EXPECT_EQ(s.library->EntryAddress(), 0u);
  EXPECT_EQ(s.library->BaseAddress(), 0u);
}

// Reason 1 is attach and 0 is detach. The entry point gets the mapped base as its module handle
// and is called at base plus the entry RVA.
TEST_P(RealLibrary, EntryPointSeesAttachThenDetachOnUnloadAndReload) {
  Subject s(GetParam());
  ASSERT_TRUE(s.library->LoadFromBytes(s.file));
  const std::uintptr_t first = s.library->BaseAddress();
  ASSERT_EQ(s.recorder.calls.size(), 1u);
  EXPECT_EQ(s.recorder.calls[0].reason, 1u);
  EXPECT_EQ(s.recorder.calls[0].module, first);
  EXPECT_EQ(s.recorder.calls[0].address, first + s.facts.entryPoint);
  EXPECT_EQ(s.recorder.calls[0].pe32Plus, s.facts.pe32Plus);

  // A second load first unloads the first image.
  ASSERT_TRUE(s.library->LoadFromBytes(s.file));
  // Three calls in order: the first attach, a detach of the first mapping, then the new attach.
  // Only one mapping is left live.
  ASSERT_EQ(s.recorder.calls.size(), 3u);
  EXPECT_EQ(s.recorder.calls[1].reason, 0u);
  EXPECT_EQ(s.recorder.calls[1].module, first);
  EXPECT_EQ(s.recorder.calls[2].reason, 1u);
  EXPECT_EQ(s.pages->live, 1);

  const std::uintptr_t second = s.library->BaseAddress();
  EXPECT_TRUE(s.library->Unload());
  ASSERT_EQ(s.recorder.calls.size(), 4u);
  EXPECT_EQ(s.recorder.calls[3].reason, 0u);
  EXPECT_EQ(s.recorder.calls[3].module, second);
  EXPECT_EQ(s.pages->live, 0);
  EXPECT_TRUE(s.library->Unload());  // nothing mapped: true, and no further call
  EXPECT_EQ(s.recorder.calls.size(), 4u);
}

// Destroying a loaded instance sends the detach call and frees its mapping, just as Unload does.
TEST_P(RealLibrary, DestroyingTheInstanceUnloadsIt) {
  Subject s(GetParam());
  ASSERT_TRUE(s.library->LoadFromBytes(s.file));
  s.library.reset();
  ASSERT_EQ(s.recorder.calls.size(), 2u);
  EXPECT_EQ(s.recorder.calls[1].reason, 0u);
  EXPECT_EQ(s.pages->live, 0);
}

// Moving hands the mapping over and leaves the source empty without a detach call. Move-assigning
// onto a loaded instance detaches and frees that instance's own image before taking the other.
TEST_P(RealLibrary, MovingHandsTheMappingOver) {
  Subject s(GetParam());
  ASSERT_TRUE(s.library->LoadFromBytes(s.file));
  const std::uintptr_t base = s.library->BaseAddress();
  MemoryLibrary moved(std::move(*s.library));
  EXPECT_EQ(s.library->BaseAddress(), 0u);
  EXPECT_EQ(moved.BaseAddress(), base);
  EXPECT_NE(moved.FindExport("Sum"), 0u);
  EXPECT_EQ(s.recorder.calls.size(), 1u);  // the emptied instance detaches nothing

  // The emptied instance maps again (elsewhere: the first mapping still holds the base);
  // assigning onto it unloads that image first.
  ASSERT_TRUE(s.library->LoadFromBytes(s.file));
  const std::uintptr_t second = s.library->BaseAddress();
  EXPECT_NE(second, base);
  *s.library = std::move(moved);
  ASSERT_EQ(s.recorder.calls.size(), 3u);
  EXPECT_EQ(s.recorder.calls[2].reason, 0u);
  EXPECT_EQ(s.recorder.calls[2].module, second);
  EXPECT_EQ(s.library->BaseAddress(), base);
  EXPECT_EQ(s.pages->live, 1);
  // The instance now holding the first mapping detaches it, once, when destroyed.
  s.library.reset();
  ASSERT_EQ(s.recorder.calls.size(), 4u);
  EXPECT_EQ(s.recorder.calls[3].module, base);
  EXPECT_EQ(s.pages->live, 0);
}

// Test names may not contain '.', so the first nine characters (library32 or library64) name each
// case.
INSTANTIATE_TEST_SUITE_P(Images, RealLibrary,
                         ::testing::Values("library32_1.dll", "library64_1.dll"),
                         [](const auto& info) { return info.param.substr(0, 9); });

// --- Refusals that release the block ----------------------------------------------------

struct Refusal {
  const char* name;
  const char* image;
  bool native;                                    // run the x64 DllMain rather than answer for it
  void (*resolver)(ImportTable&, bool pe32Plus);  // fills the table
  // The LastStatus the failed load must leave.
  LoadStatus expected;
};

// Each case makes the load fail at a different step. Native is set only for the 64-bit image whose
// real DllMain answers 0.
const Refusal kRefusals[] = {
    {"DllMainAnswers0_32", "library32_0.dll", false,
     [](ImportTable& t, bool p) { t = std::move(*HostLibrary(p)); }, LoadStatus::kEntryFailed},
    {"DllMainAnswers0_64", "library64_0.dll", true,
     [](ImportTable& t, bool p) { t = std::move(*HostLibrary(p)); }, LoadStatus::kEntryFailed},
    {"NoSuchLibrary32", "library32_1.dll", false, [](ImportTable&, bool) {},
     LoadStatus::kLibraryMissing},
    {"NoSuchLibrary64", "library64_1.dll", false,
     [](ImportTable& t, bool) { t.AddLibrary("other.dll"); }, LoadStatus::kLibraryMissing},
    {"LibraryLacksNamedFunction", "library32_1.dll", false,
     [](ImportTable& t, bool) {
       // host_name is absent. Addresses 1 and 2 are never called, because binding fails before the
       // entry point.
       t.Add("zkhost.dll", "host_add", 1).AddOrdinal("zkhost.dll", 7, 2);
     },
     LoadStatus::kFunctionMissing},
    {"LibraryLacksOrdinal", "library64_1.dll", false,
     [](ImportTable& t, bool) {
       // Nothing answers ordinal 7.
       t.Add("zkhost.dll", "host_add", 1).Add("zkhost.dll", "host_name", 3);
     },
     LoadStatus::kFunctionMissing},
    {"OrdinalKnownOnlyByName", "library32_1.dll", false,
     [](ImportTable& t, bool) {
       // host_scale is offered only by name while the image asks for ordinal 7, so a name entry
       // does not answer an ordinal import.
       t.Add("zkhost.dll", "host_add", 1)
           .Add("zkhost.dll", "host_scale", 2)
           .Add("zkhost.dll", "host_name", 3);
     },
     LoadStatus::kFunctionMissing},
    {"AddressBeyond32Bits", "library32_1.dll", false,
     [](ImportTable& t, bool) {
       // 0x1'0000'1000 needs 33 bits, so it cannot fit a 32-bit address-table slot.
       t.Add("zkhost.dll", "host_add", 0x1'0000'1000)
           .AddOrdinal("zkhost.dll", 7, 2)
           .Add("zkhost.dll", "host_name", 3);
     },
     LoadStatus::kAddressTooWide},
};

class RefusedLibrary : public ::testing::TestWithParam<Refusal> {};

TEST_P(RefusedLibrary, AnswersFalseAndHoldsNothing) {
  const Refusal& r = GetParam();
  // A native case runs the real entry point; the others only record.
  Subject s(r.image, !r.native);
  // The recorder's first answer is 0, reporting a failed attach.
  s.recorder.answers = {0};  // what the 32-bit DllMain answers, as it cannot run here
  *s.table = ImportTable();
  // The table is emptied first, so each case's resolver alone decides what is offered.
  r.resolver(*s.table, s.facts.pe32Plus);
  EXPECT_FALSE(s.library->LoadFromBytes(s.file));
  EXPECT_EQ(s.library->LastStatus(), r.expected) << ToString(s.library->LastStatus());
  EXPECT_EQ(s.library->BaseAddress(), 0u);
  EXPECT_EQ(s.library->EntryAddress(), 0u);
  EXPECT_EQ(s.library->FindExport("Sum"), 0u);
  EXPECT_EQ(s.pages->live, 0);
  // Exactly one reservation was made, and it was freed whatever step failed.
  EXPECT_EQ(s.pages->reservations, 1);
  // A DllMain that answers 0 to attach still gets a detach for the same module before the block is
  // freed. Earlier failures never reach the entry point.
  if (r.expected == LoadStatus::kEntryFailed) {
    ASSERT_EQ(s.recorder.calls.size(), 2u);
    EXPECT_EQ(s.recorder.calls[0].reason, 1u);
    EXPECT_EQ(s.recorder.calls[1].reason, 0u);
    EXPECT_EQ(s.recorder.calls[1].module, s.recorder.calls[0].module);
  } else {
    EXPECT_TRUE(s.recorder.calls.empty());
  }
}

INSTANTIATE_TEST_SUITE_P(Cases, RefusedLibrary, ::testing::ValuesIn(kRefusals),
                         [](const auto& info) { return std::string(info.param.name); });

// An address this wide is refused for a 32-bit image, but a PE32+ slot stores it whole. No bound
// address is called, as the entry call is only recorded.
TEST(RealLibrary64, WideAddressesAreFineForA64BitImage) {
  Subject s("library64_1.dll");
  *s.table = ImportTable();
  s.table->Add("zkhost.dll", "host_add", 0x7FFF'0000'1000)
      .AddOrdinal("zkhost.dll", 7, 2)
      .Add("zkhost.dll", "host_name", 3);
  ASSERT_TRUE(s.library->LoadFromBytes(s.file));
  const ImportedLibrary& lib = s.facts.imports.at(0);
  EXPECT_EQ(At<std::uint64_t>(s.library->BaseAddress() + lib.addressTable), 0x7FFF'0000'1000u);
}

// --- The 32-bit image's entry point cannot run here ------------------------------------

TEST(RealLibrary32, TheNativeInvokerRefusesItAndNothingIsHeld) {
  auto pages = std::make_shared<CountingPages>();
  // The native invoker cannot call 32-bit code, so the load fails after mapping and the mapping is
  // freed.
  MemoryLibrary library({HostLibrary(false), InvokeEntryNatively, pages});
  EXPECT_FALSE(library.LoadFromBytes(ReadImage("library32_1.dll")));
  EXPECT_EQ(library.LastStatus(), LoadStatus::kEntryNotCallable);
  EXPECT_EQ(library.BaseAddress(), 0u);
  EXPECT_EQ(pages->live, 0);
}

TEST(RealLibrary32, ARefusingInvokerGetsNoDetachCall) {
  Subject s("library32_1.dll");
  // An answer of nullopt means the entry point could not be called. The loader then reports
  // kEntryNotCallable and sends no detach.
  s.recorder.answers = {std::nullopt};
  EXPECT_FALSE(s.library->LoadFromBytes(s.file));
  EXPECT_EQ(s.library->LastStatus(), LoadStatus::kEntryNotCallable);
  EXPECT_EQ(s.recorder.calls.size(), 1u);
  EXPECT_EQ(s.pages->live, 0);
}

// --- The x64 image really runs ----------------------------------------------------------

class RunningLibrary : public ::testing::TestWithParam<bool> {};

// Runs the x64 image for real, at its preferred base or moved. Its exports are called through
// ms_abi pointers to show that code, data and imports all work after relocation and binding.
TEST_P(RunningLibrary, DllMainAndExportsRunThroughTheBoundTable) {
  const bool moved = GetParam();
  Subject s("library64_1.dll", /*recordOnly=*/false);
  std::unique_ptr<HeldRange> taken;
  if (moved) {
    taken = std::make_unique<HeldRange>(s.facts.imageBase, s.facts.sizeOfImage);
    ASSERT_TRUE(taken->ok());
  }
  ASSERT_TRUE(s.library->LoadFromBytes(s.file)) << ToString(s.library->LastStatus());
  const std::uintptr_t base = s.library->BaseAddress();
  EXPECT_EQ(base == s.facts.imageBase, !moved);

  using IntFn = int(__attribute__((ms_abi))*)();
  using TextFn = const char*(__attribute__((ms_abi))*)();
  using ApplyFn = int(__attribute__((ms_abi))*)(int, int);
  using HostFn = int(__attribute__((ms_abi))*)(int);
  auto sum = reinterpret_cast<IntFn>(s.library->FindExport("Sum"));
  auto greeting = reinterpret_cast<TextFn>(s.library->FindExport("Greeting"));
  auto apply = reinterpret_cast<ApplyFn>(s.library->FindExport("Apply"));
  auto callHost = reinterpret_cast<HostFn>(s.library->FindExport("CallHost"));
  auto hostName = reinterpret_cast<TextFn>(s.library->FindExport("HostName"));
  ASSERT_TRUE(sum && greeting && apply && callHost && hostName);

  EXPECT_EQ(sum(), 11 + 22 + 33 + 44);
  const char* text = greeting();
  EXPECT_STREQ(text, "zorvik");
  // The string Greeting returns lies inside the mapped image, so the pointer to it was relocated
  // with the code.
  EXPECT_GE(reinterpret_cast<std::uintptr_t>(text), base);
  EXPECT_LT(reinterpret_cast<std::uintptr_t>(text), base + s.facts.sizeOfImage);
  EXPECT_EQ(apply(0, 5), 10);
  EXPECT_EQ(apply(1, 5), 15);
  // With 3, the expected value is HostAdd(3,1) = 4 plus HostScale(3) = 300, so 304 in all.
  EXPECT_EQ(callHost(3), HostAdd(3, 1) + HostScale(3));
  EXPECT_STREQ(hostName(), "host");

  // DllMain ran once, for DLL_PROCESS_ATTACH, with the base as its module handle.
  EXPECT_EQ(*reinterpret_cast<unsigned*>(s.library->FindExport("entry_calls")), 1u);
  EXPECT_EQ(reinterpret_cast<unsigned*>(s.library->FindExport("entry_reasons"))[0], 1u);
  EXPECT_EQ(*reinterpret_cast<void**>(s.library->FindExport("entry_module")),
            reinterpret_cast<void*>(base));

  EXPECT_TRUE(s.library->Unload());
  ASSERT_EQ(s.recorder.calls.size(), 2u);
  EXPECT_EQ(s.recorder.calls[1].reason, 0u);
}

INSTANTIATE_TEST_SUITE_P(Placement, RunningLibrary, ::testing::Values(false, true),
                         [](const auto& info) { return info.param ? "Moved" : "AtBase"; });

// The real DllMain of library64_0 answers 0 to attach. The loader then calls it again with detach
// and frees the mapping.
TEST(RunningLibrary64, DllMainAnswering0IsCalledAgainWithDetachAndTheLoadFails) {
  Subject s("library64_0.dll", /*recordOnly=*/false);
  EXPECT_FALSE(s.library->LoadFromBytes(s.file));
  EXPECT_EQ(s.library->LastStatus(), LoadStatus::kEntryFailed);
  ASSERT_EQ(s.recorder.calls.size(), 2u);
  EXPECT_EQ(s.recorder.calls[0].reason, 1u);
  EXPECT_EQ(s.recorder.calls[1].reason, 0u);
  EXPECT_EQ(s.pages->live, 0);
}

TEST(RunningLibrary64, TheDefaultHooksRunIt) {
  // Hooks holding only a table fall back to a default invoker and pages, which run the image
  // natively. 110 is 11 + 22 + 33 + 44.
  MemoryLibrary library({HostLibrary(true)});
  ASSERT_TRUE(library.LoadFromBytes(ReadImage("library64_1.dll")));
  auto sum = reinterpret_cast<int(__attribute__((ms_abi))*)()>(library.FindExport("Sum"));
  ASSERT_NE(sum, nullptr);
  EXPECT_EQ(sum(), 110);
}

// --- Programs: mapped and bound, entry point never called ------------------------------

class RealProgram : public ::testing::TestWithParam<std::string> {};

// An executable is mapped, relocated and bound like a DLL, but its entry point is never called, on
// load or on unload. The preferred range is held so relocation is exercised.
TEST_P(RealProgram, MappedBoundAndRelocatedWithoutAnEntryCall) {
  Subject s(GetParam());
  ASSERT_FALSE(s.facts.IsDll());
  HeldRange taken(s.facts.imageBase, s.facts.sizeOfImage);
  ASSERT_TRUE(taken.ok());
  ASSERT_TRUE(s.library->LoadFromBytes(s.file)) << ToString(s.library->LastStatus());
  const std::uintptr_t base = s.library->BaseAddress();
  EXPECT_NE(base, s.facts.imageBase);
  EXPECT_TRUE(s.recorder.calls.empty());
  EXPECT_EQ(s.library->EntryAddress(), base + s.facts.entryPoint);
  const std::uint64_t delta = base - s.facts.imageBase;
  for (const Relocation& r : s.facts.relocations) {
    if (r.type == "HIGHLOW") {
      EXPECT_EQ(At<std::uint32_t>(base + r.rva),
                static_cast<std::uint32_t>(InFile<std::uint32_t>(s.file, r.rva) + delta));
    } else if (r.type == "DIR64") {
      EXPECT_EQ(At<std::uint64_t>(base + r.rva), InFile<std::uint64_t>(s.file, r.rva) + delta);
    }
  }
  const ImportedLibrary& lib = s.facts.imports.at(0);
  const unsigned width = s.facts.pe32Plus ? 8 : 4;
  for (std::size_t i = 0; i < lib.functions.size(); ++i) {
    // Address-table slots are read at the image's own width.
    std::uint64_t bound = width == 8 ? At<std::uint64_t>(base + lib.addressTable + 8 * i)
                                     : At<std::uint32_t>(base + lib.addressTable + 4 * i);
    EXPECT_EQ(bound, Expected(*s.table, lib.name, lib.functions[i]));
  }
  EXPECT_TRUE(s.library->Unload());
  EXPECT_TRUE(s.recorder.calls.empty());
  EXPECT_EQ(s.pages->live, 0);
}

INSTANTIATE_TEST_SUITE_P(Images, RealProgram, ::testing::Values("program32.exe", "program64.exe"),
                         [](const auto& info) { return info.param.substr(0, 9); });

}  // namespace
}  // namespace zorvik::look::test
