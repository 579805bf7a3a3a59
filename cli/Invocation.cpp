/*
 * Turns argv into an Invocation in two passes. ReadInvocation walks the words once, sorting them
 * into the command name, its positional arguments and a list of option name/value pairs, and
 * refuses unknown or repeated options at once. It then checks the command and its argument count,
 * and WithOptions checks each option against the command and parses its value into the Invocation.
 * Every failure comes back as an Invocation whose action is kRefuse, with a one-line error; help
 * and version stop the reading where they stand.
 */
#include "Invocation.h"

#include <cstdlib>
#include <string_view>
#include <utility>

#include "catalog/CatalogHandlers.h"
#include "core/Settings.h"
#include "text/Gbk.h"
#include "text/Text.h"

namespace zorvik::cli {
namespace {

// One row of the command table: the word typed, the Command it selects, the exact count of
// positional arguments, and the wording of the refusal when the count is wrong. A usage beginning
// with "BOOKID" also marks a command whose first argument must be a book's id.
struct CommandName {
  std::string_view name;
  Command command;
  int arguments;
  std::string_view usage;  // what the arguments are, for the refusal
};

constexpr CommandName kCommands[] = {
    {"lists", Command::kLists, 0, "no argument"},
    {"list", Command::kList, 1, "a list's name"},
    {"search", Command::kSearch, 0, "no argument but --title KEY or --author KEY"},
    {"info", Command::kInfo, 1, "BOOKID"},
    {"chapters", Command::kChapters, 1, "BOOKID"},
    {"read", Command::kRead, 2, "BOOKID CHAPTER"},
    {"download", Command::kDownload, 1, "BOOKID"},
    {"export", Command::kExport, 1, "BOOKID"},
};

// The options that take a value, and the commands each goes with.
struct ValueOption {
  std::string_view name;
  std::vector<Command> commands;  // empty: every command
};

// Built once on first call and kept for the program's life. Only options that take a value are
// here; --json, -h, --help and --version are handled before it is consulted, so any other dash
// word missing from it is refused as unknown.
const std::vector<ValueOption>& ValueOptions() {
  static const std::vector<ValueOption> options = {
      {"--site", {}},
      {"--timeout", {}},
      {"--page", {Command::kList, Command::kSearch}},
      {"--title", {Command::kSearch}},
      {"--author", {Command::kSearch}},
      {"--pause", {Command::kDownload}},
      {"--format", {Command::kExport}},
      {"--encoding", {Command::kExport}},
      {"--output", {Command::kExport}},
  };
  return options;
}

Invocation Answer(Invocation::Action action, std::string error = {}) {
  Invocation inv;
  inv.action = action;
  inv.error = std::move(error);
  return inv;
}

Invocation Refuse(std::string error) {
  return Answer(Invocation::Action::kRefuse, std::move(error));
}

// One to twelve ASCII digits and nothing else: "123" passes, while "", "-5", "12a" and a
// thirteen-digit id do not.
bool IsBookId(std::string_view id) {
  if (id.empty() || id.size() > 12) return false;
  for (char c : id)
    if (c < '0' || c > '9') return false;
  return true;
}

// A whole number from first to last within the bounds, or nothing.
std::optional<long> WholeNumber(const std::string& text, long first, long last) {
  char* end = nullptr;
  const long n = std::strtol(text.c_str(), &end, 10);
  // strtol leaves end at the first byte it did not use, so "12x" leaves *end nonzero; the empty
  // check catches "", where strtol reads nothing and gives 0. With bounds 1 to 1000000, "0" and
  // "1000001" give nothing.
  if (text.empty() || *end || n < first || n > last) return std::nullopt;
  return n;
}

// A site address as the settings keep one: http or https, without a "/" at its end.
std::optional<std::string> SiteAddress(std::string url) {
  const std::string lower = text::AsciiLower(url);
  const std::size_t scheme = lower.starts_with("http://")    ? 7
                             : lower.starts_with("https://") ? 8
                                                             : 0;
  while (url.size() > scheme && url.back() == '/') url.pop_back();
  if (scheme == 0 || url.size() == scheme) return std::nullopt;
  return url;
}

// Why the search key is not sent, or empty when it may be.
std::string SearchKeyRefusal(const std::string& key) {
  // The key is checked in GBK, the encoding the site takes: not blank after trimming, unchanged by
  // a round trip back to UTF-8, and not too long in characters.
  const std::string gbk = text::Utf8ToGbk(key);
  if (text::Trim(gbk).empty()) return "the search key is empty";
  // A character GBK lacks (or a byte that is no UTF-8) comes back as something else.
  if (text::GbkToUtf8(gbk) != key) return "the search key has characters the site cannot take";
  // A byte at 0x80 or above starts a two-byte GBK character, any other byte is one: "ab" plus one
  // Chinese character is 4 bytes and 3 characters.
  int characters = 0;
  for (std::size_t i = 0; i < gbk.size(); i += static_cast<unsigned char>(gbk[i]) >= 0x80 ? 2 : 1)
    ++characters;
  if (characters > catalog::kMaxSearchKeyCharacters) {
    return "the search key is longer than " + std::to_string(catalog::kMaxSearchKeyCharacters) +
           " characters";
  }
  return {};
}

// The options read from the command line, by name, before they are checked.
using Given = std::vector<std::pair<std::string, std::string>>;

// The first pair with this name; ReadInvocation refuses a repeated option, so there is at most
// one.
const std::string* Find(const Given& given, std::string_view name) {
  for (const auto& [n, v] : given)
    if (n == name) return &v;
  return nullptr;
}

// Checks the options against the command and fills them in.
Invocation WithOptions(Invocation inv, const Given& given, std::string_view commandName) {
  // Runs before any value is parsed, so "--pause x" with search is refused for not fitting the
  // command, not for its value. Options with an empty command list fit every command.
  for (const auto& [name, value] : given) {
    for (const ValueOption& o : ValueOptions()) {
      if (o.name != name || o.commands.empty()) continue;
      bool fits = false;
      for (Command c : o.commands) fits = fits || c == inv.command;
      if (!fits) {
        return Refuse("option '" + name + "' does not go with '" + std::string(commandName) + "'");
      }
    }
  }
  if (const std::string* v = Find(given, "--site")) {
    std::optional<std::string> site = SiteAddress(*v);
    if (!site) return Refuse("--site needs an http:// or https:// address, not '" + *v + "'");
    inv.site = *site;
  }
  if (const std::string* v = Find(given, "--timeout")) {
    char* end = nullptr;
    const double seconds = std::strtod(v->c_str(), &end);
    // The negated test also refuses NaN, for which both comparisons are false; infinity is above
    // 3600. "0" is refused, "0.5" taken, and "5s" leaves *end nonzero.
    if (v->empty() || *end || !(seconds > 0 && seconds <= 3600)) {
      return Refuse("--timeout needs seconds between 0 and 3600, not '" + *v + "'");
    }
    inv.timeout = seconds;
  }
  if (const std::string* v = Find(given, "--page")) {
    const std::optional<long> page = WholeNumber(*v, 1, 1000000);
    if (!page) return Refuse("--page needs a page number from 1, not '" + *v + "'");
    inv.page = static_cast<int>(*page);
  }
  if (const std::string* v = Find(given, "--pause")) {
    const std::optional<long> ms = WholeNumber(*v, 0, 60000);
    if (!ms) return Refuse("--pause needs milliseconds from 0 to 60000, not '" + *v + "'");
    inv.pauseMs = static_cast<int>(*ms);
  }
  if (inv.command == Command::kSearch) {
    const std::string* title = Find(given, "--title");
    const std::string* author = Find(given, "--author");
    // Comparing the two null tests refuses --title and --author together as well as neither.
    if ((title == nullptr) == (author == nullptr)) {
      return Refuse("search needs either --title KEY or --author KEY");
    }
    inv.byAuthor = author != nullptr;
    inv.key = author ? *author : *title;
    if (std::string refusal = SearchKeyRefusal(inv.key); !refusal.empty()) return Refuse(refusal);
  }
  if (inv.command == Command::kExport) {
    const std::string* format = Find(given, "--format");
    const std::string* output = Find(given, "--output");
    // The loop above has already refused --format and --output with any other command, so they are
    // required only here.
    if (!format || (*format != "txt" && *format != "epub")) {
      return Refuse("export needs --format txt or --format epub");
    }
    if (!output || output->empty()) return Refuse("export needs -o FILE");
    // --encoding is refused with epub; without it the Invocation's default of "utf8" stays.
    if (const std::string* encoding = Find(given, "--encoding")) {
      if (*format != "txt") return Refuse("--encoding goes with --format txt");
      if (*encoding != "utf8" && *encoding != "gbk") {
        return Refuse("--encoding needs utf8 or gbk, not '" + *encoding + "'");
      }
      inv.encoding = *encoding;
    }
    inv.format = *format;
    inv.outputFile = *output;
  }
  return inv;
}

}  // namespace

// The first word that is no option is the command name, and later ones are its arguments. Help and
// version return at once, so "read --help" gives help without the arguments being checked, but a
// refusal met earlier in argv wins over them.
Invocation ReadInvocation(int argc, const char* const* argv) {
  Invocation inv;
  std::string commandName;
  Given given;
  bool optionsEnd = false;
  for (int i = 1; i < argc; ++i) {
    const std::string arg = argv[i];
    // A lone "-" is no option: it is taken as a positional word, as is every word after "--".
    if (!optionsEnd && arg.size() > 1 && arg[0] == '-') {
      if (arg == "--") {
        optionsEnd = true;
        continue;
      }
      if (arg == "-h" || arg == "--help") return Answer(Invocation::Action::kHelp);
      if (arg == "--version") return Answer(Invocation::Action::kVersion);
      if (arg == "--json") {
        inv.json = true;
        continue;
      }
      // --name VALUE or --name=VALUE; -o is --output.
      std::string name = arg == "-o" ? "--output" : arg, value;
      const std::size_t equals = name.find('=');
      // Only a word starting with "--" is split, at its first '=': "--page=3" gives "--page" and
      // "3". "-o=f" is not split and is refused as unknown.
      const bool inlineValue = name.starts_with("--") && equals != std::string::npos;
      if (inlineValue) {
        value = name.substr(equals + 1);
        name.resize(equals);
      }
      bool known = false;
      for (const ValueOption& o : ValueOptions()) known = known || o.name == name;
      if (!known) return Refuse("unknown option '" + arg + "'");
      if (!inlineValue) {
        if (i + 1 >= argc) return Refuse("option '" + arg + "' needs a value");
        // The next word is taken as the value whatever it looks like, so "--title -x" searches for
        // "-x"; an option as the last word is refused.
        value = argv[++i];
      }
      // Checked on the name after -o and '=' are resolved, so "-o a --output=b" counts as given
      // twice.
      if (Find(given, name)) return Refuse("option '" + name + "' is given twice");
      given.emplace_back(name, value);
    } else if (commandName.empty()) {
      commandName = arg;
    } else {
      inv.arguments.push_back(arg);
    }
  }
  if (commandName.empty()) return Refuse("no command given");
  const CommandName* command = nullptr;
  for (const CommandName& c : kCommands)
    if (c.name == commandName) command = &c;
  if (!command) return Refuse("unknown command '" + commandName + "'");
  inv.command = command->command;
  if (static_cast<int>(inv.arguments.size()) != command->arguments) {
    return Refuse("'" + commandName + "' takes " + std::string(command->usage));
  }
  // These are info, chapters, read, download and export; the count check above makes sure
  // arguments[0] exists.
  const bool takesBook = command->usage.starts_with("BOOKID");
  if (takesBook && !IsBookId(inv.arguments[0])) {
    return Refuse("a book's id is a number, not '" + inv.arguments[0] + "'");
  }
  // The chapter is otherwise free text, a number or a file name, refused here only when it is an
  // empty word.
  if (inv.command == Command::kRead && inv.arguments[1].empty()) {
    return Refuse("'read' needs a chapter's number or file name");
  }
  return WithOptions(std::move(inv), given, commandName);
}

std::string HelpText() {
  return std::string("Usage: ") + kProgramName +
         " [OPTION...] COMMAND [ARGUMENT...]\n"
         "Reads the Velto novel site from the command line, as Zorvik Reader does.\n"
         "\n"
         "Commands:\n"
         "  lists                        the lists' names and aliases\n"
         "  list NAME [--page N]         a category or ranking, by its name (\"玄幻魔法\") or\n"
         "                               alias (\"fantasy\"); see 'lists'\n"
         "  search --title KEY [--page N]   books whose title (or author) holds KEY\n"
         "  search --author KEY [--page N]  books whose author holds KEY\n"
         "  info BOOKID                  a book's information\n"
         "  chapters BOOKID              a book's chapters\n"
         "  read BOOKID CHAPTER          a chapter's text; CHAPTER is its number (from 1) or\n"
         "                               its file name\n"
         "  download BOOKID [--pause MS] every chapter into the reader's cache folder, the\n"
         "                               state kept in the reader's library; run it again to\n"
         "                               go on where it stopped or to fetch what is new\n"
         "  export BOOKID --format txt|epub [--encoding utf8|gbk] -o FILE\n"
         "                               a downloaded book as one file (a TXT is UTF-8 unless\n"
         "                               --encoding gbk)\n"
         "\n"
         "Options:\n"
         "      --json           JSON instead of tab-separated lines\n"
         "      --site URL       the novel site's address (default: ZORVIK_SITE_BASE, or\n"
         "                       the reader's own)\n"
         "      --timeout SECS   give up on the site after SECS seconds (default 120)\n"
         "      --pause MS       download: wait MS milliseconds between one request and the\n"
         "                       next on each of its two lines (default:\n"
         "                       ZORVIK_DOWNLOAD_PAUSE_MS, or 300)\n"
         "  -h, --help           print this help and exit\n"
         "      --version        print the version and exit\n"
         "\n"
         "Tables are UTF-8, one line per row after a header line, cells separated by tabs;\n"
         "a backslash, tab or line break inside a cell is written \\\\, \\t or \\n. A search\n"
         "that finds nothing prints nothing ([] with --json). download prints one line: the\n"
         "chapters in the cache folder, of how many, and how many are missing; its progress\n"
         "goes to standard error when that is a terminal. Ctrl-C stops it; what it fetched is\n"
         "kept. export lists the chapters it lacks on standard error.\n"
         "\n"
         "Exit status:\n"
         "  0  done (download: every chapter is in the cache folder)\n"
         "  1  wrong command line\n"
         "  2  the site could not be reached, did not answer, or cut its answer short\n"
         "     (download: paused; run it again to go on)\n"
         "  3  the site's pages have changed: the program cannot read them\n"
         "  4  no such book, chapter or page (export: the book was not downloaded)\n"
         "  5  the output or a file could not be written\n"
         "  6  download: some chapters are missing after their tries (run it again to\n"
         "     try them again; an export says where they are missing)\n"
         "  130  interrupted by Ctrl-C (SIGINT; 143 for SIGTERM): what was fetched is kept\n"
         "\n"
         "See zorvik-cli(1).\n";
}

// The version comes from a default-constructed core::Settings, so no option changes it.
std::string VersionText() {
  return std::string(kProgramName) + " (Zorvik Reader) " + core::Settings{}.version + "\n";
}

}  // namespace zorvik::cli
