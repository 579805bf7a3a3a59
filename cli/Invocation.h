#pragma once
// zorvik-cli's command line taken apart: the command, its arguments and the options, checked
// for what each command needs. Pure; nothing is fetched.

#include <optional>
#include <string>
#include <vector>

namespace zorvik::cli {

enum class Command { kLists, kList, kSearch, kInfo, kChapters, kRead, kDownload, kExport };

struct Invocation {
  enum class Action { kRun, kHelp, kVersion, kRefuse };
  Action action = Action::kRun;
  std::string error;  // kRefuse: what is wrong, one line without the program's name

  Command command = Command::kLists;
  std::vector<std::string> arguments;  // after the command's name, UTF-8 as typed

  bool json = false;
  std::string site;               // --site, without a "/" at its end; empty: the settings'
  std::optional<double> timeout;  // --timeout, in seconds
  int page = 1;                   // --page (list, search)
  bool byAuthor = false;          // search: --author, not --title
  std::string key;                // search: the key, UTF-8
  std::optional<int> pauseMs;     // download: --pause, milliseconds; none: the settings'
  std::string format;             // export: "txt" or "epub"
  std::string encoding = "utf8";  // export: --encoding of a TXT, "utf8" or "gbk"
  std::string outputFile;         // export: -o
};

// Reads argv[1..argc). Options may stand before or after the command; "--" ends them.
Invocation ReadInvocation(int argc, const char* const* argv);

// What --help and --version print, each ending with a line break.
std::string HelpText();
std::string VersionText();

inline constexpr char kProgramName[] = "zorvik-cli";

}  // namespace zorvik::cli
