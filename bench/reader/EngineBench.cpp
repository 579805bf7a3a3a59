// The first chapter of a run and the memory of the reader with one chapter shown, each beside
// a bare program that shows the same file in the same engine. Each iteration runs the reader
// program against the demo site (in this process, on loopback) as a child, then the bare
// program on the file the reader wrote; the bare fetches of the chapter and the template are
// taken in between.

#include <benchmark/benchmark.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "Catalogue.h"
#include "DemoSite.h"
#include "ListPages.h"
#include "net/Fetch.h"

extern char** environ;

namespace {

using namespace zorvik;
using Clock = std::chrono::steady_clock;

// Waits until the processes ("1,2,3") have gone, for at most two seconds.
void WaitUntilGone(const std::string& list) {
  std::istringstream pids(list);
  const auto deadline = Clock::now() + std::chrono::seconds(2);
  for (std::string pid; std::getline(pids, pid, ',');) {
    while (::kill(std::stoi(pid), 0) == 0 && Clock::now() < deadline)
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
}

// Runs the program and reads its one line of "name=value" figures; empty when it failed.
std::map<std::string, double> RunChild(std::vector<std::string> args) {
  int out[2];
  if (::pipe(out) != 0) return {};
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, out[1], STDOUT_FILENO);
  posix_spawn_file_actions_addclose(&actions, out[0]);
  std::vector<char*> argv;
  for (std::string& a : args) argv.push_back(a.data());
  argv.push_back(nullptr);
  pid_t pid = 0;
  const int spawned = posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  ::close(out[1]);
  std::string text;
  char buf[512];
  for (ssize_t n; spawned == 0 && (n = ::read(out[0], buf, sizeof buf)) > 0;) text.append(buf, n);
  ::close(out[0]);
  int status = 0;
  if (spawned != 0 || ::waitpid(pid, &status, 0) != pid || !WIFEXITED(status) ||
      WEXITSTATUS(status) != 0)
    return {};
  std::map<std::string, double> figures;
  std::istringstream words(text);
  for (std::string w; words >> w;) {
    const std::size_t eq = w.find('=');
    if (eq == std::string::npos) continue;
    if (w.rfind("below=", 0) == 0) {
      WaitUntilGone(w.substr(eq + 1));
    } else {
      figures[w.substr(0, eq)] = std::stod(w.substr(eq + 1));
    }
  }
  return figures;
}

double Ms(Clock::duration d) { return std::chrono::duration<double, std::milli>(d).count(); }

void FirstChapterAndMemory(benchmark::State& state) {
  demo::DemoSite site;
  if (!site.Start()) {
    state.SkipWithError("the demo site did not start");
    return;
  }
  const std::filesystem::path data = [] {
    char pattern[] = "/tmp/zorvik-reader-engine-XXXXXX";
    return std::filesystem::path(::mkdtemp(pattern));
  }();
  ::setenv("XDG_DATA_HOME", data.c_str(), 1);
  ::setenv("ZORVIK_SITE_BASE", site.SiteBase().c_str(), 1);
  ::setenv("ZORVIK_SERVICE_BASE", site.ServiceBase().c_str(), 1);
  net::SetCookieFile((data / "cookies.txt").string());
  // The first book of the latest updates, its first chapter.
  const demo::Book& book = *site.Lists().ListBooks(0)[0];
  const std::string name = std::to_string(demo::Catalogue::ChapterId(book, 1)) + ".shtml";
  const std::string file = (data / "zorvik" / name).string();

  std::map<std::string, double> sum;
  for (auto _ : state) {
    std::filesystem::remove(file);
    const auto reader = RunChild({ZORVIK_ENGINE_READER});
    const Clock::time_point t0 = Clock::now();
    benchmark::DoNotOptimize(
        net::FetchPage(site.SiteBase() + demo::Catalogue::ChapterPath(book, 1)));
    benchmark::DoNotOptimize(net::FetchPage(site.ServiceBase() + "/ad/pagewisp/pagewisp.html"));
    const double fetches = Ms(Clock::now() - t0);
    const auto bare = RunChild({ZORVIK_ENGINE_BARE, file});
    if (reader.empty() || bare.empty()) {
      state.SkipWithError("a program did not report");
      return;
    }
    state.SetIterationTime(reader.at("first_chapter_ms") / 1000);
    sum["bare_fetches_ms"] += fetches;
    sum["bare_engine_cold_load_ms"] += bare.at("cold_load_ms");
    sum["reader_pss_MB"] += reader.at("pss_kb") / 1024;
    sum["bare_pss_MB"] += bare.at("pss_kb") / 1024;
    sum["reader_rss_MB"] += reader.at("rss_kb") / 1024;
    sum["bare_rss_MB"] += bare.at("rss_kb") / 1024;
    sum["reader_processes"] += reader.at("processes");
    sum["bare_processes"] += bare.at("processes");
  }
  const double n = static_cast<double>(state.iterations());
  for (const auto& [k, v] : sum) state.counters[k] = v / n;
  state.counters["floor_ms"] = (sum["bare_fetches_ms"] + sum["bare_engine_cold_load_ms"]) / n + 5;
  state.counters["pss_ratio"] = sum["reader_pss_MB"] / sum["bare_pss_MB"];
  state.counters["rss_ratio"] = sum["reader_rss_MB"] / sum["bare_rss_MB"];
  state.counters["ratio_floor"] = 1.2;
  std::error_code ignored;
  std::filesystem::remove_all(data, ignored);
}

void Environment() {
  if (!std::getenv("DISPLAY") && !std::getenv("WAYLAND_DISPLAY"))
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
}
const int kEnvironment = (Environment(), 0);

}  // namespace

BENCHMARK(FirstChapterAndMemory)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(5);

BENCHMARK_MAIN();
