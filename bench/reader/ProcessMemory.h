#pragma once
// The memory of a process and every process below it (the browser engine's helpers), from
// /proc: proportional set sizes (shared pages split between their users) and resident sizes.

#include <signal.h>
#include <sys/types.h>
#include <unistd.h>

#include <cstdio>

#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>
#include <string>

namespace zorvik::bench {

struct TreeMemory {
  long pssKb = 0;
  long rssKb = 0;
  int processes = 0;
  std::set<pid_t> below;  // the processes under the root
};

inline pid_t ParentOf(pid_t pid) {
  std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
  std::string line;
  std::getline(stat, line);
  const std::size_t close = line.rfind(')');  // the name may hold blanks and brackets
  if (close == std::string::npos) return 0;
  std::istringstream rest(line.substr(close + 2));
  char state = 0;
  pid_t parent = 0;
  rest >> state >> parent;
  return parent;
}

inline long Field(pid_t pid, const std::string& name) {
  std::ifstream rollup("/proc/" + std::to_string(pid) + "/smaps_rollup");
  for (std::string line; std::getline(rollup, line);) {
    if (line.rfind(name + ":", 0) == 0) return std::stol(line.substr(name.size() + 1));
  }
  return 0;
}

inline TreeMemory MemoryOfTree(pid_t root) {
  std::set<pid_t> tree = {root};
  for (bool grew = true; grew;) {
    grew = false;
    for (const auto& e : std::filesystem::directory_iterator("/proc")) {
      const std::string name = e.path().filename().string();
      if (name.find_first_not_of("0123456789") != std::string::npos) continue;
      const pid_t pid = std::stoi(name);
      if (!tree.contains(pid) && tree.contains(ParentOf(pid))) grew = tree.insert(pid).second;
    }
  }
  TreeMemory m;
  for (pid_t pid : tree) {
    m.pssKb += Field(pid, "Pss");
    m.rssKb += Field(pid, "Rss");
    ++m.processes;
    if (pid != root) m.below.insert(pid);
  }
  return m;
}

// Ends the processes under this one and prints their numbers ("below=1,2,3"), so that the
// caller can wait until they are gone: lingering, they would share the next program's pages.
inline void EndProcessesBelow(const TreeMemory& m) {
  std::string list;
  for (pid_t pid : m.below) {
    ::kill(pid, SIGKILL);
    list += (list.empty() ? "" : ",") + std::to_string(pid);
  }
  std::printf(" below=%s", list.c_str());
}

}  // namespace zorvik::bench
