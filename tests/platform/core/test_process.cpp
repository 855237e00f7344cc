// SPDX-License-Identifier: GPL-3.0-or-later
// Starting programs without waiting: lookup as the system does it, hidden output, running state.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <chrono>
#include <fstream>
#include <thread>

#include "dvp/error.h"
#include "dvp/files.h"
#include "scratch_home.h"

namespace {
namespace stdfs = std::filesystem;
using namespace dvp::fs;

class Processes : public ScratchHome {
 protected:
  // Writes a shell script with mode 0755 so that the launcher can run it like a program.
  void Script(const stdfs::path& p, const std::string& body) {
    std::ofstream(p) << "#!/bin/sh\n" << body << "\n";
    chmod(p.c_str(), 0755);
  }
  // Polls IsRunning every 10 ms and returns true as soon as the process has ended, or false once
  // `seconds` have passed.
  static bool EndsWithin(ProcessId pid, double seconds) {
    auto end = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
    while (std::chrono::steady_clock::now() < end) {
      if (!IsRunning(pid)) return true;
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return false;
  }
};

TEST_F(Processes, ABareNameIsFoundInTheCurrentFolderWithoutRegardToCase) {
  stdfs::current_path(home());
  // The file on disk is "Dorvane.exe" while the command says "dorvane.exe". The quoted "two words"
  // arrives as one argument, so the script writes "two words|last" to out.txt.
  Script(home() / "Dorvane.exe", "echo \"$1|$2\" > out.txt; echo noise");
  ProcessId pid = Shell("dorvane.exe \"two words\" last", WindowStyle::Hidden);
  ASSERT_TRUE(EndsWithin(pid, 10));
  std::ifstream in(home() / "out.txt");
  std::string line;
  std::getline(in, line);
  EXPECT_EQ(line, "two words|last");
  // After EndsWithin has seen the program end, IsRunning keeps answering false for that id.
  EXPECT_FALSE(IsRunning(pid)) << "stays ended once reaped";
}

TEST_F(Processes, AProgramNamedWithExeRunsAFileWithoutTheEnding) {
  stdfs::create_directories(home() / "drive_c" / "Dorvane");
  // The script has no ending, yet asking for engine.exe in the current folder must find it and run
  // it.
  Script(home() / "drive_c" / "Dorvane" / "engine", "touch finished");
  SetCurrentDirectory("c:\\dorvane");
  ProcessId pid = Shell("engine.exe", WindowStyle::NormalFocus);
  ASSERT_TRUE(EndsWithin(pid, 10));
  EXPECT_TRUE(FileExists("finished"));
}

TEST_F(Processes, ARunningProgramCanBeEnded) {
  stdfs::current_path(home());
  Script(home() / "sleeper", "sleep 30");
  ProcessId pid = Shell("sleeper", WindowStyle::Hidden);
  EXPECT_TRUE(IsRunning(pid));
  Terminate(pid);
  EXPECT_FALSE(IsRunning(pid));
  EXPECT_NO_THROW(Terminate(pid)) << "ending an ended program is no error";
}

// A program started in a folder of its own finds its files there by bare name, while the caller
// keeps its current folder (paths the user gave stay relative to it).
TEST_F(Processes, AProgramStartsInItsOwnFolderAndTheCallerStaysWhereItWas) {
  stdfs::current_path(home());
  stdfs::create_directories(home() / "drive_c" / "Program Files" / "Dorvane" / "run 1");
  Script(home() / "drive_c" / "Program Files" / "Dorvane" / "engine", "cat datadvn > resdvn");
  std::ofstream(home() / "drive_c" / "Program Files" / "Dorvane" / "run 1" / "datadvn") << "points";
  // The program path is quoted because it contains a space. The folder argument, also a Windows
  // path, becomes the program's working folder, which is where its bare "datadvn" is read and
  // "resdvn" is written.
  ProcessId pid = ShellIn("\"C:\\Program Files\\Dorvane\\engine.exe\"", "c:\\program files\\dorvane\\run 1",
                          WindowStyle::Hidden);
  EXPECT_EQ(stdfs::current_path(), home());
  ASSERT_TRUE(WaitForExit(pid, std::chrono::seconds(30)));
  std::ifstream in(home() / "drive_c" / "Program Files" / "Dorvane" / "run 1" / "resdvn");
  std::string text;
  std::getline(in, text);
  EXPECT_EQ(text, "points");
  try {
    ShellIn("\"C:\\Program Files\\Dorvane\\engine.exe\"", "c:\\no such folder", WindowStyle::Hidden);
    ADD_FAILURE() << "started in a missing folder";
  } catch (const dvp::PlatformError& e) {
    EXPECT_EQ(e.description(), "Path not found");
  }
}

// Waiting for a program ends when it ends, or when the time is up; an ended program is reaped,
// so no finished child stays behind as a zombie.
TEST_F(Processes, WaitingEndsWithTheProgramAndReapsIt) {
  stdfs::current_path(home());
  // exec makes the sleep itself the started process, so Terminate ends the sleep and no stray
  // sleep outlives the test.
  Script(home() / "sleeper", "exec sleep 30");
  Script(home() / "quick", "exit 0");
  ProcessId sleeper = Shell("sleeper", WindowStyle::NormalFocus);
  // A 20 ms wait on a program that sleeps for 30 s times out and returns false.
  EXPECT_FALSE(WaitForExit(sleeper, std::chrono::milliseconds(20)));
  Terminate(sleeper);
  EXPECT_FALSE(IsRunning(sleeper));
  ProcessId quick = Shell("quick", WindowStyle::Hidden);
  ASSERT_TRUE(WaitForExit(quick, std::chrono::seconds(30)));
  // Linux keeps a /proc entry for an unreaped child, so its absence shows that WaitForExit reaped
  // it. A second wait with no time left still reports that the program ended.
  EXPECT_FALSE(stdfs::exists("/proc/" + std::to_string(quick))) << "reaped, no zombie left";
  EXPECT_TRUE(WaitForExit(quick, std::chrono::milliseconds(0)));
}

TEST_F(Processes, MissingOrNotExecutableProgramsFail) {
  stdfs::current_path(home());
  std::ofstream(home() / "plain.exe") << "data";
  chmod((home() / "plain.exe").c_str(), 0644);
  struct Case {
    const char* line;
    int number;
  } cases[] = {{"no-such-program-here.exe", 53}, {"c:\\nowhere\\hh.exe x", 53}, {"", 5}};
  for (const auto& c : cases) {
    try {
      Shell(c.line, WindowStyle::Hidden);
      ADD_FAILURE() << c.line;
    } catch (const dvp::PlatformError& e) {
      EXPECT_EQ(e.number(), c.number) << c.line;
    }
  }
  // A file without execute permission is refused; this is checked only when not running as root.
  if (geteuid() != 0) {
    EXPECT_THROW(Shell("plain.exe", WindowStyle::Hidden), dvp::PlatformError);
  }
}

TEST_F(Processes, TheLauncherCanBeReplaced) {
  // The recorder takes every line it is given and answers for id 4242 only, so Shell and IsRunning
  // can be seen going through the replaced launcher.
  struct Recorder : ProcessLauncher {
    std::vector<std::string> lines;
    ProcessId Start(const std::string& line, WindowStyle) override {
      lines.push_back(line);
      return 4242;
    }
    bool IsRunning(ProcessId pid) override { return pid == 4242; }
    void Terminate(ProcessId) override {}
  };
  auto recorder = std::make_shared<Recorder>();
  auto previous = SetProcessLauncher(recorder);
  // Shell hands the whole line to Start unchanged, unquoted spaces included, and returns the
  // launcher's id.
  EXPECT_EQ(Shell("hh.exe c:\\program files\\Dorvane\\dorvane.chm", WindowStyle::NormalFocus), 4242);
  EXPECT_TRUE(IsRunning(4242));
  // After SetProcessLauncher(nullptr), the recorder gets no more lines: it still holds one, and a
  // program that does not exist throws again.
  SetProcessLauncher(nullptr);
  ASSERT_EQ(recorder->lines.size(), 1u);
  EXPECT_EQ(recorder->lines[0], "hh.exe c:\\program files\\Dorvane\\dorvane.chm");
  EXPECT_THROW(Shell("hh-not-installed.exe", WindowStyle::Hidden), dvp::PlatformError);
  (void)previous;
}

}  // namespace
