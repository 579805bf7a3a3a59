// The skin kit as the program carries it: built at build time, mapped from memory, its code
// running here. It attaches the program's skin through the host functions, and refuses skins
// that are cut short, damaged or lying about their lengths without reading past their end
// (the skins lie before a page that faults on any access).

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <functional>
#include <memory>
#include <ostream>
#include <random>
#include <string>
#include <vector>

#include "look/SkinData.h"
#include "look/SkinHost.h"
#include "look/SkinKit.h"
#include "support/TestPages.h"
#include "ui/headless/HeadlessUser.h"
#include "ui/headless/HeadlessWindowLayer.h"

namespace zorvik::look {
namespace {

using Bytes = std::vector<std::uint8_t>;
using test::GuardedBytes;

// The export the kit must offer, under exactly this spelling.
constexpr char kAttachRes[] = "SkinH_AttachRes";

class SkinKit : public ::testing::Test {
 protected:
  // Skips when the build carries no kit image or the host is not x86-64, since the kit's code runs
  // natively. Otherwise each test starts with the kit mapped.
  void SetUp() override {
    if (SkinKitImage().empty()) GTEST_SKIP() << "this build carries no skin kit";
#if !defined(__x86_64__)
    GTEST_SKIP() << "the kit's x86-64 code runs on x86-64 only";
#endif
    ASSERT_TRUE(MapSkinKit(kit)) << ToString(kit.LastStatus());
  }

  // Attaches the bytes from a guarded copy; true when a look reached the windows.
  bool Attach(std::span<const std::uint8_t> skin) {
    // The guarded copy ends just before a faulting page, so any read past the skin crashes the
    // test instead of passing unseen.
    GuardedBytes guarded(skin);
    const std::size_t before = ui.AppliedSkins().size();
    const bool applied = AttachSkin(kit, ui, guarded.span(), {});
    // Exactly one look must reach the windows on success and none on refusal.
    EXPECT_EQ(ui.AppliedSkins().size() - before, applied ? 1u : 0u);
    return applied;
  }

