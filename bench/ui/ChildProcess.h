#pragma once
// For the start benchmarks: runs a program as a child process and reports how long it took
// to end, the processor time it used and its peak memory; and the environment it starts in.

#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>

#include <chrono>
#include <cstdlib>
#include <string>
#include <vector>

extern char** environ;

namespace zorvik::bench {

struct ChildRun {
  double seconds = 0;
  double cpuSeconds = 0;  // user and system: on a busy machine the steadier figure
  double peakMegabytes = 0;
  bool ok = false;  // it ended with exit code 0
};

inline ChildRun RunChild(const char* program, std::vector<std::string> args = {}) {
  ChildRun run;
  std::vector<char*> argv = {const_cast<char*>(program)};
  for (std::string& a : args) argv.push_back(a.data());
  argv.push_back(nullptr);
  const auto start = std::chrono::steady_clock::now();
  pid_t pid = 0;
  if (posix_spawn(&pid, program, nullptr, nullptr, argv.data(), environ) != 0) return run;
  int status = 0;
  rusage usage{};
  if (wait4(pid, &status, 0, &usage) != pid) return run;
  run.seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  run.cpuSeconds = usage.ru_utime.tv_sec + usage.ru_stime.tv_sec +
                   (usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
  run.peakMegabytes = usage.ru_maxrss / 1024.0;
  run.ok = WIFEXITED(status) && WEXITSTATUS(status) == 0;
  return run;
}

// The environment the started programs see. No desktop: the offscreen platform. The site is
// a closed loopback port, so nothing the main window may start loading keeps the program busy.
inline int StartEnvironment() {
  if (!std::getenv("DISPLAY") && !std::getenv("WAYLAND_DISPLAY"))
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
  setenv("ZORVIK_SITE_BASE", "http://127.0.0.1:9", 0);
  setenv("ZORVIK_SERVICE_BASE", "http://127.0.0.1:9", 0);
  return 0;
}

}  // namespace zorvik::bench
