// Mapping a library image the size of the skin kit: checks, reservation, copy, about 2,000
// relocation sites, 32 imports bound, the entry point, and the release. Beside it, the worst
// inputs of up to 1 MB that the loader's tables allow (written with the tests' image writer),
// each mapped or refused, and export lookups among many names.

#include <benchmark/benchmark.h>
#include <sys/mman.h>

#include <cstdint>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>

#include "look/MemoryLibrary.h"
#include "look/PeFormat.h"
#include "support/PeWriter.h"

namespace {

using zorvik::look::EntryCall;
using zorvik::look::ImportTable;
using zorvik::look::MemoryLibrary;

std::string ReadImage(const char* name) {
  std::ifstream in(std::string(ZORVIK_LOOK_BENCH_IMAGES) + "/" + name, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), {}};
}

extern "C" __attribute__((ms_abi)) int HostF(int v) { return v + 1; }

std::shared_ptr<ImportTable> BulkLibrary(bool pe32Plus) {
  auto table = std::make_shared<ImportTable>();
  for (int i = 0; i < 32; ++i) {
    const std::uintptr_t address =
        pe32Plus ? reinterpret_cast<std::uintptr_t>(&HostF) : 0x7A000000u + 16u * i;
    table->Add("zkbulk.dll", "host_f" + std::to_string(i), address);
  }
  return table;
}

// args: 0 = 32-bit image, 1 = x64 image (its DllMain runs); second: 1 = preferred base taken.
void MapAndUnload(benchmark::State& state) {
  const bool pe32Plus = state.range(0) != 0;
  const bool moved = state.range(1) != 0;
  const std::string image = ReadImage(pe32Plus ? "large64.dll" : "large32.dll");
  MemoryLibrary::Hooks hooks{BulkLibrary(pe32Plus)};
  if (!pe32Plus) hooks.invoker = [](const EntryCall&) { return std::optional<std::int32_t>(1); };
  MemoryLibrary library(hooks);

  void* held = nullptr;
  if (moved) {
    // Take the preferred base so that every site really moves.
    if (!library.LoadFromBytes(image)) state.SkipWithError("image refused");
    const std::uintptr_t base = library.BaseAddress();
    library.Unload();
    held = mmap(reinterpret_cast<void*>(base), 4096, PROT_NONE,
                MAP_PRIVATE | MAP_ANONYMOUS | MAP_FIXED_NOREPLACE, -1, 0);
  }
  for (auto _ : state) {
    if (!library.LoadFromBytes(image)) {
      state.SkipWithError(std::string(ToString(library.LastStatus())).c_str());
      break;
    }
    benchmark::DoNotOptimize(library.BaseAddress());
    library.Unload();
  }
  if (held != nullptr && held != MAP_FAILED) munmap(held, 4096);
  state.counters["image_bytes"] = static_cast<double>(image.size());
}

BENCHMARK(MapAndUnload)
    ->ArgsProduct({{0, 1}, {0, 1}})
    ->ArgNames({"pe32plus", "moved"})
    ->Unit(benchmark::kMicrosecond);

// --- Hostile inputs of up to 1 MB ------------------------------------------------------------

using zorvik::look::test::PeWriter;
namespace pe = zorvik::look::pe;

constexpr std::uint32_t kInputBytes = 1u << 20;

std::uint32_t PutVector(PeWriter& w, const std::vector<std::uint32_t>& v) {
  return w.Put(std::span(reinterpret_cast<const std::uint8_t*>(v.data()), v.size() * 4));
}

// A megabyte of relocation blocks whose HIGHLOW sites are the blocks' own entries.
std::vector<std::uint8_t> ManyRelocations() {
  PeWriter w;
  const std::uint32_t at = w.PutZeros(kInputBytes - 0x1000);
  const std::uint32_t blockBytes = 8 + 2 * 2040;
  std::uint32_t end = at;
  for (std::uint32_t block = at; block + blockBytes <= at + kInputBytes - 0x1000;
       block += blockBytes) {
    w.Patch32(block, block & ~0xFFFu);
    w.Patch32(block + 4, blockBytes);
    for (std::uint32_t e = 0; e < 2040; e += 2) w.Patch32(block + 8 + 2 * e, 0x30003000);
    end = block + blockBytes;
  }
  w.SetDirectory(pe::IMAGE_DIRECTORY_ENTRY_BASERELOC, at, end - at);
  return w.Build();
}

