// A book of 2,000 chapters (3 to 6 KB of GBK each, as the site's chapters are) exported to EPUB
// and to TXT, beside floors that write the same bytes from files already made: for the EPUB
// the zip tool ("zip -X -r") and libzip alone on the archive's own files, unpacked in the
// setup; for the TXT a bare write of the finished file's bytes. Each reports its time and how
// far the peak memory grows in a first run (for the zip tool, the child's whole peak); the same
// export of 500 chapters shows that memory follows one chapter, not the book.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>
#include <zip.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <random>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

#include "reader/Export.h"
#include "text/Gbk.h"

namespace {

using namespace zorvik;
namespace fs = std::filesystem;

constexpr std::size_t kChapters = 2000;

// The process's resident memory now and at its peak, in KB.
long StatusKb(const char* field) {
  std::ifstream status("/proc/self/status");
  const std::string prefix = std::string(field) + ":";
  for (std::string line; std::getline(status, line);) {
    if (line.rfind(prefix, 0) == 0) return std::stol(line.substr(prefix.size()));
  }
  return 0;
}

// The peak goes back to the present size (Linux 4.0 and later).
void ResetPeak() { std::ofstream("/proc/self/clear_refs") << "5"; }

// How far the peak memory grows over the resident size while the work runs for the first
// time in a process: in a child of this one, which has exported nothing yet, so that no memory
// freed by an earlier run is there to be taken again.
long FirstRunPeakGrowthKb(const std::function<bool()>& work) {
  int pipe[2];
  if (::pipe(pipe) != 0) return -1;
  const pid_t child = ::fork();
  if (child == 0) {
    ResetPeak();
    const long before = StatusKb("VmRSS");
    const long growth = work() ? StatusKb("VmHWM") - before : -1;
    const bool sent = ::write(pipe[1], &growth, sizeof growth) == sizeof growth;
    ::_exit(sent ? 0 : 1);
  }
  ::close(pipe[1]);
  long growth = -1;
  if (::read(pipe[0], &growth, sizeof growth) != sizeof growth) growth = -1;
  ::close(pipe[0]);
  ::waitpid(child, nullptr, 0);
  return growth;
}

// Chinese text as a chapter of the site: sentences of common characters (the frequent ones far
// more often, as in prose) ending in "，" or "。", paragraphs indented by four "&nbsp;" and
// separated by "<br><br>".
std::string ChapterText(std::mt19937& random) {
  static const std::string comma = text::Gbk("，"), stop = text::Gbk("。");
  std::uniform_int_distribution<std::size_t> size(3000, 6000);
  std::uniform_int_distribution<int> sentence(6, 24), sentences(2, 6);
  std::uniform_real_distribution<double> pick(0.0, 1.0);
  const std::size_t target = size(random);
  std::string text;
  while (text.size() < target) {
    text += "&nbsp;&nbsp;&nbsp;&nbsp;";
    for (int s = sentences(random); s > 0; --s) {
      for (int n = sentence(random); n > 0; --n) {
        const double u = pick(random);
        const int index = static_cast<int>(3755 * u * u * u);  // GB2312's first level
        text += static_cast<char>(0xB0 + index / 94);
        text += static_cast<char>(0xA1 + index % 94);
      }
      text += s > 1 ? comma : stop;
    }
    text += "<br><br>";
  }
  return text + "<br><br>";
}

struct Setup;
bool ExportEpub(const Setup& s, std::size_t chapters);
bool LibzipFloor(const Setup& s);
bool ExportTxt(const Setup& s, reader::ExportFormat format);
bool TxtWriteFloor(const Setup& s);

struct Setup {
  fs::path folder;
  reader::ExportBook book;
  std::vector<std::string> entries;          // the EPUB's files, in its order
  fs::path unpacked;                         // ... as files
  std::string txt;                           // the finished TXT's bytes (UTF-8)
  std::map<std::string, long> peakGrowthKb;  // by benchmark, measured before any of them runs

