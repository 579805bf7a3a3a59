#pragma once
// zorvik-cli run as a child process: its arguments, its environment (the test's own data
// folder, no ZORVIK_ settings but those given), its output into files read once it has ended.

#include <fcntl.h>
#include <netinet/in.h>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

#include "TestFiles.h"

extern char** environ;

namespace zorvik::cli::test {

namespace fs = std::filesystem;

struct Ran {
  int code = -1;  // the exit status, or 128 and the signal that ended it
  std::string out, err;
};

using test_files::ReadFile;

// A folder of the test's own, removed with everything in it at its end.
class Scratch {
 public:
  Scratch() {
    std::string pattern = (fs::temp_directory_path() / "zorvik-cli-test-XXXXXX").string();
    path_ = ::mkdtemp(pattern.data());
  }
  ~Scratch() {
    std::error_code ignored;
    fs::remove_all(path_, ignored);
  }
  Scratch(const Scratch&) = delete;
  Scratch& operator=(const Scratch&) = delete;
  const fs::path& Path() const { return path_; }

 private:
  fs::path path_;
};

// A child under way; Finish waits for it.
class Child {
 public:
  // The program with these arguments and extra environment (XDG_DATA_HOME given there
  // replaces the default, a folder of the test program's). stdoutFile: where standard output
  // goes instead (e.g. /dev/full).
  Child(const std::vector<std::string>& args, const std::vector<std::string>& env = {},
        const std::string& stdoutFile = {})
      : out_(Files().Path() / ("stdout-" + std::to_string(++Runs()))),
        err_(Files().Path() / ("stderr-" + std::to_string(Runs()))),
        redirected_(!stdoutFile.empty()) {
    std::vector<std::string> all = {ZORVIK_CLI_PROGRAM};
    all.insert(all.end(), args.begin(), args.end());
    std::vector<char*> argv;
    for (std::string& a : all) argv.push_back(a.data());
    argv.push_back(nullptr);
    std::vector<std::string> envStrings;
    bool dataGiven = false;
    for (const std::string& e : env) dataGiven = dataGiven || e.starts_with("XDG_DATA_HOME=");
    if (!dataGiven) envStrings.push_back("XDG_DATA_HOME=" + Files().Path().string());
    for (char** e = environ; *e; ++e) {
      const std::string_view v = *e;
      if (!v.starts_with("XDG_DATA_HOME=") && !v.starts_with("ZORVIK_")) envStrings.emplace_back(v);
    }
    envStrings.insert(envStrings.end(), env.begin(), env.end());
    std::vector<char*> envp;
    for (std::string& e : envStrings) envp.push_back(e.data());
    envp.push_back(nullptr);

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO,
                                     redirected_ ? stdoutFile.c_str() : out_.c_str(),
                                     O_WRONLY | O_CREAT | O_TRUNC, 0600);
    posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, err_.c_str(),
                                     O_WRONLY | O_CREAT | O_TRUNC, 0600);
    if (posix_spawn(&pid_, argv[0], &actions, nullptr, argv.data(), envp.data()) != 0) pid_ = -1;
    posix_spawn_file_actions_destroy(&actions);
  }
  ~Child() { Finish(); }
  Child(const Child&) = delete;
  Child& operator=(const Child&) = delete;

  pid_t Pid() const { return pid_; }
  // Whether it has ended, without waiting.
  bool Ended() {
    if (pid_ < 0) return true;
    if (::waitpid(pid_, &status_, WNOHANG) != pid_) return false;
    pid_ = -1;
    ended_ = true;
    return true;
  }
  Ran Finish() {
    if (pid_ >= 0) {
      ::waitpid(pid_, &status_, 0);
      pid_ = -1;
      ended_ = true;
    }
    Ran run;
    if (ended_) {
      run.code = WIFEXITED(status_) ? WEXITSTATUS(status_) : 128 + WTERMSIG(status_);
    }
    run.out = redirected_ ? "" : ReadFile(out_);
    run.err = ReadFile(err_);
    return run;
  }

 private:
  static Scratch& Files() {
    static Scratch files;
    return files;
  }
  static int& Runs() {
    static int runs = 0;
    return runs;
  }

  fs::path out_, err_;
  bool redirected_ = false;
  pid_t pid_ = -1;
  int status_ = 0;
  bool ended_ = false;
};

inline Ran RunProgram(const std::vector<std::string>& args,
                      const std::vector<std::string>& env = {},
                      const std::string& stdoutFile = {}) {
  return Child(args, env, stdoutFile).Finish();
}

// An address on loopback where nothing listens: a port the system gave out and took back.
inline std::string NothingListens() {
  const int s = ::socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in a{};
  a.sin_family = AF_INET;
  a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  socklen_t size = sizeof a;
  ::bind(s, reinterpret_cast<sockaddr*>(&a), sizeof a);
  ::getsockname(s, reinterpret_cast<sockaddr*>(&a), &size);
  ::close(s);
  return "http://127.0.0.1:" + std::to_string(ntohs(a.sin_port));
}

}  // namespace zorvik::cli::test
