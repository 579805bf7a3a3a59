// The GBK text routines on long texts with many matches, beside a memmem scan of the same bytes
// (the floor any search over the text pays). Chapter cleaning runs ReplaceAll on the window
// thread, and the list parsers split rows, so their cost must follow the length of the text.
#include <benchmark/benchmark.h>

#include <cstring>
#include <string>

#include "text/Text.h"

namespace {

using namespace zorvik::text;

// range(0): KiB of text; range(1): 0 ASCII, 1 GBK (double-byte characters between the
// separators). A separator "," every 8 bytes.
std::string Text(const benchmark::State& state) {
  const size_t size = static_cast<size_t>(state.range(0)) << 10;
  const std::string unit = state.range(1) ? "\xD6\xD0\xCE\xC4\xB0\x2C\x61," : "abcdefg,";
  std::string text;
  text.reserve(size + unit.size());
  while (text.size() < size) text += unit;
  return text;
}

void Report(benchmark::State& state, const std::string& text) {
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) *
                          static_cast<int64_t>(text.size()));
}

void BM_MemmemScan(benchmark::State& state) {
  const std::string text = Text(state);
  const std::string needle = ";absent;";
  for (auto _ : state) {
    benchmark::DoNotOptimize(memmem(text.data(), text.size(), needle.data(), needle.size()));
  }
  Report(state, text);
}

void BM_Split(benchmark::State& state) {
  const std::string text = Text(state);
  for (auto _ : state) benchmark::DoNotOptimize(Split(text, ","));
  Report(state, text);
}

void BM_SplitIgnoringCase(benchmark::State& state) {
  const std::string text = Text(state);
  for (auto _ : state) benchmark::DoNotOptimize(Split(text, "g,", true));
  Report(state, text);
}

void BM_ReplaceAll(benchmark::State& state) {
  const std::string text = Text(state);
  for (auto _ : state) benchmark::DoNotOptimize(ReplaceAll(text, ",", "<br>"));
  Report(state, text);
}

void BM_FindEveryMatch(benchmark::State& state) {
  const std::string text = Text(state);
  for (auto _ : state) {
    int n = 0;
    for (int at = Find(text, ","); at != -1; at = Find(text, ",", at + 1)) ++n;
    benchmark::DoNotOptimize(n);
  }
  Report(state, text);
}

void BM_TextAfterLastBetween(benchmark::State& state) {
  const std::string text = Text(state) + "[x]";
  for (auto _ : state) benchmark::DoNotOptimize(TextAfterLastBetween(text, ",", "]"));
  Report(state, text);
}

void BM_LineAt(benchmark::State& state) {
  const std::string plain = Text(state);
  std::string text;
  for (size_t i = 0; i < plain.size(); i += 64) text += plain.substr(i, 64) + "\r\n";
  for (auto _ : state) {
    benchmark::DoNotOptimize(LineAt(text, FindLineContaining(text, "absent") + 9000));
  }
  Report(state, text);
}

void Sizes(benchmark::internal::Benchmark* b) {
  b->ArgNames({"KiB", "gbk"})->ArgsProduct({{64, 1024}, {0, 1}})->Unit(benchmark::kMicrosecond);
}

BENCHMARK(BM_MemmemScan)->Apply(Sizes);
BENCHMARK(BM_Split)->Apply(Sizes);
BENCHMARK(BM_SplitIgnoringCase)->Apply(Sizes);
BENCHMARK(BM_ReplaceAll)->Apply(Sizes);
BENCHMARK(BM_FindEveryMatch)->Apply(Sizes);
BENCHMARK(BM_TextAfterLastBetween)->Apply(Sizes);
BENCHMARK(BM_LineAt)->Apply(Sizes);

}  // namespace

BENCHMARK_MAIN();
