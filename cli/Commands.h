#pragma once
// zorvik-cli's commands. Each reads what it needs from the site with the reader's own fetch
// routine and parsers, as the reader does, and says what to print and how it ended.

#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "ExitCode.h"
#include "Invocation.h"
#include "core/Settings.h"

namespace zorvik::cli {

struct Outcome {
  int code = kOk;
  std::string out;    // for standard output, UTF-8
  std::string error;  // one line for standard error, without the program's name; empty: none
  std::string note;   // for standard error when a person reads it (a terminal): where pages end
  // Lines for standard error whatever it is, before the error, each without the program's
  // name: what went wrong on the way without ending the command, what an export lacks.
  std::vector<std::string> warnings;
};

// A command that ended with code and says error.
inline Outcome Fail(int code, std::string error) { return {code, {}, std::move(error), {}, {}}; }

// What a long command (download, export) tells while it runs.
struct Live {
  // Shows a line of progress in place of the last ("" takes it away); called on any thread,
  // one call at a time, at most a few times a second. Empty: progress is not shown.
  std::function<void(const std::string& line)> status;
};

// Runs the command against settings.siteBase (already replaced by --site).
Outcome Run(const Invocation& invocation, const core::Settings& settings, const Live& live = {});

}  // namespace zorvik::cli
