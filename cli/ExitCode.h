#pragma once
// What zorvik-cli's exit code says, as --help and the man page document it.

namespace zorvik::cli {

enum ExitCode : int {
  kOk = 0,
  kUsage = 1,        // the command line is wrong
  kNetwork = 2,      // the site could not be reached, did not answer, or cut its answer short
  kSiteChanged = 3,  // the site answered with pages the program cannot read
  kNotFound = 4,     // no such book, chapter or page
  kLocal = 5,        // the output or a file could not be written
  kIncomplete = 6,   // download: chapters missing after their tries
  kSignalled = 128,  // plus the signal's number: interrupted (130 for SIGINT), the state kept
};

}  // namespace zorvik::cli
