// Zorvik Reader: a desktop client for the Velto novel site.

#include <cstdio>

#include "app/CommandLine.h"
#include "app/Program.h"

namespace {

// Prints a text and ends: 0 when it reached standard output, 1 when it did not (a closed pipe,
// a full disk).
int PrintAndEnd(const std::string& text) {
  const bool written = std::fputs(text.c_str(), stdout) >= 0;
  return std::fflush(stdout) == 0 && written ? 0 : 1;
}

}  // namespace

int main(int argc, char** argv) {
  using zorvik::app::CommandLine;
  // The command line is read before Qt starts: --help and --version need no display.
  const CommandLine line = zorvik::app::ReadCommandLine(argc, argv);
  switch (line.action) {
    case CommandLine::Action::Help:
      return PrintAndEnd(zorvik::app::HelpText());
    case CommandLine::Action::Version:
      return PrintAndEnd(zorvik::app::VersionText());
    case CommandLine::Action::Refuse:
      std::fprintf(stderr, "%s: %s\n", zorvik::app::kProgramName, line.error.c_str());
      return 2;
    case CommandLine::Action::Run:
      break;
  }
  zorvik::app::RunProgram(argc, argv);
}
