// The row pattern routine on realistic and broken pages, beside a plain memmem scan of the same
// bytes (the floor any search over the page pays).
#include <benchmark/benchmark.h>

#include <cstring>

#include "net/PageFixtures.h"
#include "text/Patterns.h"

namespace {

void Report(benchmark::State& state, const std::string& page) {
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) *
                          static_cast<int64_t>(page.size()));
  state.counters["page_KB"] = static_cast<double>(page.size()) / 1024;
}

void BM_CatalogPage(benchmark::State& state) {
  const std::string page = zorvik::test::CatalogPage();
  zorvik::text::Pattern pattern(zorvik::test::kCatalogRowPattern);
  for (auto _ : state) benchmark::DoNotOptimize(pattern.AllMatches(page));
  Report(state, page);
}

void BM_ChapterList2000(benchmark::State& state) {
  const std::string page = zorvik::test::ChapterList(2000);
  zorvik::text::Pattern pattern(zorvik::test::kChapterRowPattern);
  for (auto _ : state) benchmark::DoNotOptimize(pattern.AllMatches(page));
  Report(state, page);
}

void BM_MemmemScanCatalogPage(benchmark::State& state) {
  const std::string page = zorvik::test::CatalogPage();
  const std::string needle = "</font></li>\r\n</ul>";  // absent: scans the whole page
  for (auto _ : state) {
    benchmark::DoNotOptimize(memmem(page.data(), page.size(), needle.data(), needle.size()));
  }
  Report(state, page);
}

void BM_BrokenCatalogPage(benchmark::State& state) {
  const std::string page =
      zorvik::test::BrokenCatalogPage(static_cast<size_t>(state.range(0)) << 20);
  zorvik::text::Pattern pattern(zorvik::test::kCatalogRowPattern);
  for (auto _ : state) benchmark::DoNotOptimize(pattern.AllMatches(page));
  Report(state, page);
}

// Searches the engine gives up on (PatternsTest's EngineLimitGivesTheMatchesSoFar): each ends
// at the engine's limit, with the matches found before it.
void BM_EngineLimit(benchmark::State& state) {
  std::string runs;
  for (int i = 0; i < 2000; ++i) runs += std::string(18, 'y') + "x";
  const std::string xs(100000, 'x');
  const std::string nested = "z" + std::string(40, 'x');
  for (auto _ : state) {
    benchmark::DoNotOptimize(zorvik::text::Pattern("z|(x+x+)+y").AllMatches(nested));
    benchmark::DoNotOptimize(zorvik::text::Pattern("(.*?)*y").AllMatches(xs));
    benchmark::DoNotOptimize(zorvik::text::Pattern("x|(y+y+)+z").AllMatches(runs));
  }
}

BENCHMARK(BM_CatalogPage);
BENCHMARK(BM_ChapterList2000);
BENCHMARK(BM_MemmemScanCatalogPage);
BENCHMARK(BM_BrokenCatalogPage)->Arg(1)->Arg(50)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_EngineLimit)->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace

BENCHMARK_MAIN();
