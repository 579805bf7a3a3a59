/*
 * Checks the reader's arguments before Qt sees them. Each one must be --help, --version or one of
 * the Qt options in kQtOptions, written with one dash or two. ReadCommandLine stops at the first
 * help, version or bad argument, and otherwise returns the default Run. An option that takes a
 * value uses the next argument unless it is written as name=value. VersionText takes the version
 * from a default-constructed Settings.
 */
#include "app/CommandLine.h"

#include <string_view>
#include <utility>

#include "core/Settings.h"

namespace zorvik::app {

using namespace core;
namespace {

// The options every Qt application takes (QGuiApplication and QApplication). The desktop
// hands some of them back on its own: a restored session starts the program with -session.
struct QtOption {
  std::string_view name;
  bool takesValue;
};
constexpr QtOption kQtOptions[] = {
    {"platform", true},        {"platformpluginpath", true},
    {"platformtheme", true},   {"plugin", true},
    {"qwindowgeometry", true}, {"qwindowicon", true},
    {"qwindowtitle", true},    {"session", true},
    {"display", true},         {"geometry", true},
    {"style", true},           {"stylesheet", true},
    {"qmljsdebugger", true},   {"reverse", false},
    {"widgetcount", false},
};

const QtOption* FindQtOption(std::string_view name) {
  for (const QtOption& option : kQtOptions) {
    if (option.name == name) return &option;
  }
  return nullptr;
}

CommandLine Refuse(std::string error) { return {CommandLine::Action::Refuse, std::move(error)}; }

}  // namespace

CommandLine ReadCommandLine(int argc, const char* const* argv) {
  for (int i = 1; i < argc; ++i) {
    const std::string_view arg = argv[i];
    if (arg == "--help" || arg == "-h") return {CommandLine::Action::Help, {}};
    if (arg == "--version") return {CommandLine::Action::Version, {}};
    // Bare words and a lone '-' are refused. This check comes after --help and --version, so 'x
    // --help' is refused while '--help x' prints help.
    if (arg.size() < 2 || arg[0] != '-') {
      return Refuse("unexpected argument '" + std::string(arg) + "' (see --help)");
    }
    // Qt reads its options with one dash or two, the value after '=' or as the next argument.
    std::string_view name = arg.substr(arg.starts_with("--") ? 2 : 1);
    const bool valueGiven = name.find('=') != std::string_view::npos;
    name = name.substr(0, name.find('='));
    const QtOption* option = FindQtOption(name);
    // A flag that takes no value but is given one, such as '-reverse=1', is refused as unknown.
    if (!option || (valueGiven && !option->takesValue)) {
      return Refuse("unknown option '" + std::string(arg) + "' (see --help)");
    }
    // The increment skips the value, as in '-style fusion'. If no argument follows, i reaches argc
    // and the option is refused.
    if (option->takesValue && !valueGiven && ++i == argc) {
      return Refuse("option '" + std::string(arg) + "' needs a value");
    }
  }
  return {};
}

std::string HelpText() {
  return std::string("Usage: ") + kProgramName +
         " [Qt option...]\n"
         "Reads web novels from the Velto novel site (Zorvik小说阅读器).\n"
         "\n"
         "  -h, --help     print this help and exit\n"
         "      --version  print the version and exit\n"
         "\n"
         "The standard options of Qt applications (-platform, -display, -style, -session and\n"
         "the others) are passed on to Qt. The environment variables ZORVIK_SITE_BASE and\n"
         "ZORVIK_SERVICE_BASE replace the addresses of the novel site and of its service host.\n"
         "See zorvik-reader(1).\n";
}

std::string VersionText() {
  return std::string(kProgramName) + " (Zorvik Reader) " + Settings{}.version + "\n";
}

}  // namespace zorvik::app