  Setup() {
    std::string pattern = (fs::temp_directory_path() / "zorvik-export-bench-XXXXXX").string();
    if (!::mkdtemp(pattern.data())) throw std::runtime_error("cannot make a temporary folder");
    folder = pattern;
    fs::create_directory(folder / "chapters");
    std::mt19937 random(2000);
    book.id = "88";
    book.title = text::Gbk("长河落日");
    book.author = text::Gbk("某某");
    book.introduction = ChapterText(random).substr(0, 600);
    book.cover = "\xFF\xD8\xFF\xE0" + std::string(40 * 1024, '\x55');  // a cover's size
    for (std::size_t i = 0; i < kChapters; ++i) {
      const fs::path file = folder / "chapters" / (std::to_string(i + 1) + ".txt");
      std::ofstream(file, std::ios::binary) << ChapterText(random);
      book.chapters.push_back(
          {text::Utf8ToGbk("第" + std::to_string(i + 1) + "章 风起于青萍之末"), file});
    }
    // The references are made in a child too: this process exports nothing before it measures.
    const fs::path epub = folder / "reference.epub";
    if (FirstRunPeakGrowthKb([&] {
          return reader::ExportBookTo(book, reader::ExportFormat::kEpub, epub).ok &&
                 reader::ExportBookTo(book, reader::ExportFormat::kTxtUtf8,
                                      folder / "reference.txt")
                     .ok;
        }) < 0) {
      throw std::runtime_error("the reference export failed");
    }
    unpacked = folder / "unpacked";
    const std::string unzip = "unzip -q '" + epub.string() + "' -d '" + unpacked.string() +
                              "' && unzip -Z1 '" + epub.string() + "'";
    FILE* list = ::popen(unzip.c_str(), "r");
    char line[512];
    while (list && std::fgets(line, sizeof line, list)) {
      entries.emplace_back(line, std::strcspn(line, "\n"));
    }
    if (!list || ::pclose(list) != 0) throw std::runtime_error("unzip failed");
    std::ifstream in(folder / "reference.txt", std::ios::binary);
    std::ostringstream bytes;
    bytes << in.rdbuf();
    txt = bytes.str();

    peakGrowthKb["epub/2000"] = FirstRunPeakGrowthKb([&] { return ExportEpub(*this, kChapters); });
    peakGrowthKb["epub/500"] = FirstRunPeakGrowthKb([&] { return ExportEpub(*this, 500); });
    peakGrowthKb["libzip"] = FirstRunPeakGrowthKb([&] { return LibzipFloor(*this); });
    peakGrowthKb["txt/utf8"] =
        FirstRunPeakGrowthKb([&] { return ExportTxt(*this, reader::ExportFormat::kTxtUtf8); });
    peakGrowthKb["txt/gbk"] =
        FirstRunPeakGrowthKb([&] { return ExportTxt(*this, reader::ExportFormat::kTxtGbk); });
    peakGrowthKb["txt/floor"] = FirstRunPeakGrowthKb([&] { return TxtWriteFloor(*this); });
  }
  ~Setup() {
    std::error_code ignored;
    fs::remove_all(folder, ignored);
  }
};

Setup& Book() {
  static Setup setup;
  return setup;
}

bool ExportEpub(const Setup& s, std::size_t chapters) {
  reader::ExportBook book = s.book;
  book.chapters.resize(chapters);
  return reader::ExportBookTo(book, reader::ExportFormat::kEpub, s.folder / "book.epub").ok;
}

// libzip alone: the same files, in the same order and with the same compression, from disk.
bool LibzipFloor(const Setup& s) {
  int code = 0;
  const fs::path out = s.folder / "libzip.zip";
  zip_t* archive = zip_open(out.c_str(), ZIP_CREATE | ZIP_TRUNCATE, &code);
  if (archive == nullptr) return false;
  for (const std::string& name : s.entries) {
    const std::string path = (s.unpacked / name).string();
    const zip_int64_t index = zip_file_add(
        archive, name.c_str(), zip_source_file(archive, path.c_str(), 0, -1), ZIP_FL_ENC_UTF_8);
    const bool stored = name == "mimetype" || name.ends_with(".jpg");
    if (index < 0 ||
        zip_set_file_compression(archive, static_cast<zip_uint64_t>(index),
                                 stored ? ZIP_CM_STORE : ZIP_CM_DEFLATE, stored ? 0 : 6) != 0) {
      zip_discard(archive);
      return false;
    }
  }
  if (zip_close(archive) == 0) return true;
  zip_discard(archive);
  return false;
}

bool ExportTxt(const Setup& s, reader::ExportFormat format) {
  return reader::ExportBookTo(s.book, format, s.folder / "book.txt").ok;
}

// The finished TXT's bytes written to a new file in 64 KB pieces, and renamed.
bool TxtWriteFloor(const Setup& s) {
  const fs::path out = s.folder / "floor.txt", fresh = s.folder / ".floor.txt.new";
  const int fd = ::open(fresh.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
  bool written = fd >= 0;
  for (std::size_t at = 0; written && at < s.txt.size(); at += 1 << 16) {
    const std::size_t n = std::min<std::size_t>(1 << 16, s.txt.size() - at);
    written = ::write(fd, s.txt.data() + at, n) == static_cast<ssize_t>(n);
  }
  return ::close(fd) == 0 && written && std::rename(fresh.c_str(), out.c_str()) == 0;
}

void Report(benchmark::State& state, const std::string& name, const fs::path& file) {
  state.counters["peak_growth_KB"] = static_cast<double>(Book().peakGrowthKb.at(name));
  state.counters["MB"] = static_cast<double>(fs::file_size(file)) / 1e6;
}

void BM_ExportEpub(benchmark::State& state) {
  const Setup& s = Book();
  const auto chapters = static_cast<std::size_t>(state.range(0));
  for (auto _ : state) {
    if (!ExportEpub(s, chapters)) state.SkipWithError("the export failed");
  }
  Report(state, "epub/" + std::to_string(chapters), s.folder / "book.epub");
}
BENCHMARK(BM_ExportEpub)->Arg(kChapters)->Arg(500)->Unit(benchmark::kMillisecond)->UseRealTime();

// The zip tool on the unpacked files; its peak is the kernel's account of the child.
void BM_ZipToolFloor(benchmark::State& state) {
  const Setup& s = Book();
  const fs::path out = s.folder / "zip-tool.zip";
  long childPeak = 0;
  for (auto _ : state) {
    state.PauseTiming();
    fs::remove(out);  // zip would otherwise update the last run's archive
    state.ResumeTiming();
    const pid_t child = ::fork();
    if (child == 0) {
      if (::chdir(s.unpacked.c_str()) != 0) ::_exit(127);
      ::execlp("zip", "zip", "-X", "-r", "-q", out.c_str(), "mimetype", "META-INF", "OEBPS",
               static_cast<char*>(nullptr));
      ::_exit(127);
    }
    int status = 0;
    rusage usage{};
    ::wait4(child, &status, 0, &usage);
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) state.SkipWithError("zip failed");
    childPeak = std::max(childPeak, usage.ru_maxrss);
  }
  state.counters["child_peak_KB"] = static_cast<double>(childPeak);
  state.counters["MB"] = static_cast<double>(fs::file_size(out)) / 1e6;
}
BENCHMARK(BM_ZipToolFloor)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_LibzipFloor(benchmark::State& state) {
  const Setup& s = Book();
  for (auto _ : state) {
    if (!LibzipFloor(s)) state.SkipWithError("libzip failed");
  }
  Report(state, "libzip", s.folder / "libzip.zip");
}
BENCHMARK(BM_LibzipFloor)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_ExportTxt(benchmark::State& state) {
  const Setup& s = Book();
  const auto format = static_cast<reader::ExportFormat>(state.range(0));
  for (auto _ : state) {
    if (!ExportTxt(s, format)) state.SkipWithError("the export failed");
  }
  const bool gbk = format == reader::ExportFormat::kTxtGbk;
  state.SetLabel(gbk ? "GBK" : "UTF-8");
  Report(state, gbk ? "txt/gbk" : "txt/utf8", s.folder / "book.txt");
}
BENCHMARK(BM_ExportTxt)
    ->Arg(static_cast<int>(reader::ExportFormat::kTxtUtf8))
    ->Arg(static_cast<int>(reader::ExportFormat::kTxtGbk))
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

void BM_TxtWriteFloor(benchmark::State& state) {
  const Setup& s = Book();
  for (auto _ : state) {
    if (!TxtWriteFloor(s)) state.SkipWithError("write failed");
  }
  Report(state, "txt/floor", s.folder / "floor.txt");
}
BENCHMARK(BM_TxtWriteFloor)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

BENCHMARK_MAIN();
