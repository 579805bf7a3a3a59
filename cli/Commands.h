#pragma once
// zorvik-cli's commands. Each reads what it needs from the site with the reader's own fetch
// routine and parsers, as the reader does, and says what to print and how it ended.

#include <string>

#include "ExitCode.h"
#include "Invocation.h"
#include "core/Settings.h"

namespace zorvik::cli {

struct Outcome {
  int code = kOk;
  std::string out;    // for standard output, UTF-8
  std::string error;  // one line for standard error, without the program's name; empty: none
  std::string note;   // for standard error when a person reads it (a terminal): where pages end
};

// Runs the command against settings.siteBase (already replaced by --site).
Outcome Run(const Invocation& invocation, const core::Settings& settings);

}  // namespace zorvik::cli
