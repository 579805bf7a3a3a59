/*
 * Declares the PE constants and header layouts the loader reads: magic values, header flags,
 * machine types, directory indices, relocation types, the section execute flag, import-ordinal
 * flags and entry reasons. The structures follow the format field by field. The static_asserts at
 * the end fix their sizes and key offsets, so a layout that drifts fails to build instead of
 * misreading images.
 */
#pragma once
// The structures of the PE image format, as the published format lays them out. Every field
// is little-endian and the structures carry no padding, so they are read with memcpy from any
// offset.

#include <cstddef>
#include <cstdint>

namespace zorvik::look::pe {

// The first address above 32 bits: a 32-bit image and its pages must end at or below it.
inline constexpr std::uint64_t k4GiB = 0x100000000ull;

// e_magic must hold this; e_lfanew then gives the file offset of the NT headers.
inline constexpr std::uint16_t kDosMagic = 0x5A4D;         // "MZ"
inline constexpr std::uint32_t kNtSignature = 0x00004550;  // "PE\0\0"
// The optional header's Magic selects the 32-bit or 64-bit layout; both share their first 24
// bytes, up to BaseOfCode.
inline constexpr std::uint16_t kPe32Magic = 0x10B;
inline constexpr std::uint16_t kPe32PlusMagic = 0x20B;

// A file with relocations stripped has no base relocations, so it can only run at its ImageBase.
inline constexpr std::uint16_t IMAGE_FILE_RELOCS_STRIPPED = 0x0001;
inline constexpr std::uint16_t IMAGE_FILE_EXECUTABLE_IMAGE = 0x0002;
inline constexpr std::uint16_t IMAGE_FILE_DLL = 0x2000;

// Values of IMAGE_FILE_HEADER.Machine for x86 and x86-64.
inline constexpr std::uint16_t IMAGE_FILE_MACHINE_I386 = 0x014C;
inline constexpr std::uint16_t IMAGE_FILE_MACHINE_AMD64 = 0x8664;

// Indices into DataDirectory. The headers reserve 16 slots; NumberOfRvaAndSizes tells how many the
// image fills.
inline constexpr unsigned IMAGE_DIRECTORY_ENTRY_EXPORT = 0;
inline constexpr unsigned IMAGE_DIRECTORY_ENTRY_IMPORT = 1;
inline constexpr unsigned IMAGE_DIRECTORY_ENTRY_BASERELOC = 5;
inline constexpr unsigned IMAGE_NUMBEROF_DIRECTORY_ENTRIES = 16;

// The top 4 bits of a relocation entry hold the type. ABSOLUTE is padding that moves nothing,
// HIGHLOW names a 32-bit site and DIR64 a 64-bit site.
inline constexpr unsigned IMAGE_REL_BASED_ABSOLUTE = 0;
inline constexpr unsigned IMAGE_REL_BASED_HIGHLOW = 3;
inline constexpr unsigned IMAGE_REL_BASED_DIR64 = 10;

inline constexpr std::uint32_t IMAGE_SCN_MEM_EXECUTE = 0x20000000u;

// In an import lookup entry, this top bit means the low bits are an ordinal, not the RVA of a
// name.
inline constexpr std::uint32_t IMAGE_ORDINAL_FLAG32 = 0x80000000u;
inline constexpr std::uint64_t IMAGE_ORDINAL_FLAG64 = 0x8000000000000000ull;

// The reason argument DllMain receives.
inline constexpr std::uint32_t DLL_PROCESS_DETACH = 0;
inline constexpr std::uint32_t DLL_PROCESS_ATTACH = 1;

// Of its 64 bytes, e_magic identifies the file and e_lfanew, at offset 60, holds the offset of the
// NT headers.
struct IMAGE_DOS_HEADER {
  std::uint16_t e_magic;
  std::uint16_t e_cblp;
  std::uint16_t e_cp;
  std::uint16_t e_crlc;
  std::uint16_t e_cparhdr;
  std::uint16_t e_minalloc;
  std::uint16_t e_maxalloc;
  std::uint16_t e_ss;
  std::uint16_t e_sp;
  std::uint16_t e_csum;
  std::uint16_t e_ip;
  std::uint16_t e_cs;
  std::uint16_t e_lfarlc;
  std::uint16_t e_ovno;
  std::uint16_t e_res[4];
  std::uint16_t e_oemid;
  std::uint16_t e_oeminfo;
  std::uint16_t e_res2[10];
  std::int32_t e_lfanew;
};

// Follows the 4-byte signature. SizeOfOptionalHeader gives the distance from its end to the first
// section header.
struct IMAGE_FILE_HEADER {
  std::uint16_t Machine;
  std::uint16_t NumberOfSections;
  std::uint32_t TimeDateStamp;
  std::uint32_t PointerToSymbolTable;
  std::uint32_t NumberOfSymbols;
  std::uint16_t SizeOfOptionalHeader;
  std::uint16_t Characteristics;
};

struct IMAGE_DATA_DIRECTORY {
  std::uint32_t VirtualAddress;
  std::uint32_t Size;
};

// 96 bytes of fixed fields plus 16 directories of 8 bytes give the 224 asserted below.
struct IMAGE_OPTIONAL_HEADER32 {
  std::uint16_t Magic;
  std::uint8_t MajorLinkerVersion;
  std::uint8_t MinorLinkerVersion;
  std::uint32_t SizeOfCode;
  std::uint32_t SizeOfInitializedData;
  std::uint32_t SizeOfUninitializedData;
  std::uint32_t AddressOfEntryPoint;
  std::uint32_t BaseOfCode;
  std::uint32_t BaseOfData;
  std::uint32_t ImageBase;
  std::uint32_t SectionAlignment;
  std::uint32_t FileAlignment;
  std::uint16_t MajorOperatingSystemVersion;
  std::uint16_t MinorOperatingSystemVersion;
  std::uint16_t MajorImageVersion;
  std::uint16_t MinorImageVersion;
  std::uint16_t MajorSubsystemVersion;
  std::uint16_t MinorSubsystemVersion;
  std::uint32_t Win32VersionValue;
  std::uint32_t SizeOfImage;
  std::uint32_t SizeOfHeaders;
  std::uint32_t CheckSum;
  std::uint16_t Subsystem;
  std::uint16_t DllCharacteristics;
  std::uint32_t SizeOfStackReserve;
  std::uint32_t SizeOfStackCommit;
  std::uint32_t SizeOfHeapReserve;
  std::uint32_t SizeOfHeapCommit;
  std::uint32_t LoaderFlags;
  std::uint32_t NumberOfRvaAndSizes;
  IMAGE_DATA_DIRECTORY DataDirectory[IMAGE_NUMBEROF_DIRECTORY_ENTRIES];
};

// The 64-bit optional header: no BaseOfData, and 64-bit ImageBase and stack and heap sizes.
#pragma pack(push, 4)
struct IMAGE_OPTIONAL_HEADER64 {
  std::uint16_t Magic;
  std::uint8_t MajorLinkerVersion;
  std::uint8_t MinorLinkerVersion;
  std::uint32_t SizeOfCode;
  std::uint32_t SizeOfInitializedData;
  std::uint32_t SizeOfUninitializedData;
  std::uint32_t AddressOfEntryPoint;
  std::uint32_t BaseOfCode;
  // An 8-byte ImageBase at offset 24 takes the place of the 32-bit BaseOfData and ImageBase, so
  // SectionAlignment sits at 32 in both layouts.
  std::uint64_t ImageBase;
  std::uint32_t SectionAlignment;
  std::uint32_t FileAlignment;
  std::uint16_t MajorOperatingSystemVersion;
  std::uint16_t MinorOperatingSystemVersion;
  std::uint16_t MajorImageVersion;
  std::uint16_t MinorImageVersion;
  std::uint16_t MajorSubsystemVersion;
  std::uint16_t MinorSubsystemVersion;
  std::uint32_t Win32VersionValue;
  std::uint32_t SizeOfImage;
  std::uint32_t SizeOfHeaders;
  std::uint32_t CheckSum;
  std::uint16_t Subsystem;
  std::uint16_t DllCharacteristics;
  // These four 64-bit sizes add 16 bytes over the 32-bit header, which moves DataDirectory from 96
  // to 112.
  std::uint64_t SizeOfStackReserve;
  std::uint64_t SizeOfStackCommit;
  std::uint64_t SizeOfHeapReserve;
  std::uint64_t SizeOfHeapCommit;
  std::uint32_t LoaderFlags;
  std::uint32_t NumberOfRvaAndSizes;
  IMAGE_DATA_DIRECTORY DataDirectory[IMAGE_NUMBEROF_DIRECTORY_ENTRIES];
};

// A 4-byte signature and a 20-byte file header put the optional header at offset 24, giving 4 + 20
// + 224 = 248 bytes here.
struct IMAGE_NT_HEADERS32 {
  std::uint32_t Signature;
  IMAGE_FILE_HEADER FileHeader;
  IMAGE_OPTIONAL_HEADER32 OptionalHeader;
};

struct IMAGE_NT_HEADERS64 {
  std::uint32_t Signature;
  IMAGE_FILE_HEADER FileHeader;
  IMAGE_OPTIONAL_HEADER64 OptionalHeader;
};
#pragma pack(pop)

// VirtualAddress and VirtualSize place the section in memory, and PointerToRawData and
// SizeOfRawData locate its bytes in the file. Memory past the raw size is zero.
struct IMAGE_SECTION_HEADER {
  std::uint8_t Name[8];
  std::uint32_t VirtualSize;  // Misc.VirtualSize
  std::uint32_t VirtualAddress;
  std::uint32_t SizeOfRawData;
  std::uint32_t PointerToRawData;
  std::uint32_t PointerToRelocations;
  std::uint32_t PointerToLinenumbers;
  std::uint16_t NumberOfRelocations;
  std::uint16_t NumberOfLinenumbers;
  std::uint32_t Characteristics;
};

// Each block covers one page at VirtualAddress and is followed by (SizeOfBlock - 8) / 2 two-byte
// entries.
struct IMAGE_BASE_RELOCATION {
  std::uint32_t VirtualAddress;
  std::uint32_t SizeOfBlock;
};

struct IMAGE_IMPORT_DESCRIPTOR {
  std::uint32_t OriginalFirstThunk;  // the lookup table; the loader reads FirstThunk instead
  std::uint32_t TimeDateStamp;
  std::uint32_t ForwarderChain;
  std::uint32_t Name;
  // FirstThunk is the table the loader overwrites with resolved addresses.
  std::uint32_t FirstThunk;
};

// AddressOfNames and AddressOfNameOrdinals are parallel arrays of NumberOfNames entries; an
// ordinal taken from the second indexes AddressOfFunctions.
struct IMAGE_EXPORT_DIRECTORY {
  std::uint32_t Characteristics;
  std::uint32_t TimeDateStamp;
  std::uint16_t MajorVersion;
  std::uint16_t MinorVersion;
  std::uint32_t Name;
  std::uint32_t Base;
  std::uint32_t NumberOfFunctions;
  std::uint32_t NumberOfNames;
  std::uint32_t AddressOfFunctions;
  std::uint32_t AddressOfNames;
  std::uint32_t AddressOfNameOrdinals;
};

static_assert(sizeof(IMAGE_DOS_HEADER) == 64);
static_assert(sizeof(IMAGE_FILE_HEADER) == 20);
static_assert(sizeof(IMAGE_OPTIONAL_HEADER32) == 224);
static_assert(sizeof(IMAGE_OPTIONAL_HEADER64) == 240);
static_assert(sizeof(IMAGE_NT_HEADERS32) == 248);
static_assert(sizeof(IMAGE_NT_HEADERS64) == 264);
static_assert(sizeof(IMAGE_SECTION_HEADER) == 40);
static_assert(sizeof(IMAGE_BASE_RELOCATION) == 8);
static_assert(sizeof(IMAGE_IMPORT_DESCRIPTOR) == 20);
static_assert(sizeof(IMAGE_EXPORT_DIRECTORY) == 40);

// These offsets are where the directory array is read from in each layout.
static_assert(offsetof(IMAGE_OPTIONAL_HEADER32, DataDirectory) == 96);
static_assert(offsetof(IMAGE_OPTIONAL_HEADER64, DataDirectory) == 112);
static_assert(offsetof(IMAGE_NT_HEADERS32, OptionalHeader) == 24);
static_assert(offsetof(IMAGE_NT_HEADERS64, OptionalHeader) == 24);

}  // namespace zorvik::look::pe
