// SPDX-License-Identifier: GPL-3.0-or-later
// A run's own exchange folder: never one another run holds, emptied of what a killed run left
// before it is used, and emptied again when the run lets it go.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <fstream>

#include "dvp/error.h"
#include "dvp/files.h"
#include "dvp/run_folder.h"
#include "scratch_home.h"

namespace {
namespace stdfs = std::filesystem;
using dvp::fs::RunFolder;

class RunFolders : public ScratchHome {
 protected:
  void SetUp() override {
    ScratchHome::SetUp();
    install = home() / "drive_c" / "Program Files" / "Dorvane";
    stdfs::create_directories(install);
  }
  static std::string Refusal(const std::string& parent) {
    try {
      RunFolder f(parent);
    } catch (const dvp::PlatformError& e) {
      return e.description();
    }
    return "(taken)";
  }
  stdfs::path install;
};

TEST_F(RunFolders, RunsAtOnceHaveFoldersOfTheirOwnAndLeaveThemEmpty) {
  {
    RunFolder a("C:\\Program Files\\Dorvane");
    RunFolder b("c:\\program files\\dorvane");
    EXPECT_EQ(a.Native(), install / "exchange-1");
    EXPECT_EQ(b.Native(), install / "exchange-2");
    EXPECT_EQ(a.Path(), "C:\\Program Files\\Dorvane\\exchange-1");
    std::ofstream(a.Native() / "datadvn") << "4,1";
    std::ofstream(a.Native() / "resdvn") << "faces";
    EXPECT_EQ(a.Remove(), "");
    EXPECT_TRUE(stdfs::is_empty(install / "exchange-1"));
    RunFolder c("C:\\Program Files\\Dorvane");
    EXPECT_EQ(c.Native(), install / "exchange-1") << "a folder let go serves the next run";
    std::ofstream(b.Native() / "finished") << "\r\n";
  }
  EXPECT_TRUE(stdfs::is_empty(install / "exchange-2")) << "emptied when the run lets it go";

  // Another process's run holds its folder until it ends, even when it is killed.
  int ready[2];
  ASSERT_EQ(::pipe(ready), 0);
  const pid_t other = ::fork();
  if (other == 0) {
    RunFolder held("C:\\Program Files\\Dorvane");
    if (::write(ready[1], "x", 1) != 1) _exit(1);
    for (;;) ::pause();
  }
  char c = 0;
  ASSERT_EQ(::read(ready[0], &c, 1), 1);
  {
    RunFolder mine("C:\\Program Files\\Dorvane");
    EXPECT_EQ(mine.Native(), install / "exchange-2");
  }
  ::kill(other, SIGKILL);
  ::waitpid(other, nullptr, 0);
  RunFolder after("C:\\Program Files\\Dorvane");
  EXPECT_EQ(after.Native(), install / "exchange-1");
}

// What a killed run left in its folder (a complete result with its marker) is removed before the
// next run writes anything; what cannot be removed stops the run, naming it.
TEST_F(RunFolders, WhatAKilledRunLeftGoesOrStopsTheRunNamingIt) {
  stdfs::create_directories(install / "exchange-1");
  std::ofstream(install / "exchange-1" / "resdvn") << "      1     2     3\r\n      1     2     4\r\n";
  std::ofstream(install / "exchange-1" / "finished") << "\r\n";
  {
    RunFolder next("C:\\Program Files\\Dorvane");
    EXPECT_EQ(next.Native(), install / "exchange-1");
    EXPECT_TRUE(stdfs::is_empty(next.Native()));
  }
  stdfs::create_directories(install / "exchange-1" / "resdvn");   // an entry no file removal takes
  EXPECT_EQ(Refusal("C:\\Program Files\\Dorvane"),
            "The exchange folder 'C:\\Program Files\\Dorvane\\exchange-1' holds 'resdvn' of an earlier run, which "
            "cannot be removed: Is a directory");
}

TEST_F(RunFolders, AParentThatTakesNoFolderIsNamedWithTheReason) {
  EXPECT_EQ(Refusal("C:\\Program Files\\Missing"),
            "No folder for the exchange files can be made in 'C:\\Program Files\\Missing': No such file or directory");
}

}  // namespace
