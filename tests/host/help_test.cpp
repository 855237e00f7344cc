// SPDX-License-Identifier: GPL-3.0-or-later
// The program explains itself: --version, --help of the program and of every command, usage
// errors that name the command's --help, "--" ending the options, and the manual page made from
// the same help.
#include <gtest/gtest.h>

#include <fstream>

#include "dv/product.h"
#include "host_program.h"
#include "read_file.h"
#include "test_folder.h"

namespace {

namespace fs = std::filesystem;
using dvtest::Host;

using Scratch = dvtest::FolderTest;

TEST(Help, TheProgramSaysItsVersionAndCommands) {
  auto r = Host("--version", "", false);
  EXPECT_EQ(r.status, 0);
  // Only the first line of stdout is compared, since stderr is dropped by passing false; the
  // licence is looked for anywhere in the rest.
  EXPECT_EQ(r.out.substr(0, r.out.find('\n')), std::string("dorvane-rori ") + dv::product::kVersion);
  EXPECT_NE(r.out.find("GPL-3.0-or-later"), std::string::npos) << r.out;

  r = Host("--help", "", false);
  EXPECT_EQ(r.status, 0);
  // rfind with position 0 only matches at the start, so the help must begin with the usage line.
  EXPECT_EQ(r.out.rfind("Usage: dorvane-rori COMMAND", 0), 0u) << r.out;
  const auto commands = dvtest::Commands();
  // Commands() reads the "Commands:" section of a second --help run; these eight must be listed,
  // and more may be.
  for (const char* c : {"export", "gui", "help", "install", "run", "settings", "uninstall", "view"})
    EXPECT_NE(std::find(commands.begin(), commands.end(), c), commands.end()) << c << " in\n" << r.out;
  // "help" without an operand prints exactly what --help prints.
  EXPECT_EQ(Host("help", "", false).out, r.out);

  struct Case {
    const char* args;
    const char* said;
  } refused[] = {
      {"", "Usage: dorvane-rori COMMAND"},
      {"frob", "dorvane-rori: unknown command 'frob' (see 'dorvane-rori --help')"},
      {"--frob", "dorvane-rori: unknown option '--frob' (see 'dorvane-rori --help')"},
      {"help frob", "dorvane-rori help: unknown command 'frob' (see 'dorvane-rori --help')"},
  };
  // Host is called with its default of merging stderr into out, so the refusal messages can be
  // found; every usage error exits with 2, including a call with no arguments at all.
  for (const Case& c : refused) {
    r = Host(c.args);
    EXPECT_EQ(r.status, 2) << c.args;
    EXPECT_NE(r.out.find(c.said), std::string::npos) << c.args << ":\n" << r.out;
  }
}

// --version and --help answer at once: no per-user folder, no add-in, no windows' platform.
TEST_F(Scratch, VersionAndHelpTouchNothing) {
  for (const char* args : {"--version", "--help", "export --help", "gui --help", "view --help"}) {
    // LD_DEBUG=files makes the dynamic loader report each shared object it loads on stderr, which
    // is merged into out. The absence of the add-in library and of a Qt platform plugin there
    // shows that neither was loaded. The home folder must not be created either.
    const auto r = Host(args, "DORVANE_HOME='" + (dir / "home").string() + "' QT_QPA_PLATFORM=offscreen LD_DEBUG=files");
    EXPECT_EQ(r.status, 0) << args;
    EXPECT_FALSE(fs::exists(dir / "home")) << args;
    EXPECT_EQ(r.out.find("Dorvane2004P.so"), std::string::npos) << args;
    EXPECT_EQ(r.out.find("platforms/libq"), std::string::npos) << args;
  }
}

TEST(Help, EveryCommandAnswersHelpAndNamesItOnAUsageError) {
  for (const std::string& c : dvtest::Commands()) {
    SCOPED_TRACE(c);
    auto r = Host(c + " --help", "", false);
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.out.rfind("Usage: dorvane-rori " + c, 0), 0u) << r.out;
    for (const char* part : {"\nOptions:\n", "  -h, --help ", "\nExample"})
      EXPECT_NE(r.out.find(part), std::string::npos) << part << " in\n" << r.out;
    // "-h" and "help COMMAND" must give byte-for-byte the same text as "COMMAND --help".
    EXPECT_EQ(Host(c + " -h", "", false).out, r.out);
    EXPECT_EQ(Host("help " + c, "", false).out, r.out);
    // Every line fits a terminal.
    std::istringstream lines(r.out);
    // 79 characters leaves a column free on an 80-column terminal.
    for (std::string line; std::getline(lines, line);) EXPECT_LE(line.size(), 79u) << line;

    r = Host(c + " --frobnicate");
    EXPECT_EQ(r.status, 2) << r.out;
    EXPECT_NE(r.out.find("dorvane-rori " + c + ": unknown option '--frobnicate' (see 'dorvane-rori " + c +
                         " --help')"),
              std::string::npos)
        << r.out;
  }
}