  // The kit is mapped in SetUp with the program's own hooks. ui records every look applied, and
  // user is tied to it.
  MemoryLibrary kit{SkinKitHooks()};
  ui::HeadlessWindowLayer ui;
  ui::HeadlessUser user{ui};
};

// --- The image and its mapping ---------------------------------------------------------------

TEST_F(SkinKit, ExportsAttachResUnderItsExactNameOnly) {
  const std::uintptr_t base = kit.BaseAddress();
  const std::uintptr_t address = kit.FindExport(kAttachRes);
  EXPECT_GT(address, base);
  // The mapped image can be larger than the file, so the upper bound allows 1 MiB beyond the file
  // size.
  EXPECT_LT(address, base + SkinKitImage().size() + (1u << 20));
  for (const char* other : {"skinh_attachres", "SKINH_ATTACHRES", "SkinH_Attachres",
                            "SkinH_AttachRes ", "SkinH_Attach", "DllMain"})
    EXPECT_EQ(kit.FindExport(other), 0u) << other;
}

TEST_F(SkinKit, ImportsFromTheHostLibraryAlone) {
  auto table = SkinHostTable();
  // A second mapping with its own table shows that the only library the kit asks for is the host
  // library.
  MemoryLibrary watched({table, InvokeEntryNatively, SystemPages()});
  ASSERT_TRUE(watched.LoadFromBytes(SkinKitImage()));
  EXPECT_EQ(table->requests(), std::vector<std::string>{kSkinHostLibrary});
}

// A host that lacks any one function the kit imports, or the library itself, gets no kit.
TEST_F(SkinKit, AnImportTheHostDoesNotOfferRefusesTheImage) {
  // Each pass offers all but one of these functions. The address 0x1000 is never called, because
  // the load stops at binding.
  const char* const functions[] = {"ZvSetColour", "ZvSetFont", "ZvSetStyleSheet", "ZvApplySkin"};
  for (const char* missing : functions) {
    auto table = std::make_shared<ImportTable>();
    for (const char* f : functions) {
      if (f != missing) table->Add(kSkinHostLibrary, f, 0x1000);
    }
    MemoryLibrary library({table, InvokeEntryNatively, SystemPages()});
    EXPECT_FALSE(library.LoadFromBytes(SkinKitImage())) << missing;
    EXPECT_EQ(library.LastStatus(), LoadStatus::kFunctionMissing) << missing;
    EXPECT_EQ(library.BaseAddress(), 0u);
  }
  // An empty table lacks the host library itself.
  MemoryLibrary noHost({std::make_shared<ImportTable>(), InvokeEntryNatively, SystemPages()});
  EXPECT_FALSE(noHost.LoadFromBytes(SkinKitImage()));
  EXPECT_EQ(noHost.LastStatus(), LoadStatus::kLibraryMissing);
}

TEST_F(SkinKit, EntryPointRunsAttachOnMappingAndDetachOnUnload) {
  test::RecordingInvoker recorder;
  std::vector<std::optional<std::int32_t>> answers;
  auto record = recorder.Invoker();
  // The wrapper records each call and keeps what the kit's real DllMain answered. Attach and
  // detach must both answer 1, and after Unload AttachSkin makes no call.
  MemoryLibrary library({SkinHostTable(), [&](const EntryCall& call) {
                           record(call);
                           answers.push_back(InvokeEntryNatively(call));
                           return answers.back();
                         }});
  ASSERT_TRUE(library.LoadFromBytes(SkinKitImage()));
  ASSERT_EQ(recorder.calls.size(), 1u);
  EXPECT_EQ(recorder.calls[0].reason, pe::DLL_PROCESS_ATTACH);
  EXPECT_EQ(recorder.calls[0].module, library.BaseAddress());
  EXPECT_TRUE(AttachSkin(library, ui, SkinData(), {}));

  ASSERT_TRUE(library.Unload());
  ASSERT_EQ(recorder.calls.size(), 2u);
  EXPECT_EQ(recorder.calls[1].reason, pe::DLL_PROCESS_DETACH);
  EXPECT_EQ(answers, (std::vector<std::optional<std::int32_t>>{1, 1}));
  EXPECT_FALSE(AttachSkin(library, ui, SkinData(), {})) << "no kit, no call";
}

// The kit's own DllMain readies it: mapped with an entry point that only pretends to run, its
// SkinH_AttachRes hands nothing over.
TEST_F(SkinKit, AttachesNothingUnlessItsDllMainRan) {
  // This invoker answers 1 without running DllMain, so the load succeeds but the kit never readied
  // itself.
  MemoryLibrary pretended(
      {SkinHostTable(), [](const EntryCall&) { return std::optional<std::int32_t>(1); }});
  ASSERT_TRUE(pretended.LoadFromBytes(SkinKitImage()));
  EXPECT_FALSE(AttachSkin(pretended, ui, SkinData(), {}));
  EXPECT_TRUE(ui.AppliedSkins().empty());
}

TEST(SkinKitUnmapped, AttachMakesNoCall) {
  // An instance that never loaded has no export, so AttachSkin fails before any call.
  MemoryLibrary empty(SkinKitHooks());
  ui::HeadlessWindowLayer ui;
  ui::HeadlessUser user{ui};
  EXPECT_FALSE(AttachSkin(empty, ui, SkinData(), {}));
  EXPECT_TRUE(ui.AppliedSkins().empty());
}

// Outside an attach (a kit calling from DllMain, say), the host functions change nothing.
TEST(SkinHost, CallsOutsideAnAttachChangeNothing) {
  auto table = SkinHostTable();
  // The host functions are taken from the table exactly as the kit would bind them.
  const std::uintptr_t apply = table->FindFunction(kSkinHostLibrary, {"ZvApplySkin", 0, false});
  ASSERT_NE(apply, 0u);
  // Called directly with no attach in progress, ZvApplySkin answers 0.
  EXPECT_EQ(reinterpret_cast<std::int32_t(ZORVIK_KIT_CALL*)()>(apply)(), 0);
}

// The host takes a look only as whole and sound as the kit must hand it.
TEST(SkinHost, TakesOnlyWholeSoundLooks) {
  using SetLook = void(ZORVIK_KIT_CALL*)(std::uint32_t, const std::uint32_t*, std::uint32_t);
  using Apply = std::int32_t(ZORVIK_KIT_CALL*)();
  auto table = SkinHostTable();
  const auto setLook =
      reinterpret_cast<SetLook>(table->FindFunction(kSkinHostLibrary, {"ZvSetLook", 0, false}));
  const auto apply =
      reinterpret_cast<Apply>(table->FindFunction(kSkinHostLibrary, {"ZvApplySkin", 0, false}));
  ui::HeadlessWindowLayer ui;
  ui::HeadlessUser user{ui};
  {
    // The session marks an attach in progress until the closing brace, so the host functions act
    // inside it.
    SkinSession session(ui);
    // wide and colour each change one value of edit, so each refusal below has a single cause.
    const std::uint32_t edit[] = {2, 1, 0xD2B9A5, 0xCB7B3A};
    const std::uint32_t wide[] = {2, 65, 0xD2B9A5, 0xCB7B3A};
    const std::uint32_t colour[] = {2, 1, 0x1000000, 0xCB7B3A};
    setLook(ZV_LOOK_EDIT, edit, 3);      // too few values
    setLook(ZV_LOOK_EDIT, wide, 4);      // a border wider than any
    setLook(ZV_LOOK_EDIT, colour, 4);    // no colour
    setLook(ZV_LOOK_LIST, edit, 4);      // a list takes five
    setLook(ZV_LOOK_LIST + 1, edit, 4);  // no such kind
    setLook(ZV_LOOK_EDIT, nullptr, 4);
    // Every look above was refused, so the first apply succeeds with nothing set. A second apply
    // in the same attach answers 0.
    EXPECT_EQ(apply(), 1);
    EXPECT_EQ(apply(), 0) << "once per attach";
  }
  ASSERT_EQ(ui.AppliedSkins().size(), 1u);
  // The one look applied is the default, empty skin.
  EXPECT_EQ(ui.AppliedSkins()[0], ui::Skin{});
}

// --- The program's skin ----------------------------------------------------------------------

TEST_F(SkinKit, TheProgramsSkinReachesTheWindowsWhole) {
  // The look the program's skin was built from; each applied field is compared against it.
  const skin::Look& look = ProgramLook();
  ASSERT_GE(SkinData().size(), 16u);
  // The skin begins with its four-byte mark.
  EXPECT_EQ(std::string(SkinData().begin(), SkinData().begin() + 4), ".SHE");
  ASSERT_TRUE(AttachSkin(kit, ui, SkinData(), {}));
  const std::vector<ui::Skin> skins = ui.AppliedSkins();
  ASSERT_EQ(skins.size(), 1u);
  const ui::Skin& s = skins[0];

  ASSERT_EQ(s.palette.size(), look.palette.size());
  for (std::size_t i = 0; i < s.palette.size(); ++i) {
    // Palette entries must arrive in the same order, with role, group and colour intact.
    EXPECT_EQ(s.palette[i],
              (ui::SkinColour{look.palette[i].role, look.palette[i].group, look.palette[i].colour}))
        << i;
  }
  EXPECT_EQ(s.fontFamily, look.font.family);
  EXPECT_EQ(s.fontPixelSize, look.font.pixelSize);
  EXPECT_EQ(s.fontWeight, look.font.weight);
  EXPECT_EQ(s.button, look.button);
  EXPECT_EQ(s.groupBox, look.groupBox);
  EXPECT_EQ(s.edit, look.edit);
  EXPECT_EQ(s.list, look.list);
}

TEST_F(SkinKit, TheTextArgumentIsNotNeeded) {
  // The text argument makes no difference to the result.
  EXPECT_TRUE(AttachSkin(kit, ui, SkinData(), "any key"));
}

// --- Skins the kit must refuse ---------------------------------------------------------------

// Cut short as it is, and with its header made to agree with the cut (so that the sections
// themselves end early).
TEST_F(SkinKit, EveryPrefixOfTheSkinIsRefused) {
  const Bytes whole(SkinData().begin(), SkinData().end());
  // n stops short of the whole, so every proper prefix, the empty one included, is tried twice.
  // Only the whole skin attaches.
  for (std::size_t n = 0; n < whole.size(); ++n) {
    Bytes prefix(whole.begin(), whole.begin() + n);
    ASSERT_FALSE(Attach(prefix)) << n << " bytes";
    // Sealing makes the header agree with the cut, so this refusal must come from the sections
    // ending early.
    skin::Seal(prefix);
    ASSERT_FALSE(Attach(prefix)) << n << " bytes, sealed";
  }
  EXPECT_TRUE(Attach(whole));
}

TEST_F(SkinKit, EveryDamagedByteIsRefused) {
  const Bytes whole(SkinData().begin(), SkinData().end());
  for (std::size_t i = 0; i < whole.size(); ++i) {
    // Flips the lowest bit, the highest bit, and all bits of each byte, without resealing.
    for (std::uint8_t flip : {0x01, 0x80, 0xFF}) {
      Bytes damaged = whole;
      damaged[i] ^= flip;
      ASSERT_FALSE(Attach(damaged)) << "byte " << i << " ^ " << int(flip);
    }
  }
  // A single extra byte after a sound skin is refused as well.
  Bytes longer = whole;
  longer.push_back(0);
  EXPECT_FALSE(Attach(longer));
}

TEST_F(SkinKit, RandomBytesAreRefused) {
  // A fixed seed keeps the 3000 cases the same on every run. Sizes run from 0 to 599 bytes.
  std::mt19937 random(15);
  for (int i = 0; i < 3000; ++i) {
    Bytes bytes(random() % 600);
    for (auto& b : bytes) b = static_cast<std::uint8_t>(random());
    // Half the cases start with the mark, version 1 and a count of one section, so the kit must
    // refuse them on later checks.
    if (i % 2 == 0 && bytes.size() >= 8) std::memcpy(bytes.data(), ".SHE\x01\x00\x01\x00", 8);
    ASSERT_FALSE(Attach(bytes)) << "case " << i;
  }
}

// Skins whose checksum is right but whose sections lie: the checks behind the checksum.
struct BrokenSkin {
  // Names the generated test and is what PrintTo shows.
  const char* name;
  // Builds the bytes when the case runs.
  std::function<Bytes()> bytes;
};

// gtest prints a case by its name instead of its contents.
void PrintTo(const BrokenSkin& c, std::ostream* os) { *os << c.name; }

// Appends a palette section of one 8-byte entry: role, group, a 16-bit reserved field and a 32-bit
// colour. The writer is taken by value, so a caller can extend a copy.
skin::SkinWriter Palette(skin::SkinWriter w, std::uint32_t role, std::uint32_t group,
                         std::uint32_t zero, std::uint32_t colour) {
  w.Begin(SKIN_TAG_PALETTE).U8(role).U8(group).U16(zero).U32(colour).End();
  return w;
}

// Builds a font section: 16-bit pixel size, 16-bit weight, an 8-bit name length from name.size(),
// then the name. Cases that need the length to disagree with the name write the section by hand.
skin::SkinWriter Font(std::uint32_t pixelSize, std::uint32_t weight, std::string_view name) {
  skin::SkinWriter w;
  w.Begin(SKIN_TAG_FONT).U16(pixelSize).U16(weight).U8(name.size()).Text(name).End();
  return w;
}

// The program's skin with one section's payload byte replaced, sealed again.
Bytes WithPayloadByte(std::uint32_t tag, std::size_t offset, std::uint8_t value) {
  // Walks the sections after the header. Each section starts with an 8-byte head of tag and
  // payload length, read in host byte order. At the first section with the tag, value is written
  // at offset into its payload, then the skin is resealed. With no such section, the bytes come
  // back unchanged but sealed. An offset past the end throws.
  Bytes bytes(SkinData().begin(), SkinData().end());
  std::size_t at = SKIN_HEADER_LENGTH;
  while (at + 8 <= bytes.size()) {
    std::uint32_t t, length;
    std::memcpy(&t, &bytes[at], 4);
    std::memcpy(&length, &bytes[at + 4], 4);
    if (t == tag) {
      bytes.at(at + 8 + offset) = value;
      break;
    }
    at += 8 + length;
  }
  skin::Seal(bytes);
  return bytes;
}

Bytes Sealed(Bytes bytes) {
  skin::Seal(bytes);
  return bytes;
}

// A header field of the program's skin rewritten (bytes 4 to 11), sealed again.
Bytes WithHeader(std::size_t offset, std::uint32_t value, int width) {
  // Seals first, then writes value little-endian over width bytes. The reseal happens only for
  // fields before byte 8, so the length field at byte 8 keeps its lie; sealing would make it agree
  // with the bytes again.
  Bytes bytes(SkinData().begin(), SkinData().end());
  skin::Seal(bytes);
  for (int i = 0; i < width; ++i) bytes[offset + i] = static_cast<std::uint8_t>(value >> (8 * i));
  if (offset < 8) skin::Seal(bytes);
  return bytes;
}

// A whole skin with just one palette section.
Bytes GoodPalette() { return Palette({}, SKIN_ROLE_WINDOW, SKIN_GROUP_ALL, 0, 0xF8F0E9).Finish(); }

// Every case carries a right checksum, so only the kit's own checks on the sections can refuse it.
const BrokenSkin kBrokenSkins[] = {
    {"VersionTwo", [] { return WithHeader(4, 2, 2); }},
    {"NoSections", [] { return WithHeader(6, 0, 2); }},
    {"MoreSectionsThanThereAre", [] { return WithHeader(6, 7, 2); }},
    {"FewerSectionsThanThereAre", [] { return WithHeader(6, 5, 2); }},
    {"TooManySections", [] { return WithHeader(6, 17, 2); }},
    {"LengthFieldLies", [] { return WithHeader(8, SkinData().size() - 1, 4); }},
    {"SectionLengthBeyondTheEnd",
     [] {
       Bytes b = GoodPalette();
       // Per the case name, this sets the palette section's length to 0xF0, far more than the
       // bytes present.
       b[20] = 0xF0;
       return Sealed(b);
     }},
    {"SectionLengthHuge",
     [] {
       Bytes b = GoodPalette();
       // A high length byte of 0xFF makes the section length far beyond any skin.
       b[23] = 0xFF;
       return Sealed(b);
     }},
    {"SectionLengthShort",
     [] {
       Bytes b = GoodPalette();
       // 7 is one byte short of the palette's 8-byte entry.
       b[20] = 7;
       return Sealed(b);
     }},
    {"TrailingBytes",
     [] {
       Bytes b = GoodPalette();
       b.push_back(0);
       return Sealed(b);
     }},
    {"SectionHeaderCutOff",
     [] {
       // Three bytes of a tag start a second section whose head is cut off. The section count at
       // byte 6 is raised to 2 to match.
       Bytes b = GoodPalette();
       b.insert(b.end(), {'F', 'O', 'N'});
       b[6] = 2;
       return Sealed(b);
     }},
    {"PaletteTwice",
     [] {
       skin::SkinWriter w = Palette({}, SKIN_ROLE_WINDOW, SKIN_GROUP_ALL, 0, 0);
       // Two palette sections in one skin.
       return Palette(w, SKIN_ROLE_BASE, SKIN_GROUP_ALL, 0, 0).Finish();
     }},
    {"PaletteRoleUnknown",
     [] { return Palette({}, SKIN_ROLE_COUNT, SKIN_GROUP_ALL, 0, 0).Finish(); }},
    {"PaletteGroupUnknown", [] { return Palette({}, 0, SKIN_GROUP_DISABLED + 1, 0, 0).Finish(); }},
    {"PaletteReservedNotZero", [] { return Palette({}, 0, 0, 1, 0).Finish(); }},
    {"ColourBeyondRgb", [] { return Palette({}, 0, 0, 0, 0x01000000).Finish(); }},
    {"PaletteEntryCutShort",
     [] {
       skin::SkinWriter w;
       // The entry ends after 6 bytes instead of 8.
       w.Begin(SKIN_TAG_PALETTE).U8(0).U8(0).U16(0).U16(0).End();
       return w.Finish();
     }},
    {"PaletteEmpty",
     [] {
       skin::SkinWriter w;
       // A palette section with no entries at all.
       w.Begin(SKIN_TAG_PALETTE).End();
       return w.Finish();
     }},
    {"PaletteOfSixtyFiveColours",
     [] {
       skin::SkinWriter w;
       w.Begin(SKIN_TAG_PALETTE);
       // Sixty-five entries, all zero.
       for (int i = 0; i < 65; ++i) w.U8(0).U8(0).U16(0).U32(0);
       return w.End().Finish();
     }},
    {"FontNameEndsTheStyleSheetRule", [] { return Font(12, 400, "Sans; } QWidget { x").Finish(); }},
    {"FontNameNotAscii", [] { return Font(12, 400, "\xce\xa2\xc8\xed").Finish(); }},
    {"FontNameEmpty", [] { return Font(12, 400, "").Finish(); }},
    {"FontTooSmall", [] { return Font(7, 400, "Sans").Finish(); }},
    {"FontWeightZero", [] { return Font(12, 0, "Sans").Finish(); }},
    {"FontNameLongerThanItsSection",
     [] {
       skin::SkinWriter w;
       // The length byte says 40, but only four name bytes follow.
       w.Begin(SKIN_TAG_FONT).U16(12).U16(400).U8(40).Text("Sans").End();
       return w.Finish();
     }},
    {"FontSectionLongerThanItsName",
     [] {
       skin::SkinWriter w;
       // The length byte says 4, but five bytes follow, so the section is longer than its name.
       w.Begin(SKIN_TAG_FONT).U16(12).U16(400).U8(4).Text("Sans!").End();
       return w.Finish();
     }},
    {"ButtonCornerTooRound", [] { return WithPayloadByte(SKIN_TAG_BUTTON, 0, 13); }},
    {"ButtonBorderTooWide", [] { return WithPayloadByte(SKIN_TAG_BUTTON, 1, 5); }},
    {"ButtonColourBeyondRgb", [] { return WithPayloadByte(SKIN_TAG_BUTTON, 7, 1); }},
    {"ButtonReservedNotZero", [] { return WithPayloadByte(SKIN_TAG_BUTTON, 2, 1); }},
    {"GroupBoxTitleInsetTooWide", [] { return WithPayloadByte(SKIN_TAG_GROUP_BOX, 2, 33); }},
    {"GroupBoxReservedNotZero", [] { return WithPayloadByte(SKIN_TAG_GROUP_BOX, 3, 1); }},
    {"EditCornerTooRound", [] { return WithPayloadByte(SKIN_TAG_EDIT, 0, 13); }},
    {"EditReservedNotZero", [] { return WithPayloadByte(SKIN_TAG_EDIT, 3, 1); }},
    {"ListBorderTooWide", [] { return WithPayloadByte(SKIN_TAG_LIST, 0, 5); }},
    {"ListReservedNotZero", [] { return WithPayloadByte(SKIN_TAG_LIST, 1, 1); }},
    {"ListColourBeyondRgb", [] { return WithPayloadByte(SKIN_TAG_LIST, 19, 1); }},
    {"ButtonSectionShort",
     [] {
       skin::SkinWriter w;
       // A button section of four bytes and eleven 32-bit values, 48 bytes in all.
       w.Begin(SKIN_TAG_BUTTON).U8(3).U8(1).U8(4).U8(0);
       for (int i = 0; i < 11; ++i) w.U32(0);
       return w.End().Finish();
     }},
};

// Reuses the fixture's mapped kit and Attach, with a BrokenSkin as parameter.
class SkinKitRefuses : public SkinKit, public ::testing::WithParamInterface<BrokenSkin> {};

TEST_P(SkinKitRefuses, ASkinWhoseChecksumIsRightButWhoseSectionsLie) {
  EXPECT_FALSE(Attach(GetParam().bytes()));
}

INSTANTIATE_TEST_SUITE_P(Broken, SkinKitRefuses, ::testing::ValuesIn(kBrokenSkins),
                         [](const auto& info) { return std::string(info.param.name); });

// What stays allowed: a skin of one section, and sections of a later kit passed over.
TEST_F(SkinKit, ASmallerSkinAndUnknownSectionsAreAccepted) {
  // A skin of a single palette section attaches.
  ASSERT_TRUE(Attach(GoodPalette()));
  skin::SkinWriter later = Palette({}, SKIN_ROLE_WINDOW, SKIN_GROUP_ALL, 0, 0xF8F0E9);
  // A section with an unknown tag and an arbitrary payload is passed over by its length. The
  // applied look holds only the palette entry.
  later.Begin(SKIN_TAG('N', 'E', 'X', 'T')).U32(0xFFFFFFFF).Text("{}").End();
  ASSERT_TRUE(Attach(later.Finish()));
  const ui::Skin applied = ui.AppliedSkins().back();
  ui::Skin expected;
  expected.palette = {{ui::SkinRole::Window, ui::SkinGroup::All, 0xF8F0E9}};
  EXPECT_EQ(applied, expected);
}

// Bytes of the program's skin changed at random and sealed again: whatever the sections then
// say, the kit reads nothing beyond the skin, and hands over a whole look or none.
TEST_F(SkinKit, SealedMutationsNeverReachBeyondTheSkin) {
  const Bytes whole(SkinData().begin(), SkinData().end());
  // A fixed seed makes the 3000 mutations repeatable.
  std::mt19937 random(1515);
  int refused = 0;
  for (int i = 0; i < 3000; ++i) {
    Bytes mutated = whole;
    // Replaces 1 to 4 bytes after the header with random values.
    for (int k = 0, n = 1 + random() % 4; k < n; ++k) {
      const std::size_t at = SKIN_HEADER_LENGTH + random() % (mutated.size() - SKIN_HEADER_LENGTH);
      mutated[at] = static_cast<std::uint8_t>(random());
    }
    // Every third case is also cut to a random length that starts at the header length.
    if (i % 3 == 0) mutated.resize(SKIN_HEADER_LENGTH + random() % (whole.size() - 15));
    // Resealing makes the checksum right, so each mutation reaches the kit's section checks.
    skin::Seal(mutated);
    // A fresh layer per case means its applied count reflects this attach alone.
    ui::HeadlessWindowLayer layer;
    ui::HeadlessUser layerUser{layer};
    GuardedBytes guarded(mutated);
    const bool applied = AttachSkin(kit, layer, guarded.span(), {});
    ASSERT_EQ(layer.AppliedSkins().size(), applied ? 1u : 0u);
    refused += applied ? 0 : 1;
  }
  // Over a third of the cases must be refused, so the mutations mostly break the skin instead of
  // slipping through unnoticed.
  EXPECT_GT(refused, 1000);
}

}  // namespace
}  // namespace zorvik::look
