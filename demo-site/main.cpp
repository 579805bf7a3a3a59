// zorvik-demo-site: the novel site and the service host on loopback, for running and testing
// the reader without a network. Runs until SIGINT or SIGTERM.

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "DemoSite.h"
#include "text/Gbk.h"

namespace {

constexpr const char* kUsage = R"(Usage: zorvik-demo-site [options]

Serves the demo of the novel site and of the service host on loopback, in GBK.

  --site-port N          port of the novel site (default 18631; 0: any free port)
  --service-port N       port of the service host (default 18632; 0: any free port)
  --host ADDR            IPv4 address to listen on (default 127.0.0.1)
  --books N              number of books (default 720)
  --collect-comment TEXT data-collection comment put into chapter lists, UTF-8
                         (default the reader's own; empty for none)
  --poems DIR            folder with tang300.u8 and song100.u8
                         (default /usr/share/games/fortunes; generated text without them)
  --threads N            worker threads per host (default 8)

Misbehaving on purpose:
  --changed-markup       serve the novel site's pages in a redesigned markup: the same
                         data, in which the reader finds none of its markers
  --newer-version [VER]  the update description offers VER (default 2.0) instead of 1.0
  --no-service           the service host refuses every connection
  --delay MS             wait MS milliseconds before every answer
  --empty-body           answer with empty bodies
  --broken-markup        cut every body off at its middle
  --huge-headers         add about 2 KB of response header lines
  --zero-byte            put a zero byte into the middle of every body
  --hang                 accept connections and never answer
  --faults-on WHICH      site, service or both (default): where the five options above
                         and --hang apply

  -h, --help             show this text

Demo accounts: demo / demo1234 (a shelf with four books), 书虫 / shuchong (an empty shelf),
fuhao / r&d%20+=1 (one book; the password must reach the site percent-encoded).
)";

// Accepts only a whole decimal number from 0 to 1000000000. Empty text, trailing characters such
// as '12x' and negative values return false and leave out untouched.
bool ParseInt(const char* text, int& out) {
  char* end = nullptr;
  long v = std::strtol(text, &end, 10);
  if (!text[0] || *end || v < 0 || v > 1000000000) return false;
  out = static_cast<int>(v);
  return true;
}

// Exit code 2 marks a usage error, apart from the 1 returned when the site cannot start.
int Fail(const std::string& message) {
  std::fprintf(stderr, "zorvik-demo-site: %s (see --help)\n", message.c_str());
  return 2;
}

}  // namespace

int main(int argc, char** argv) {
  using zorvik::demo::FaultTarget;
  zorvik::demo::DemoSiteOptions o;
  o.sitePort = zorvik::demo::kDefaultSitePort;
  o.servicePort = zorvik::demo::kDefaultServicePort;

  // Options are handled left to right, and the first bad one ends the program. A repeated option
  // keeps its last value.
  for (int i = 1; i < argc; ++i) {
    const std::string a = argv[i];
    // Takes the next argument as the option's value and advances i past it. It fails, leaving out
    // unset, when the option is the last argument.
    auto value = [&](const char*& out) {
      if (i + 1 >= argc) return false;
      out = argv[++i];
      return true;
    };
    const char* v = nullptr;
    // Fails both when the value is missing and when it is not a number in ParseInt's range. Each
    // caller adds its own bounds, e.g. 65535 for ports.
    auto intOption = [&](int& out) { return value(v) && ParseInt(v, out); };
    if (a == "-h" || a == "--help") {
      std::fputs(kUsage, stdout);
      return 0;
    } else if (a == "--site-port") {
      if (!intOption(o.sitePort) || o.sitePort > 65535) return Fail("bad --site-port");
    } else if (a == "--service-port") {
      if (!intOption(o.servicePort) || o.servicePort > 65535) return Fail("bad --service-port");
    } else if (a == "--host") {
      if (!value(v)) return Fail("--host needs an address");
      o.host = v;
    } else if (a == "--books") {
      if (!intOption(o.books) || o.books < 1 || o.books > 9000) return Fail("bad --books (1-9000)");
    } else if (a == "--collect-comment") {
      if (!value(v)) return Fail("--collect-comment needs a text");
      // Converted to GBK here, the encoding the site serves in.
      o.collectComment = zorvik::text::Utf8ToGbk(v);
    } else if (a == "--poems") {
      if (!value(v)) return Fail("--poems needs a folder");
      o.poemFolder = v;
    } else if (a == "--threads") {
      if (!intOption(o.threads) || o.threads < 1 || o.threads > 256) return Fail("bad --threads");
    } else if (a == "--changed-markup") {
      o.changedMarkup = true;
    } else if (a == "--newer-version") {
      o.hostVersion = "2.0";
      // The version argument is optional: the next argument is taken only when it does not start
      // with '-'. So '--newer-version --hang' offers 2.0 and still reads --hang as an option.
      if (i + 1 < argc && argv[i + 1][0] != '-') o.hostVersion = argv[++i];
    } else if (a == "--no-service") {
      o.serviceUnreachable = true;
    } else if (a == "--delay") {
      // No bound beyond ParseInt's, so up to 1000000000 ms is accepted.
      if (!intOption(o.faults.delayMs)) return Fail("bad --delay");
    } else if (a == "--empty-body") {
      o.faults.emptyBody = true;
    } else if (a == "--broken-markup") {
      o.faults.brokenMarkup = true;
    } else if (a == "--huge-headers") {
      o.faults.hugeHeaders = true;
    } else if (a == "--zero-byte") {
      o.faults.zeroByte = true;
    } else if (a == "--hang") {
      o.faults.hang = true;
    } else if (a == "--faults-on") {
      if (!value(v)) return Fail("--faults-on needs site, service or both");
      const std::string w = v;
      if (w == "site")
        o.faults.target = FaultTarget::kSite;
      else if (w == "service")
        o.faults.target = FaultTarget::kService;
      else if (w == "both")
        o.faults.target = FaultTarget::kBoth;
      else
        return Fail("--faults-on needs site, service or both");
    } else {
      return Fail("unknown option " + a);
    }
  }

  // Signals are taken by sigwait below, not by whichever server thread is running.
  sigset_t stopSignals;
  sigemptyset(&stopSignals);
  sigaddset(&stopSignals, SIGINT);
  sigaddset(&stopSignals, SIGTERM);
  // This must come before DemoSite is built or started. Threads inherit the signal mask of the
  // thread that creates them, so only threads created after this point keep the two signals
  // blocked.
  pthread_sigmask(SIG_BLOCK, &stopSignals, nullptr);
  // With SIGPIPE ignored, writing to a connection the client has closed returns an error instead
  // of ending the process.
  std::signal(SIGPIPE, SIG_IGN);

  zorvik::demo::DemoSite site(o);
  if (!site.Start()) {
    std::fprintf(stderr, "zorvik-demo-site: %s\n", site.Error().c_str());
    return 1;
  }
  std::printf("zorvik-demo-site: novel site %s, service host %s%s\n", site.SiteBase().c_str(),
              site.ServiceBase().c_str(), o.serviceUnreachable ? " (refusing)" : "");
  std::printf("zorvik-demo-site: demo account %s / %s; Ctrl+C stops\n",
              zorvik::demo::DemoSite::kDemoUser, zorvik::demo::DemoSite::kDemoPassword);
  // Flushed so the two lines appear at once even when stdout is a pipe, before the program blocks
  // in sigwait.
  std::fflush(stdout);

  int signal = 0;
  // Blocks until SIGINT or SIGTERM arrives; which of the two it was is not used.
  sigwait(&stopSignals, &signal);
  site.Stop();
  return 0;
}