TEST_F(Scratch, AFileWhoseNameBeginsWithADashIsGivenAfterTheEndOfOptions) {
  std::ofstream(dir / "-pts.txt") << "P1 100 200 10 a\nP2 110 200 11 b\nP3 100 210 12 c\nP4 112 214 9 d\n";
  const std::string env = "DORVANE_HOME='" + (dir / "home").string() + "'";
  // Without "--", the leading dash makes the file name read as an unknown option.
  auto r = Host("export -pts.txt", env, true, dir);
  EXPECT_EQ(r.status, 2) << r.out;
  EXPECT_NE(r.out.find("unknown option '-pts.txt' (see 'dorvane-rori export --help')"), std::string::npos) << r.out;

  // After "--", the name is an operand; with --tin none, only the four points reach the drawing.
  r = Host("export --tin none --drawing out.dxf -- -pts.txt", env, true, dir);
  EXPECT_EQ(r.status, 0) << r.out;
  EXPECT_NE(r.out.find("It holds 4 entities (4 POINT)"), std::string::npos) << r.out;
  // The first use prepared the per-user folder on the way.
  EXPECT_NE(r.out.find("prepared the per-user folder for dorvane-rori"), std::string::npos) << r.out;
}

TEST(Help, TheManualPageIsMadeFromTheHelp) {
  const fs::path page = dvtest::HostProgram().parent_path() / "dorvane-rori.1";
  const std::string roff = dvtest::ReadFile(page);
  // The built page must equal what "help --man" prints now, so any change to the help that was not
  // rebuilt into the page shows up here.
  EXPECT_EQ(roff, Host("help --man", "", false).out) << "the built page is stale";
  for (const std::string& c : dvtest::Commands()) {
    EXPECT_NE(roff.find(".SS \"" + c + "\""), std::string::npos) << c;
    for (std::string o : dvtest::Options(c)) {
      if (o == "--help" || o == "-h") continue;
      std::string escaped;
      // roff writes a hyphen as "\-", so "--drawing" must appear as \fB\-\-drawing\fR.
      for (char ch : o) escaped += ch == '-' ? std::string("\\-") : std::string(1, ch);
      EXPECT_NE(roff.find("\\fB" + escaped + "\\fR"), std::string::npos) << c << " " << o;
    }
  }
  // Packed reproducibly: no file name, no time stamp in the gzip header.
  const std::string gz = dvtest::ReadFile(page.string() + ".gz");
  // A gzip header is 10 bytes: the magic number, the method, the flags, then a 4-byte modification
  // time.
  ASSERT_GE(gz.size(), 10u);
  EXPECT_EQ(gz.substr(0, 2), "\x1f\x8b");
  // Bit 0x08 of the flags byte (offset 3) marks a stored file name.
  EXPECT_EQ(gz[3] & 0x08, 0) << "a file name is stored";
  EXPECT_EQ(gz.substr(4, 4), std::string(4, '\0')) << "a time is stored";
  // man formats it without a warning.
  if (dvtest::RunCommand("command -v man").status == 0) {
    // The redirections are applied left to right, so stderr goes to the captured pipe and stdout
    // is discarded; only warnings reach r.out.
    const auto r = dvtest::RunCommand("LC_ALL=C.UTF-8 MANWIDTH=80 man --warnings -E UTF-8 -l '" + page.string() +
                                      "' 2>&1 >/dev/null");
    EXPECT_EQ(r.out, "");
  }
}

}  // namespace
