// The fetch routine's limits, measured beside their floors:
// - the peak memory of a fetch while a server sends a body that never ends, beside its peak on
//   a normal catalogue page and the bound it must keep (1.2 times the normal peak plus the
//   body limit); each fetch runs in a fresh child process of this program, which reports the
//   peak of its own resident memory;
// - how long the fetch takes to give up on that endless body, beside reading as many bytes
//   from a bare socket;
// - the catalogue page fetched by the routine as it stood before its limits and as it stands
//   now, in turns within one loop, so both see the same machine at the same moments.
// The demo site and the raw server run in this process on loopback.
#include <benchmark/benchmark.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <tuple>

#include "DemoSite.h"
#include "net/Fetch.h"
#include "net/RawServer.h"

extern char** environ;

#ifdef ZORVIK_FETCH_BEFORE
namespace zorvik_before::net {
// The routine as it stood before (built from the repository's history by FetchBefore.cmake).
std::string FetchPage(std::string_view url, std::string_view method, std::string_view proxy,
                      std::string_view headers, std::string_view body,
                      std::string* responseHeaders);
void SetCookieFile(std::string path);
}  // namespace zorvik_before::net
#endif

namespace {

using namespace zorvik;
using Clock = std::chrono::steady_clock;

// A private folder for the cookie files of this run.
const std::string& CookieFolder() {
  static const std::string folder = [] {
    char name[] = "/tmp/zorvik-fetch-bench-XXXXXX";
    return std::string(mkdtemp(name));
  }();
  return folder;
}

demo::DemoSite& Site() {
  static demo::DemoSite* site = [] {
    auto* s = new demo::DemoSite;
    if (!s->Start()) {
      std::fprintf(stderr, "demo site: %s\n", s->Error().c_str());
      std::exit(1);
    }
    return s;
  }();
  return *site;
}

std::string CataloguePage() {
  return Site().SiteBase() + "/Book/ShowBookList.aspx?tclassid=1&page=1";
}

long PeakKilobytes() {
  std::ifstream status("/proc/self/status");
  std::string line;
  while (std::getline(status, line)) {
    if (line.rfind("VmHWM:", 0) == 0) return std::atol(line.c_str() + 6);
  }
  return -1;
}

// The child: one fetch, then "<peak kB> <body bytes>" on standard output.
int PeakChild(const char* url, const char* cookieFile) {
  net::SetCookieFile(cookieFile);
  std::string body = net::FetchPageBytes(url);
  std::printf("%ld %zu\n", PeakKilobytes(), body.size());
  return 0;
}

// Runs the child for url; its peak in kB and the bytes it got, or -1.
std::pair<long, size_t> PeakOfAFetch(const std::string& url) {
  int out[2];
  if (pipe(out) != 0) return {-1, 0};
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, out[1], 1);
  posix_spawn_file_actions_addclose(&actions, out[0]);
  const std::string cookies = CookieFolder() + "/child-cookies.txt";
  const char* argv[] = {"/proc/self/exe", "--peak-child", url.c_str(), cookies.c_str(), nullptr};
  pid_t pid = 0;
  int rc =
      posix_spawn(&pid, "/proc/self/exe", &actions, nullptr, const_cast<char**>(argv), environ);
  posix_spawn_file_actions_destroy(&actions);
  close(out[1]);
  std::string text;
  char buf[256];
  for (ssize_t n; rc == 0 && (n = read(out[0], buf, sizeof buf)) > 0;) text.append(buf, n);
  close(out[0]);
  if (rc == 0) waitpid(pid, nullptr, 0);
  long peak = -1;
  size_t bytes = 0;
  if (std::sscanf(text.c_str(), "%ld %zu", &peak, &bytes) != 2) return {-1, 0};
  return {peak, bytes};
}

void BM_PeakMemoryEndlessBodyBesideNormalPage(benchmark::State& state) {
  test::RawServer endless({});
  long normal = 0, hostile = 0;
  size_t normalBytes = 0, hostileBytes = 0;
  for (auto _ : state) {
    std::tie(normal, normalBytes) = PeakOfAFetch(CataloguePage());
    endless.Add(test::EndlessChunkedBody());
    std::tie(hostile, hostileBytes) = PeakOfAFetch(endless.Base() + "/endless");
  }
  if (normal <= 0 || hostile <= 0 || normalBytes == 0 || hostileBytes != 255) {
    state.SkipWithError("a child fetch did not report");
    return;
  }
  const double bound = 1.2 * static_cast<double>(normal) + net::kMaxBodyBytes / 1024.0;
  state.counters["normal_page_MB"] = normal / 1024.0;
  state.counters["endless_body_MB"] = hostile / 1024.0;
  state.counters["bound_MB"] = bound / 1024.0;
  state.counters["within_bound"] = hostile <= bound ? 1 : 0;
}

