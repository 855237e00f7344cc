// A run's own exchange folder: new for every run, removed with its files, and what killed runs
// left behind removed by the next one, never a folder another run still uses.
#include <gtest/gtest.h>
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
  // A process number that no process has now.
  static pid_t EndedProcess() {
    const pid_t pid = ::fork();
    if (pid == 0) _exit(0);
    ::waitpid(pid, nullptr, 0);
    return pid;
  }
  stdfs::path install;
};

TEST_F(RunFolders, EachRunGetsANewFolderThatGoesWithItsFiles) {
  stdfs::path kept;
  {
    RunFolder a("C:\\Program Files\\Dorvane");
    RunFolder b("c:\\program files\\dorvane");
    EXPECT_NE(a.Native(), b.Native());
    EXPECT_EQ(a.Native().parent_path(), install);
    EXPECT_TRUE(stdfs::is_empty(a.Native()));
    EXPECT_EQ(a.Path().rfind("C:\\Program Files\\Dorvane\\exchange-", 0), 0u) << a.Path();
    const stdfs::path first = a.Native();
    std::ofstream(first / "datadvn") << "4,1";
    std::ofstream(first / "resdvn") << "faces";
    EXPECT_EQ(a.Remove(), "");
    EXPECT_FALSE(stdfs::exists(first));
    std::ofstream(b.Native() / "finished") << "\r\n";
    kept = b.Native();
  }
  EXPECT_FALSE(stdfs::exists(kept)) << "removed when the run lets it go";
  EXPECT_TRUE(stdfs::is_empty(install));
}

TEST_F(RunFolders, FoldersOfKilledRunsGoAndThoseOfRunningOnesStay) {
  const stdfs::path killed = install / ("exchange-" + std::to_string(EndedProcess()) + "-3");
  stdfs::create_directories(killed);
  std::ofstream(killed / "datadvn") << "old points";
  std::ofstream(killed / "resdvn") << "old faces";
  const stdfs::path running = install / ("exchange-" + std::to_string(::getppid()) + "-0");
  stdfs::create_directories(running);
  std::ofstream(running / "datadvn") << "its points";
  const stdfs::path users = install / "exchange notes";
  stdfs::create_directories(users);

  RunFolder fresh("C:\\Program Files\\Dorvane");
  EXPECT_FALSE(stdfs::exists(killed));
  EXPECT_TRUE(stdfs::exists(running / "datadvn"));
  EXPECT_TRUE(stdfs::exists(users));
}

TEST_F(RunFolders, AParentThatTakesNoFolderIsNamedWithTheReason) {
  try {
    RunFolder f("C:\\Program Files\\Missing");
    ADD_FAILURE() << "made in a missing folder";
  } catch (const dvp::PlatformError& e) {
    EXPECT_EQ(e.description(),
              "No folder for the exchange files can be made in 'C:\\Program Files\\Missing': No such file or directory");
  }
}

}  // namespace