// As many exported names as a megabyte holds.
std::vector<std::uint8_t> ManyExports() {
  PeWriter w;
  const std::uint32_t code = w.PutU32s({0xC3});
  const std::uint32_t dir = w.PutZeros(40);
  std::vector<std::uint32_t> names, functions;
  constexpr std::uint32_t kCount = 60000;
  for (std::uint32_t i = 0; i < kCount; ++i) names.push_back(w.PutString("f" + std::to_string(i)));
  functions.assign(kCount, code);
  const std::uint32_t f = PutVector(w, functions), n = PutVector(w, names);
  const std::uint32_t o = w.PutZeros(2 * kCount);
  const std::uint32_t end = w.PutZeros(0);
  w.Patch32(dir + 20, kCount);
  w.Patch32(dir + 24, kCount);
  w.Patch32(dir + 28, f);
  w.Patch32(dir + 32, n);
  w.Patch32(dir + 36, o);
  w.SetDirectory(pe::IMAGE_DIRECTORY_ENTRY_EXPORT, dir, end - dir);
  return w.Build();
}

// One descriptor whose address table fills a megabyte with imports by ordinal.
std::vector<std::uint8_t> ManyImports() {
  PeWriter w;
  const std::uint32_t name = w.PutString("zkbulk.dll");
  std::vector<std::uint32_t> thunks((kInputBytes - 0x1000) / 4, pe::IMAGE_ORDINAL_FLAG32 | 1);
  thunks.back() = 0;
  const std::uint32_t iat = PutVector(w, thunks);
  const std::uint32_t dir = w.PutU32s({0, 0, 0, name, iat, 0, 0, 0, 0, 0});
  w.SetDirectory(pe::IMAGE_DIRECTORY_ENTRY_IMPORT, dir, 40);
  return w.Build();
}

// Tables that claim nearly 256 MB of zero pages behind a few bytes.
std::vector<std::uint8_t> TablesInZeroPages() {
  PeWriter w;
  w.zeroTail = 0x0FE00000;
  const std::uint32_t dir = w.PutZeros(40);
  const std::uint32_t tail = (w.PutZeros(0) + 0x1FFF) / 0x1000 * 0x1000;
  w.Patch32(dir + 20, 0x3F00000);
  w.Patch32(dir + 24, 0x3F00000);
  w.Patch32(dir + 28, tail);
  w.Patch32(dir + 32, tail);
  w.Patch32(dir + 36, tail);
  w.SetDirectory(pe::IMAGE_DIRECTORY_ENTRY_EXPORT, dir, w.SizeOfImage() - dir);
  return w.Build();
}

// range(0): which input.
void MapOrRefuseHostile(benchmark::State& state) {
  const std::vector<std::uint8_t> image = state.range(0) == 0   ? ManyRelocations()
                                          : state.range(0) == 1 ? ManyExports()
                                          : state.range(0) == 2 ? ManyImports()
                                                                : TablesInZeroPages();
  auto table = std::make_shared<ImportTable>();
  table->AddOrdinal("zkbulk.dll", 1, 0x7A000000);
  MemoryLibrary library({table, [](const EntryCall&) { return std::optional<std::int32_t>(1); }});
  // Take the preferred base, so that every relocation site really moves.
  void* held = mmap(reinterpret_cast<void*>(PeWriter().imageBase), 4096, PROT_NONE,
                    MAP_PRIVATE | MAP_ANONYMOUS | MAP_FIXED_NOREPLACE, -1, 0);
  for (auto _ : state) {
    benchmark::DoNotOptimize(library.LoadFromBytes(image));
    library.Unload();
  }
  if (held != MAP_FAILED) munmap(held, 4096);
  state.SetLabel(std::string(ToString(library.LastStatus())));
  state.counters["input_bytes"] = static_cast<double>(image.size());
}

BENCHMARK(MapOrRefuseHostile)->ArgName("input")->DenseRange(0, 3)->Unit(benchmark::kMillisecond);

// One export lookup among 60,000 names.
void FindExportAmongMany(benchmark::State& state) {
  MemoryLibrary library;
  if (!library.LoadFromBytes(ManyExports())) state.SkipWithError("image refused");
  std::uint32_t i = 0;
  for (auto _ : state) {
    benchmark::DoNotOptimize(library.FindExport("f" + std::to_string(i)));
    i = (i + 7919) % 60000;
  }
}

BENCHMARK(FindExportAmongMany)->Unit(benchmark::kMicrosecond);

}  // namespace
BENCHMARK_MAIN();
