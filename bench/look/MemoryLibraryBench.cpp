// Mapping a library image the size of the skin kit: checks, reservation, copy, about 2,000
// relocation sites, 32 imports bound, the entry point, and the release.

#include <benchmark/benchmark.h>
#include <sys/mman.h>

#include <cstdint>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>

#include "look/MemoryLibrary.h"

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

}  // namespace
BENCHMARK_MAIN();
