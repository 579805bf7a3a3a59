// zorvik-cli's command line: what each command takes, and the refusals, each one line.
#include "Invocation.h"

#include <gtest/gtest.h>

namespace zorvik::cli {
namespace {

// Puts kProgramName in front as argv[0], as a real command line has it, so ReadInvocation finds
// the test's words from index 1 on.
Invocation Read(std::vector<std::string> args) {
  args.insert(args.begin(), kProgramName);
  std::vector<const char*> argv;
  // Each pointer points into a string of args, which is not changed again and lives until Read
  // returns, so the pointers stay valid for the whole ReadInvocation call.
  for (const std::string& a : args) argv.push_back(a.c_str());
  return ReadInvocation(static_cast<int>(argv.size()), argv.data());
}

TEST(Invocation, CommandsWithTheirArgumentsAndOptions) {
  // Global options may come before the command and after its arguments, in both the "--page=3" and
  // the "--site VALUE" forms.
  Invocation i = Read({"--json", "list", "玄幻魔法", "--page=3", "--site", "HTTP://host:1//"});
  EXPECT_EQ(i.action, Invocation::Action::kRun) << i.error;
  EXPECT_EQ(i.command, Command::kList);
  EXPECT_EQ(i.arguments, std::vector<std::string>{"玄幻魔法"});
  EXPECT_TRUE(i.json);
  EXPECT_EQ(i.page, 3);
  // Trailing slashes are dropped from the site's address, while the upper-case scheme stays as it
  // was given.
  EXPECT_EQ(i.site, "HTTP://host:1");

  // The author key keeps its surrounding spaces, the timeout takes fractional seconds, and the
  // page is 1 when --page is not given.
  i = Read({"search", "--author", " 鬓已老人 ", "--timeout", "0.25"});
  EXPECT_EQ(i.command, Command::kSearch);
  EXPECT_TRUE(i.byAuthor);
  EXPECT_EQ(i.key, " 鬓已老人 ");
  EXPECT_EQ(i.timeout, 0.25);
  EXPECT_EQ(i.page, 1);

  // "-o" is the short form of --output, and with --format epub the encoding stays "utf8".
  i = Read({"export", "1001", "--format", "epub", "-o", "a.epub"});
  EXPECT_EQ(i.command, Command::kExport);
  EXPECT_EQ(i.format, "epub");
  EXPECT_EQ(i.outputFile, "a.epub");
  EXPECT_EQ(i.encoding, "utf8");

  i = Read({"export", "1001", "--format=txt", "--encoding", "gbk", "--output", "a.txt"});
  EXPECT_EQ(i.action, Invocation::Action::kRun) << i.error;
  EXPECT_EQ(i.format, "txt");
  EXPECT_EQ(i.encoding, "gbk");
  EXPECT_EQ(i.outputFile, "a.txt");

  i = Read({"download", "1001"});
  EXPECT_EQ(i.command, Command::kDownload);
  // Without --pause the field stays empty; an explicit 0 is kept as 0, and a --pause given before
  // the command still counts, here at its 60000 upper bound.
  EXPECT_FALSE(i.pauseMs) << "the settings' pause";
  EXPECT_EQ(Read({"download", "1001", "--pause", "0"}).pauseMs, 0);
  EXPECT_EQ(Read({"--pause=60000", "download", "1001"}).pauseMs, 60000);

  // After "--" a dash starts an argument.
  i = Read({"read", "--", "1001", "-x.shtml"});
  EXPECT_EQ(i.command, Command::kRead);
  EXPECT_EQ(i.arguments, (std::vector<std::string>{"1001", "-x.shtml"}));

  // --help and --version win over anything else on the line, even a valid command or an unknown
  // one.
  EXPECT_EQ(Read({"lists", "--help"}).action, Invocation::Action::kHelp);
  EXPECT_EQ(Read({"--version", "bogus"}).action, Invocation::Action::kVersion);
}

TEST(Invocation, RefusalsSayWhatIsWrong) {
  std::string longKey;
  // 101 characters (303 UTF-8 bytes), one past the 100 characters the refusal names.
  for (int i = 0; i < 101; ++i) longKey += "书";
  const struct {
    std::vector<std::string> args;
    std::string error;
  } cases[] = {
      {{}, "no command given"},
      {{"bogus"}, "unknown command 'bogus'"},
      {{"list"}, "'list' takes a list's name"},
      {{"info", "1", "2"}, "'info' takes BOOKID"},
      {{"info", "12a"}, "a book's id is a number, not '12a'"},
      {{"read", "1001", ""}, "'read' needs a chapter's number or file name"},
      {{"lists", "--bogus"}, "unknown option '--bogus'"},
      {{"list", "x", "--page"}, "option '--page' needs a value"},
      {{"list", "x", "--page", "0"}, "--page needs a page number from 1, not '0'"},
      {{"list", "x", "--page", "1", "--page", "2"}, "option '--page' is given twice"},
      {{"info", "1", "--page", "2"}, "option '--page' does not go with 'info'"},
      {{"lists", "--site", "ftp://x"},
       "--site needs an http:// or https:// address, not 'ftp://x'"},
      {{"lists", "--site", "http:///"},
       "--site needs an http:// or https:// address, not 'http:///'"},
      {{"lists", "--timeout", "0"}, "--timeout needs seconds between 0 and 3600, not '0'"},
      {{"search"}, "search needs either --title KEY or --author KEY"},
      {{"search", "--title", "a", "--author", "b"},
       "search needs either --title KEY or --author KEY"},
      {{"search", "--title", "  "}, "the search key is empty"},
      {{"search", "--title", "😀"}, "the search key has characters the site cannot take"},
      {{"search", "--title", "\xff"}, "the search key has characters the site cannot take"},
      {{"search", "--title", longKey}, "the search key is longer than 100 characters"},
      {{"export", "1", "-o", "f"}, "export needs --format txt or --format epub"},
      {{"export", "1", "--format", "pdf", "-o", "f"}, "export needs --format txt or --format epub"},
      {{"export", "1", "--format", "txt"}, "export needs -o FILE"},
      {{"export", "1", "--format", "epub", "--encoding", "gbk", "-o", "f"},
       "--encoding goes with --format txt"},
      {{"export", "1", "--format", "txt", "--encoding", "latin1", "-o", "f"},
       "--encoding needs utf8 or gbk, not 'latin1'"},
      {{"export", "x", "--format", "txt", "-o", "f"}, "a book's id is a number, not 'x'"},
      {{"download"}, "'download' takes BOOKID"},
      {{"download", "1", "--pause", "-1"}, "--pause needs milliseconds from 0 to 60000, not '-1'"},
      {{"download", "1", "--pause", "60001"},
       "--pause needs milliseconds from 0 to 60000, not '60001'"},
      {{"download", "1", "--pause", "1.5"},
       "--pause needs milliseconds from 0 to 60000, not '1.5'"},
      {{"info", "1", "--pause", "0"}, "option '--pause' does not go with 'info'"},
      {{"download", "1", "--format", "txt"}, "option '--format' does not go with 'download'"},
  };
  // Each case must be refused with exactly its message, and with no line break in it, so the
  // program can print it as a single line on standard error.
  for (const auto& c : cases) {
    const Invocation i = Read(c.args);
    EXPECT_EQ(i.action, Invocation::Action::kRefuse) << c.error;
    EXPECT_EQ(i.error, c.error);
    EXPECT_EQ(i.error.find('\n'), std::string::npos);
  }
}

}  // namespace
}  // namespace zorvik::cli
