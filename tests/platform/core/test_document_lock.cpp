// SPDX-License-Identifier: GPL-3.0-or-later
// A document marked in use: another run that wants to write it is refused with a message naming
// the document and the run that holds it; a lock whose run was killed is taken over at once.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <fstream>

#include "dvp/document_lock.h"
#include "dvp/error.h"
#include "scratch_home.h"

namespace {
namespace stdfs = std::filesystem;
using dvp::fs::DocumentLock;

class DocumentLocks : public ScratchHome {
 protected:
  // A process that holds the lock of `document` until it is killed.
  pid_t HolderProcess(const stdfs::path& document) {
    int ready[2];
    if (::pipe(ready) != 0) return -1;
    const pid_t pid = ::fork();
    if (pid == 0) {
      DocumentLock lock = DocumentLock::Take(document, "the drawing");
      if (::write(ready[1], "x", 1) != 1) _exit(1);
      for (;;) ::pause();
    }
    char c = 0;
    ::close(ready[1]);
    const bool held = ::read(ready[0], &c, 1) == 1;
    ::close(ready[0]);
    return held ? pid : -1;
  }
  static void Kill(pid_t pid) {
    ::kill(pid, SIGKILL);
    ::waitpid(pid, nullptr, 0);
  }
  static std::string Refusal(const stdfs::path& document) {
    try {
      DocumentLock lock = DocumentLock::Take(document, "the drawing");
    } catch (const dvp::PlatformError& e) {
      return e.description();
    }
    return "(taken)";
  }
};

TEST_F(DocumentLocks, AnotherRunIsRefusedUntilTheHolderIsGone) {
  const stdfs::path site = home() / "site.dxf";
  std::ofstream(site) << "drawing";
  const pid_t holder = HolderProcess(site);
  ASSERT_GT(holder, 0);
  const std::string refusal = Refusal(site);
  EXPECT_EQ(refusal.rfind("Cannot save the drawing '" + site.string() +
                              "': it is open in another run of Dorvane Rori (",
                          0),
            0u)
      << refusal;
  EXPECT_NE(refusal.find("process " + std::to_string(holder) + " of "), std::string::npos) << refusal;
  EXPECT_NE(refusal.find(", since "), std::string::npos) << refusal;
  std::string why;
  EXPECT_FALSE(DocumentLock::TryTake(site, "the drawing", why).Held());
  EXPECT_EQ(why, refusal);

  // Killed: its lock file stays, but holds nothing any more.
  Kill(holder);
  EXPECT_TRUE(stdfs::exists(home() / ".site.dxf.dorvane-lock"));
  {
    DocumentLock lock = DocumentLock::Take(site, "the drawing");
    EXPECT_TRUE(lock.Held());
    EXPECT_EQ(lock.LockFile(), home() / ".site.dxf.dorvane-lock");
  }
  EXPECT_FALSE(stdfs::exists(home() / ".site.dxf.dorvane-lock")) << "let go with the lock";
}

TEST_F(DocumentLocks, OneFileUnderTwoNamesHasOneLock) {
  stdfs::create_directories(home() / "work");
  std::ofstream(home() / "work" / "site.dxf") << "drawing";
  stdfs::create_symlink("work/site.dxf", home() / "current.dxf");
  const pid_t holder = HolderProcess(home() / "current.dxf");
  ASSERT_GT(holder, 0);
  EXPECT_NE(Refusal(home() / "work" / "site.dxf").find("it is open in another run"), std::string::npos);
  EXPECT_EQ(Refusal(home() / "work" / "other.dxf"), "(taken)") << "another document is free";
  Kill(holder);
}

// The parts of one run (its export, its drawing window) share the run's lock: it goes when the
// last of them lets it go.
TEST_F(DocumentLocks, TheLockIsSharedWithinOneRun) {
  const stdfs::path site = home() / "site.dxf";
  DocumentLock run = DocumentLock::Take(site, "the drawing");
  {
    DocumentLock window = DocumentLock::Take(site, "the drawing");
    EXPECT_TRUE(window.Held());
  }
  EXPECT_TRUE(stdfs::exists(run.LockFile()));
  const pid_t other = ::fork();
  if (other == 0) {
    // Another run, even one started from this one, is refused.
    std::string why;
    _exit(DocumentLock::TryTake(site, "the drawing", why).Held() ? 1 : 0);
  }
  int status = 0;
  ::waitpid(other, &status, 0);
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
  run.Release();
  EXPECT_FALSE(stdfs::exists(home() / ".site.dxf.dorvane-lock"));
}

TEST_F(DocumentLocks, ADocumentNotYetWrittenCanBeLockedAndAFolderWithoutRoomSaysWhy) {
  const stdfs::path fresh = home() / "new.dxf";
  DocumentLock lock = DocumentLock::Take(fresh, "the drawing");
  EXPECT_TRUE(lock.Held());
  EXPECT_FALSE(stdfs::exists(fresh));
  lock.Release();
  EXPECT_FALSE(lock.Held());

  std::string why;
  DocumentLock none = DocumentLock::TryTake(home() / "missing" / "site.dxf", "the drawing", why);
  EXPECT_FALSE(none.Held());
  EXPECT_EQ(why, "Cannot save the drawing '" + (home() / "missing" / "site.dxf").string() + "': its lock file '" +
                     (home() / "missing" / ".site.dxf.dorvane-lock").string() +
                     "' cannot be made (No such file or directory)");
}

}  // namespace
