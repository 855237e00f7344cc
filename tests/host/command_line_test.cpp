// SPDX-License-Identifier: GPL-3.0-or-later
// The commands' argument parser: options with and without values, "--" ending the options,
// "--name=value", and the usage errors, each with the words the user sees.
#include <gtest/gtest.h>

#include "command_line.h"

namespace {

const std::vector<host::OptionSpec> kOptions{
    {"--drawing", "OUT.dxf", "the drawing"},
    {"--connect", "", "a polyline"},
    {"--calc", "PIPE", "a Calc", true},
    {"--yes", "", "confirm", false, "-y"},
};

std::string Parsed(const std::vector<std::string>& args) {
  host::ParsedArgs p;
  std::string error, s;
  if (!host::ParseArgs(args, kOptions, p, error)) return "error: " + error;
  for (const auto& [name, value] : p.options) s += name + "=" + value + " ";
  for (const auto& o : p.operands) s += "[" + o + "] ";
  return s;
}

TEST(CommandLine, ParsesOptionsOperandsAndTheEndOfOptions) {
  struct Case {
    std::vector<std::string> args;
    std::string parsed;
  } cases[] = {
      {{}, ""},
      {{"pts.txt", "--drawing", "out.dxf", "--connect"}, "--drawing=out.dxf --connect= [pts.txt] "},
      {{"--drawing=a b.dxf"}, "--drawing=a b.dxf "},
      {{"--drawing", "-odd.dxf"}, "--drawing=-odd.dxf "},   // a value is taken as it is
      {{"-y"}, "--yes= "},
      // "--" ends the options: a file whose name begins with "-", and options taken as names.
      {{"--", "-pts.txt"}, "[-pts.txt] "},
      {{"--connect", "--", "--drawing", "--"}, "--connect= [--drawing] [--] "},
      {{"-"}, "[-] "},
      // An optional value is the next argument unless that is an option or the end of options.
      {{"--calc"}, "--calc= "},
      {{"--calc", "pipe1", "x"}, "--calc=pipe1 [x] "},
      {{"--calc", "--connect"}, "--calc= --connect= "},
      {{"--calc", "--", "-x"}, "--calc= [-x] "},
      {{"--calc=p"}, "--calc=p "},
  };
  for (const Case& c : cases) EXPECT_EQ(Parsed(c.args), c.parsed) << ::testing::PrintToString(c.args);
}

TEST(CommandLine, UsageErrorsSayWhatIsWrong) {
  struct Case {
    std::vector<std::string> args;
    std::string error;
  } cases[] = {
      {{"--frob"}, "error: unknown option '--frob'"},
      {{"--frob=1"}, "error: unknown option '--frob'"},
      {{"-x"}, "error: unknown option '-x'"},
      {{"--Drawing", "a"}, "error: unknown option '--Drawing'"},
      {{"--drawing"}, "error: --drawing needs a value (OUT.dxf)"},
      {{"--drawing", "--"}, "error: --drawing needs a value (OUT.dxf)"},
      {{"--connect=yes"}, "error: --connect takes no value"},
  };
  for (const Case& c : cases) EXPECT_EQ(Parsed(c.args), c.error) << ::testing::PrintToString(c.args);
}

TEST(CommandLine, HelpIsAskedBeforeTheEndOfOptionsOnly) {
  EXPECT_TRUE(host::AsksForHelp({"pts.txt", "--help"}));
  EXPECT_TRUE(host::AsksForHelp({"-h"}));
  EXPECT_FALSE(host::AsksForHelp({"--", "--help"}));
  EXPECT_FALSE(host::AsksForHelp({"--helpful"}));
  EXPECT_EQ(host::HelpHint("export"), " (see 'dorvane-rori export --help')");
}

}  // namespace
