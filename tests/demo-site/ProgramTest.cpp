// The zorvik-demo-site program: its options reach the site, it says where it serves once it
// is ready, and it ends cleanly on SIGTERM, as scripts/run stops it.

#include <gtest/gtest.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <string>
#include <vector>

#include "ReaderMarkers.h"

// Passed to posix_spawn, so the program runs with the test's environment.
extern char** environ;

namespace zorvik::demo::test {
namespace {

// The program, started with options, its output read through a pipe.
class Program {
 public:
  // The program path becomes argv[0]. Stdout and stderr share one pipe, and the child closes the
  // read end. The parent closes the write end so that Line reaches end of file once the child
  // exits. If pipe fails, pid_ stays -1 and out_ stays null.
  explicit Program(std::vector<std::string> args) {
    args.insert(args.begin(), ZORVIK_DEMO_SITE_PROGRAM);
    std::vector<char*> argv;
    for (auto& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    int fds[2];
    if (::pipe(fds) != 0) return;
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, fds[1], STDOUT_FILENO);
    posix_spawn_file_actions_adddup2(&actions, fds[1], STDERR_FILENO);
    posix_spawn_file_actions_addclose(&actions, fds[0]);
    if (posix_spawn(&pid_, argv[0], &actions, nullptr, argv.data(), environ) != 0) pid_ = -1;
    posix_spawn_file_actions_destroy(&actions);
    ::close(fds[1]);
    out_ = ::fdopen(fds[0], "r");
  }
  // Kills and reaps the child only when Wait has not already done so.
  ~Program() {
    if (pid_ > 0 && !exited_) {
      ::kill(pid_, SIGKILL);
      ::waitpid(pid_, nullptr, 0);
    }
    if (out_) std::fclose(out_);
  }

  // The next line of output; empty at its end.
  std::string Line() {
    // A line longer than 1023 bytes is returned in pieces.
    char buf[1024];
    if (!out_ || !std::fgets(buf, sizeof buf, out_)) return {};
    return buf;
  }

  // Sends a signal and returns the exit status.
  int Stop(int signal) {
    ::kill(pid_, signal);
    return Wait();
  }
  // The exit status; a program still running after ten seconds is killed (status 137).
  int Wait() {
    int status = 0;
    // Up to 1000 polls of 10 ms each gives about ten seconds.
    for (int i = 0; i < 1000 && ::waitpid(pid_, &status, WNOHANG) == 0; ++i) ::usleep(10000);
    if (::waitpid(pid_, &status, WNOHANG) == 0) {
      ::kill(pid_, SIGKILL);
      ::waitpid(pid_, &status, 0);
    }
    exited_ = true;
    // A child ended by a signal gives 128 plus the signal number, so SIGKILL (9) gives 137.
    return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
  }

 private:
  pid_t pid_ = -1;
  FILE* out_ = nullptr;
  bool exited_ = false;
};

// "http://127.0.0.1:<port>" after `label ` in the ready line.
std::string BaseAfter(const std::string& line, const std::string& label) {
  size_t at = line.find(label + " http://");
  if (at == std::string::npos) return {};
  at += label.size() + 1;
  size_t end = line.find_first_of(", \n", at);
  return line.substr(at, end - at);
}

// Port 0 lets the program choose free ports, which the first output line reports. The second line
// gives the demo login. Sixty books make two list pages, so the last page number is "2".
TEST(DemoSiteProgram, ServesWhereItSaysAndEndsOnSigterm) {
  UseTemporaryCookieStore();
  Program p({"--site-port", "0", "--service-port", "0", "--newer-version", "3.1",
             "--collect-comment", "<!--采集本站数据请联系qq:10001//-->", "--books", "60"});
  const std::string ready = p.Line();
  const std::string site = BaseAfter(ready, "novel site");
  const std::string service = BaseAfter(ready, "service host");
  ASSERT_FALSE(site.empty()) << ready;
  ASSERT_FALSE(service.empty()) << ready;
  EXPECT_NE(p.Line().find("demo / demo1234"), std::string::npos);

  EXPECT_EQ(PageNumbersOf(net::FetchPage(site + "/Book/ShowBookList.aspx?page=1")).last, "2");
  const std::string xml = net::ReadUrlBytes(service + "/ad/pagewisp/up/update.xml");
  EXPECT_EQ(text::TextAfterLastBetween(xml, G("版本号=\""), "\""), "3.1");
  const std::string list = net::FetchPage(site + "/Html/Book/1/1001/");
  EXPECT_GE(text::Find(list, G("<!--采集本站数据请联系qq:10001//-->")), 1);

  EXPECT_EQ(p.Stop(SIGTERM), 0);
}

// Each bad option must produce one line carrying the program's name prefix and an exit status of
// 2.
TEST(DemoSiteProgram, RefusesBadOptionsWithAReason) {
  const std::vector<std::vector<std::string>> cases = {
      {"--site-port", "70000"}, {"--books", "0"},   {"--delay"},
      {"--faults-on", "moon"},  {"--threads", "x"}, {"--unknown"},
  };
  for (const auto& args : cases) {
    Program p(args);
    const std::string message = p.Line();
    EXPECT_EQ(p.Wait(), 2) << args[0];
    EXPECT_NE(message.find("zorvik-demo-site: "), std::string::npos) << args[0];
  }
}

// The second program asks for the port the first already holds. It reports "cannot bind" and exits
// with 1, while the first still ends with 0 on SIGINT.
TEST(DemoSiteProgram, PortInUseIsReportedAndEndsTheProgram) {
  Program first({"--site-port", "0", "--service-port", "0"});
  const std::string site = BaseAfter(first.Line(), "novel site");
  ASSERT_FALSE(site.empty());
  const std::string port = site.substr(site.rfind(':') + 1);
  Program second({"--site-port", port, "--service-port", "0"});
  EXPECT_NE(second.Line().find("cannot bind"), std::string::npos);
  EXPECT_EQ(second.Wait(), 1);
  EXPECT_EQ(first.Stop(SIGINT), 0);
}

}  // namespace
}  // namespace zorvik::demo::test
