// The list parsers (the whole Parse*Page: rows, fields, page numbers) on the demo site's real
// catalogue, ranking and search pages, beside a memmem scan of the same bytes (the floor any
// reading of the page pays) and the row pattern alone; and on hostile pages of 1 and 50 MB:
// rows that never close, rows full of field markers, rows of 30,000 line breaks.
#include <benchmark/benchmark.h>

#include <cstring>
#include <functional>
#include <string>

#include "DemoSite.h"
#include "ListPages.h"
#include "catalog/ListParsers.h"
#include "text/Gbk.h"
#include "text/Patterns.h"

namespace {

using namespace zorvik;
using text::Gbk;

enum Kind { kCatalog, kRanking, kSearch };

const demo::DemoSite& Site() {
  static const demo::DemoSite site;  // not started: its pages are rendered in memory
  return site;
}

std::string RealPage(Kind kind) {
  const demo::ListPages& lists = Site().Lists();
  switch (kind) {
    case kCatalog:
      return lists.ListPage(1, 1);
    case kRanking:
      return lists.Ranking(1);
    case kSearch:
      return lists.Search(Gbk("之"), 1, 1);
  }
  return {};
}

catalog::ListPage Parse(Kind kind, std::string_view page) {
  switch (kind) {
    case kCatalog:
      return catalog::ParseCatalogPage(page);
    case kRanking:
      return catalog::ParseRankingPage(page);
    case kSearch:
      return catalog::ParseSearchPage(page);
  }
  return {};
}

// The row patterns the parsers use.
const char* RowPattern(Kind kind) {
  switch (kind) {
    case kCatalog:
      return "<li class=\"fl tl pd8 lm\" style=\"width:48%;\"><a href=\"(.*?)\">(.*?)</a>  "
             "&nbsp;&nbsp;  <a href=\"(.*?)\">(.*?)</a></li><li class=\"fl tr\" "
             "style=\"width:18%;\">(.*?)</li><li class=\"fl tc\" style=\"width:10%;\">(.*?)<a "
             "href=\"(.*?)\" class=\"(.*?)\">(.*?)</a>(.*?)</li><li class=\"fl tc\" "
             "style=\"width:7%;\">(.*?)</li><li class=\"fr tr pd6\" style=\"width:4%;\"><font "
             "color=(.*?)>(.*?)</font></li>";
    case kRanking:
      return "<ul class=\"ulmul\" style=\"width:100%;border-bottom: 1px #9bc9df dashed;\" "
             "onMouseOver=\"this.style.backgroundColor='#dbedf5';\" "
             "onmouseout=\"this.style.backgroundColor=''\">(.*?)</ul>\r\n";
    case kSearch:
      return "<ul class=\"pd10 pd8\" style=\"border-bottom: 1px #DDD dashed;\">\r\n<li "
             "class=\"tl\" style=\"line-height:28px;\">(.*?)</ul>";
  }
  return "";
}

// The first row of a real page, from its opening to its closing.
std::string FirstRow(Kind kind) {
  const std::string page = RealPage(kind);
  const std::string open = kind == kCatalog   ? "<li class=\"fl tl pd8 lm\""
                           : kind == kRanking ? "<ul class=\"ulmul\""
                                              : "<ul class=\"pd10 pd8\"";
  const size_t from = page.find(open);
  const std::string close = kind == kCatalog ? "</font></li>" : "</ul>\r\n";
  return page.substr(from, page.find(close, from) + close.size() - from);
}

// A hostile page of about `size` bytes: the real page's head and tail around rows made by
// `row` (given the row number).
std::string Hostile(Kind kind, size_t size, const std::function<std::string(int)>& row) {
  const std::string page = RealPage(kind);
  const std::string first = FirstRow(kind);
  const size_t at = page.find(first);
  std::string out = page.substr(0, at);
  out.reserve(size + page.size());
  for (int i = 0; out.size() < size; ++i) out += row(i);
  return out + page.substr(at);
}

// Rows that open and never close: two thirds of a real row, then ordinary markup.
std::string UnclosedRows(Kind kind, size_t size) {
  const std::string cut = FirstRow(kind).substr(0, FirstRow(kind).size() * 2 / 3);
  return Hostile(kind, size,
                 [&](int) { return cut + "\r\n<p>" + std::string(200, 'x') + "</p>\r\n"; });
}

// Where the title starts in a row.
size_t TitleAt(Kind kind, const std::string& row) {
  return kind == kCatalog ? row.find("Index.aspx\">") + 12 : row.find("#006699\">") + 9;
}

// Real rows whose title holds every field marker of the row, again and again (60 KB a row).
std::string MarkerRows(Kind kind, size_t size) {
  const std::string row = FirstRow(kind);
  const std::string markers =
      "style=\"width:48%;\"><a href=\"/Book/Index.aspx\">.shtml\">style=\"width:18%;\">"
      "style=\"width:7%;\">width:42%;\"><a href=\"/Book/#006699\">SearchKey=_blank\">"
      ".aspx\">line-height:28px;\"><a href=\"/Book/\r\n";
  std::string fill;
  while (fill.size() < 60000) fill += markers;
  const size_t titleAt = TitleAt(kind, row);
  const std::string full = row.substr(0, titleAt) + fill + row.substr(titleAt);
  return Hostile(kind, size, [&](int) { return full; });
}

// Real rows with 30,000 line breaks in their title.
std::string LineBreakRows(Kind kind, size_t size) {
  const std::string row = FirstRow(kind);
  const size_t titleAt = TitleAt(kind, row);
  std::string breaks;
  for (int i = 0; i < 30000; ++i) breaks += "\r\n";
  const std::string full = row.substr(0, titleAt) + breaks + row.substr(titleAt);
  return Hostile(kind, size, [&](int) { return full; });
}

void Report(benchmark::State& state, const std::string& page) {
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) *
                          static_cast<int64_t>(page.size()));
  state.counters["page_KB"] = static_cast<double>(page.size()) / 1024;
}

