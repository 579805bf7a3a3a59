/*
 * Table-driven tests of ReadCommandLine. Each case lists the arguments that follow the program's
 * name; the test puts kProgramName in front, calls ReadCommandLine as main would, and compares the
 * returned action and error text with the case's. The cases cover help and version, Qt options
 * passed on with their values, and refusals of unknown options and bare arguments. Options are
 * read left to right, so whatever comes first decides.
 */
#include "app/CommandLine.h"

#include <gtest/gtest.h>

#include <ostream>
#include <vector>

namespace zorvik::app {
namespace {

using Action = CommandLine::Action;

// One row of the table; name also serves as the test's name and as its printed form.
struct LineCase {
  const char* name;
  std::vector<const char*> args;  // after the program's name
  Action action;
  // Empty for every case that does not refuse; otherwise the exact message, "(see --help)"
  // included.
  std::string error;
};

// Failures name the case, not its bytes.
void PrintTo(const LineCase& c, std::ostream* os) { *os << c.name; }

// Each LineCase becomes its own test through INSTANTIATE_TEST_SUITE_P below.
class ReadCommandLineTest : public testing::TestWithParam<LineCase> {};

TEST_P(ReadCommandLineTest, Decides) {
  const LineCase& c = GetParam();
  // argv[0] is the program's name, so argc counts it: the "Help" case passes argc 2,
  // {kProgramName, "--help"}.
  std::vector<const char*> argv{kProgramName};
  argv.insert(argv.end(), c.args.begin(), c.args.end());
  const CommandLine line = ReadCommandLine(static_cast<int>(argv.size()), argv.data());
  EXPECT_EQ(line.action, c.action);
  EXPECT_EQ(line.error, c.error);
}

// The last argument names each instance after its case, so case names must be unique and made of
// letters, digits or underscores, as gtest requires.
INSTANTIATE_TEST_SUITE_P(
    App, ReadCommandLineTest,
    testing::Values(
        LineCase{"Nothing", {}, Action::Run, ""}, LineCase{"Help", {"--help"}, Action::Help, ""},
        LineCase{"ShortHelp", {"-h"}, Action::Help, ""},
        LineCase{"Version", {"--version"}, Action::Version, ""},
        // Left to right: whatever comes first decides.
        LineCase{"HelpBeforeFault", {"--help", "--bogus"}, Action::Help, ""},
        LineCase{"FaultBeforeHelp",
                 {"--bogus", "--help"},
                 Action::Refuse,
                 "unknown option '--bogus' (see --help)"},
        LineCase{"VersionAfterQtOption", {"-style", "fusion", "--version"}, Action::Version, ""},
        // Qt's own options go on to Qt, with one dash or two, the value apart or after '='.
        LineCase{"QtOptionValueApart", {"-platform", "offscreen"}, Action::Run, ""},
        LineCase{"QtOptionTwoDashes", {"--platform", "offscreen"}, Action::Run, ""},
        LineCase{"QtOptionValueJoined", {"-style=fusion", "-reverse"}, Action::Run, ""},
        LineCase{"RestoredSession", {"-session", "1012abc_1700000000_123"}, Action::Run, ""},
        // The value of a Qt option is never read as an option of ours.
        LineCase{"HelpAsValue", {"-qwindowtitle", "--help"}, Action::Run, ""},
        LineCase{"QtOptionWithoutValue",
                 {"-display"},
                 Action::Refuse,
                 "option '-display' needs a value"},
        LineCase{"FlagGivenValue",
                 {"-reverse=yes"},
                 Action::Refuse,
                 "unknown option '-reverse=yes' (see --help)"},
        LineCase{"Unknown",
                 {"--fullscreen"},
                 Action::Refuse,
                 "unknown option '--fullscreen' (see --help)"},
        LineCase{"VersionPrefix",
                 {"--versions"},
                 Action::Refuse,
                 "unknown option '--versions' (see --help)"},
        LineCase{"Argument",
                 {"book.txt"},
                 Action::Refuse,
                 "unexpected argument 'book.txt' (see --help)"},
        LineCase{"LoneDash", {"-"}, Action::Refuse, "unexpected argument '-' (see --help)"},
        LineCase{"EmptyArgument", {""}, Action::Refuse, "unexpected argument '' (see --help)"},
        LineCase{"DoubleDash", {"--"}, Action::Refuse, "unknown option '--' (see --help)"}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace zorvik::app
