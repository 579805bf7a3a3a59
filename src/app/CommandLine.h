#pragma once
// The reader's command line. --help and --version answer before anything else starts (no Qt,
// no window, no display needed); the standard options of Qt applications are left to Qt;
// anything else is refused, so a mistyped option never starts the program unnoticed.

#include <string>

namespace zorvik::app {

struct CommandLine {
  enum class Action { Run, Help, Version, Refuse };
  Action action = Action::Run;
  std::string error;  // Refuse: what is wrong, one line without the program's name
};

// Reads argv[1..argc) from left to right; the first --help, --version or fault decides.
CommandLine ReadCommandLine(int argc, const char* const* argv);

// What --help and --version print, each ending with a line break.
std::string HelpText();
std::string VersionText();

// The program's name on the command line and in its messages.
inline constexpr char kProgramName[] = "zorvik-reader";

}  // namespace zorvik::app
