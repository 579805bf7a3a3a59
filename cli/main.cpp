// zorvik-cli: the Velto novel site from the command line, on the reader's own libraries.

#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <string>

#include "Commands.h"
#include "ExitCode.h"
#include "Invocation.h"
#include "core/Settings.h"
#include "net/Fetch.h"

namespace {

using namespace zorvik;

void SayError(const std::string& line) {
  std::fprintf(stderr, "%s: %s\n", cli::kProgramName, line.c_str());
}

// Writes all of text to standard output; false when it could not.
bool Print(const std::string& text) {
  return std::fwrite(text.data(), 1, text.size(), stdout) == text.size() &&
         std::fflush(stdout) == 0;
}

}  // namespace

int main(int argc, char** argv) {
  const cli::Invocation inv = cli::ReadInvocation(argc, argv);
  switch (inv.action) {
    case cli::Invocation::Action::kHelp:
      return Print(cli::HelpText()) ? cli::kOk : cli::kLocal;
    case cli::Invocation::Action::kVersion:
      return Print(cli::VersionText()) ? cli::kOk : cli::kLocal;
    case cli::Invocation::Action::kRefuse:
      SayError(inv.error + " (see --help)");
      return cli::kUsage;
    case cli::Invocation::Action::kRun:
      break;
  }
  core::Settings settings = core::Settings::FromEnvironment();
  if (!inv.site.empty()) settings.siteBase = inv.site;
  // The site's cookies are the reader's (net/Fetch.h): a member logged in there is one here.
  if (inv.timeout) {
    const auto limit = std::chrono::milliseconds(static_cast<long long>(*inv.timeout * 1000));
    net::SetTimeLimits(limit, limit, limit);
  }
  const bool terminal = ::isatty(STDERR_FILENO);
  cli::Live live;
  // Progress only for a person: on a terminal, one line rewritten in place.
  if (terminal) {
    live.status = [](const std::string& line) {
      std::fprintf(stderr, "\r%s\033[K", line.c_str());
      std::fflush(stderr);
    };
  }
  const cli::Outcome outcome = cli::Run(inv, settings, live);
  if (!outcome.note.empty() && terminal) std::fprintf(stderr, "%s\n", outcome.note.c_str());
  for (const std::string& warning : outcome.warnings) SayError(warning);
  if (!Print(outcome.out)) {
    SayError("cannot write the output");
    return cli::kLocal;
  }
  if (!outcome.error.empty()) SayError(outcome.error);
  return outcome.code;
}
