// SPDX-License-Identifier: GPL-3.0-or-later
// The host's install and settings commands, run as a user would run them.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <array>
#include <cstdio>
#include <fstream>

#include "run_command.h"
#include "scratch_registry.h"

namespace {
namespace stdfs = std::filesystem;
using namespace dvp::reg;

// `status` is the command's exit status.
struct RunResult {
  int status;
  std::string output;   // standard output and error together
};

class HostCommands : public ScratchRegistry {
 protected:
  // Builds one shell line. The optional `env` assignments come first, so they apply only to this
  // command. The program path is in single quotes so that spaces survive, and stderr is merged
  // into stdout.
  RunResult Host(const std::string& args, const std::string& env = "") {
    std::string host = DV_HOST_PROGRAM;
    std::string cmd = env + " '" + host + "' " + args + " 2>&1";
    dvtest::CommandResult c = dvtest::RunCommand(cmd);
    return RunResult{c.status, c.out};
  }
  // A small executable shell script in the root, put where DORVANE_ENGINE will point. Mode 0755
  // makes it runnable.
  stdfs::path FakeEngine() {
    stdfs::path engine = home_ / "build-engine";
    std::ofstream(engine) << "#!/bin/sh\ntouch finished\n";
    chmod(engine.c_str(), 0755);
    return engine;
  }
};

// A second install must keep the values a user saved between the two runs.
TEST_F(HostCommands, InstallTwiceKeepsTheUsersSettings) {
  std::string env = "DORVANE_ENGINE='" + FakeEngine().string() + "'";
  RunResult first = Host("install", env);
  ASSERT_EQ(first.status, 0) << first.output;
  // The install lays out a C: drive under the root and puts an executable program in it.
  stdfs::path exe = home_ / "drive_c" / "Program Files" / "Dorvane" / "dorvane.exe";
  EXPECT_TRUE(stdfs::is_regular_file(exe)) << first.output;
  EXPECT_EQ(access(exe.c_str(), X_OK), 0);
  // ProgramFilesDir is written as REG_SZ text with its NUL and no trailing backslash.
  EXPECT_EQ(Raw(HKEY_LOCAL_MACHINE, "SOFTWARE\\Microsoft\\Windows\\CurrentVersion", "ProgramFilesDir").second,
            (std::vector<BYTE>{'C', ':', '\\', 'P', 'r', 'o', 'g', 'r', 'a', 'm', ' ', 'F', 'i', 'l', 'e', 's', 0}));
  HKEY key = 0;
  // The machine-wide product key exists and opens with mask 0x3F, the same mask the add-in uses
  // for every open, as FailingStore checks.
  EXPECT_EQ(RegOpenKeyExA(HKEY_LOCAL_MACHINE, "Software\\Tarnwell\\Dorvane", 0, 0x3F, &key), 0);
  RegCloseKey(key);

  // These values are set between the two installs. The listing must show them afterwards.
  PutText(HKEY_CURRENT_USER, "Software\\Tarnwell\\Dorvane\\Options", "PDSize", "2.5");
  PutNumber(HKEY_CURRENT_USER, "Software\\Tarnwell\\Dorvane\\Options", "Connect", 1);
  RunResult second = Host("install", env);
  ASSERT_EQ(second.status, 0) << second.output;

  RunResult settings = Host("settings");
  ASSERT_EQ(settings.status, 0) << settings.output;
  // Stored values come back as saved and missing ones as defaults. Flags print as True or False
  // and texts in double quotes.
  for (const char* line : {"PDSize = \"2.5\"\n", "Connect = True\n", "AddNewLayer = True\n",
                           "Delaunay = \"001\"\n", "LayerColor = 65535\n", "NumDecimals = 2\n",
                           "InstallFolder = \"C:\\Program Files\\Dorvane\"\n"})
    EXPECT_NE(settings.output.find(line), std::string::npos) << line << "in\n" << settings.output;
  // Besides the registry's Windows-style path, the listing gives the real directory inside the
  // root.
  EXPECT_NE(settings.output.find("InstallFolder on disk = " +
                                 (home_ / "drive_c" / "Program Files" / "Dorvane").string() + "\n"),
            std::string::npos) << settings.output;
}

// A missing engine is reported but does not fail the install: the status is still 0, and the
// per-user Options key is still created.
TEST_F(HostCommands, InstallWithoutTheEngineSaysSoAndInstallsTheRest) {
  RunResult r = Host("install", "DORVANE_ENGINE=/nonexistent/dorvane");
  EXPECT_EQ(r.status, 0) << r.output;
  EXPECT_NE(r.output.find("NOT INSTALLED"), std::string::npos) << r.output;
  HKEY key = 0;
  EXPECT_EQ(RegOpenKeyExA(HKEY_CURRENT_USER, "Software\\Tarnwell\\Dorvane\\Options", 0, 0x3F, &key), 0);
  RegCloseKey(key);
}

// Each problem with the root ends the command with status 1 and a message that names the cause.
TEST_F(HostCommands, CommandsSayWhatIsWrongWithTheRoot) {
  std::string missing = (home_ / "not-there").string();
  RunResult r = Host("settings", "DORVANE_HOME='" + missing + "'");
  EXPECT_EQ(r.status, 1);
  EXPECT_NE(r.output.find(missing + " does not exist"), std::string::npos) << r.output;

  // A root that is a plain file cannot become the directory that install needs.
  std::ofstream(home_ / "a-file") << "x";
  r = Host("install", "DORVANE_HOME='" + (home_ / "a-file").string() + "'");
  EXPECT_EQ(r.status, 1);
  EXPECT_NE(r.output.find("cannot be created"), std::string::npos) << r.output;

  stdfs::create_directories(home_ / "registry");
  // A registry file that cannot be parsed is reported by name as damaged.
  std::ofstream(home_ / "registry" / "HKEY_CURRENT_USER.reg") << "garbage\n";
  r = Host("settings");
  EXPECT_EQ(r.status, 1);
  EXPECT_NE(r.output.find("HKEY_CURRENT_USER.reg cannot be read: the registry file is damaged"),
            std::string::npos) << r.output;
}

}  // namespace