// range(0): the kind of page.
void BM_MemmemScan(benchmark::State& state) {
  const std::string page = RealPage(static_cast<Kind>(state.range(0)));
  const std::string needle = "</font></li>\r\n</ul>absent";
  for (auto _ : state) {
    benchmark::DoNotOptimize(memmem(page.data(), page.size(), needle.data(), needle.size()));
  }
  Report(state, page);
}

void BM_RowPattern(benchmark::State& state) {
  const Kind kind = static_cast<Kind>(state.range(0));
  const std::string page = RealPage(kind);
  const text::Pattern pattern(RowPattern(kind));
  for (auto _ : state) benchmark::DoNotOptimize(pattern.AllMatches(page));
  Report(state, page);
}

void BM_FullParse(benchmark::State& state) {
  const Kind kind = static_cast<Kind>(state.range(0));
  const std::string page = RealPage(kind);
  size_t rows = 0;
  for (auto _ : state) {
    catalog::ListPage parsed = Parse(kind, page);
    rows = parsed.rows.size();
    benchmark::DoNotOptimize(parsed);
  }
  if (rows == 0) state.SkipWithError("no rows parsed");
  state.counters["rows"] = static_cast<double>(rows);
  Report(state, page);
}

// range(0): the kind of page; range(1): MB.
template <std::string (*Make)(Kind, size_t)>
void BM_Hostile(benchmark::State& state) {
  const Kind kind = static_cast<Kind>(state.range(0));
  const std::string page = Make(kind, static_cast<size_t>(state.range(1)) << 20);
  size_t rows = 0;
  for (auto _ : state) {
    catalog::ListPage parsed = Parse(kind, page);
    rows = parsed.rows.size();
    benchmark::DoNotOptimize(parsed);
  }
  state.counters["rows"] = static_cast<double>(rows);
  Report(state, page);
}

void Kinds(benchmark::internal::Benchmark* b) {
  b->ArgName("page")->DenseRange(kCatalog, kSearch)->Unit(benchmark::kMicrosecond);
}

void HostileSizes(benchmark::internal::Benchmark* b) {
  b->ArgNames({"page", "MB"})
      ->ArgsProduct({{kCatalog, kRanking, kSearch}, {1, 50}})
      ->Unit(benchmark::kMillisecond)
      ->Iterations(1);
}

BENCHMARK(BM_MemmemScan)->Apply(Kinds);
BENCHMARK(BM_RowPattern)->Apply(Kinds);
BENCHMARK(BM_FullParse)->Apply(Kinds);
BENCHMARK(BM_Hostile<UnclosedRows>)->Name("BM_UnclosedRows")->Apply(HostileSizes);
BENCHMARK(BM_Hostile<MarkerRows>)->Name("BM_MarkerRows")->Apply(HostileSizes);
BENCHMARK(BM_Hostile<LineBreakRows>)->Name("BM_LineBreakRows")->Apply(HostileSizes);

}  // namespace

BENCHMARK_MAIN();