void BM_EndlessBodyGivingUp(benchmark::State& state) {
  net::SetCookieFile(CookieFolder() + "/cookies.txt");
  test::RawServer endless({});
  for (auto _ : state) {
    state.PauseTiming();
    endless.Add(test::EndlessChunkedBody());
    state.ResumeTiming();
    if (net::FetchPageBytes(endless.Base() + "/endless").size() != 255) {
      state.SkipWithError("the endless body was not refused");
    }
  }
  state.counters["body_limit_MB"] = net::kMaxBodyBytes / 1048576.0;
}

// The floor: the same bytes read from a bare socket into one reused buffer.
void BM_EndlessBodyBareRead(benchmark::State& state) {
  test::RawServer endless({});
  for (auto _ : state) {
    state.PauseTiming();
    endless.Add(test::EndlessChunkedBody());
    state.ResumeTiming();
    int s = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_port = htons(static_cast<uint16_t>(endless.Port()));
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    connect(s, reinterpret_cast<sockaddr*>(&a), sizeof a);
    const std::string request = "GET /endless HTTP/1.1\r\nHost: x\r\n\r\n";
    send(s, request.data(), request.size(), MSG_NOSIGNAL);
    static char buf[2048];
    size_t got = 0;
    for (ssize_t n; got < net::kMaxBodyBytes && (n = recv(s, buf, sizeof buf, 0)) > 0;) got += n;
    close(s);
  }
}

#ifdef ZORVIK_FETCH_BEFORE
// Before and after in turns, the order swapped every round.
void BM_CatalogueFetchBeforeAndAfter(benchmark::State& state) {
  const std::string url = CataloguePage();
  zorvik_before::net::SetCookieFile(CookieFolder() + "/before-cookies.txt");
  net::SetCookieFile(CookieFolder() + "/cookies.txt");
  if (zorvik_before::net::FetchPage(url, {}, {}, {}, {}, nullptr) != net::FetchPage(url)) {
    state.SkipWithError("before and after fetched different pages");
    return;
  }
  std::chrono::nanoseconds before{}, after{};
  int64_t round = 0;
  for (auto _ : state) {
    for (int turn = 0; turn < 2; ++turn) {
      const bool old = (turn + round) % 2 == 0;
      auto t0 = Clock::now();
      benchmark::DoNotOptimize(old ? zorvik_before::net::FetchPage(url, {}, {}, {}, {}, nullptr)
                                   : net::FetchPage(url));
      (old ? before : after) += Clock::now() - t0;
    }
    ++round;
  }
  const double b = std::chrono::duration<double, std::micro>(before).count() / round;
  const double a = std::chrono::duration<double, std::micro>(after).count() / round;
  state.counters["before_us"] = b;
  state.counters["after_us"] = a;
  state.counters["after_over_before"] = a / b;
}
BENCHMARK(BM_CatalogueFetchBeforeAndAfter)->Unit(benchmark::kMicrosecond)->MinTime(3.0);
#endif

void BM_CatalogueFetch(benchmark::State& state) {
  const std::string url = CataloguePage();
  net::SetCookieFile(CookieFolder() + "/cookies.txt");
  for (auto _ : state) benchmark::DoNotOptimize(net::FetchPage(url));
}

BENCHMARK(BM_CatalogueFetch)->Unit(benchmark::kMicrosecond)->MinTime(1.0);
BENCHMARK(BM_PeakMemoryEndlessBodyBesideNormalPage)->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_EndlessBodyGivingUp)->Unit(benchmark::kMillisecond)->MinTime(1.0);
BENCHMARK(BM_EndlessBodyBareRead)->Unit(benchmark::kMillisecond)->MinTime(1.0);

}  // namespace

int main(int argc, char** argv) {
  if (argc == 4 && std::string_view(argv[1]) == "--peak-child") return PeakChild(argv[2], argv[3]);
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  std::filesystem::remove_all(CookieFolder());
  return 0;
}
