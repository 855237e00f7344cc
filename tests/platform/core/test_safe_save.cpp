// SPDX-License-Identifier: GPL-3.0-or-later
// Saving a user's file whole: the new content or the old, the file's mode and owner kept,
// symbolic links written through, and everything that cannot be saved safely refused with a
// message that names the path, before anything is written.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <fstream>
#include <functional>

#include "dvp/error.h"
#include "dvp/faults.h"
#include "dvp/safe_save.h"
#include "read_file.h"
#include "scratch_home.h"
#include "xlsx/file_replace.h"

namespace {
namespace stdfs = std::filesystem;
using dvp::fs::SaveFile;

// Used both as the owner uid and gid in chown calls and as the ids the child process drops to;
// chown to another owner and setuid to another user need root, so those parts run only as root.
constexpr uid_t kNobody = 65534;

// Every case runs with umask 022 and no armed faults, so the 0644 expected of a new file and the
// fault-free saves do not depend on the runner's umask or on an earlier case; TearDown puts the
// runner's umask back.
class SafeSave : public ScratchHome {
 protected:
  void SetUp() override {
    ScratchHome::SetUp();
    dvp::faults::ClearAll();
    // umask returns the mask it replaces, kept here so TearDown can restore it; with 022 a newly
    // created file gets 0644.
    previousUmask_ = ::umask(022);
  }
  void TearDown() override {
    ::umask(previousUmask_);
    dvp::faults::ClearAll();
    // Folders a case made unwritable must not keep the scratch root from going.
    std::error_code ec;
    // The error_code overloads stop the walk quietly instead of throwing, so a tree that cannot be
    // fully read still reaches ScratchHome::TearDown.
    for (auto it = stdfs::recursive_directory_iterator(home(), ec); !ec && it != stdfs::recursive_directory_iterator();
         it.increment(ec))
      if (it->is_directory(ec) && !it->is_symlink(ec)) ::chmod(it->path().c_str(), 0755);
    ScratchHome::TearDown();
  }
  // Creates missing parent folders and writes in binary mode so no newline is translated, then
  // sets the mode explicitly, because the file was created under the umask.
  stdfs::path Write(const std::string& name, const std::string& text, mode_t mode = 0644) {
    stdfs::path p = home() / name;
    stdfs::create_directories(p.parent_path());
    std::ofstream(p, std::ios::binary) << text;
    ::chmod(p.c_str(), mode);
    return p;
  }
  static std::string Read(const stdfs::path& p) { return dvtest::ReadFile(p); }
  static mode_t ModeOf(const stdfs::path& p) {
    struct stat st {};
    ::stat(p.c_str(), &st);
    // Keeps only the permission, setuid, setgid and sticky bits, so comparisons such as 0640u
    // ignore the file-type bits.
    return st.st_mode & 07777;
  }
  // Temporary files left anywhere under the scratch root.
  int Leftovers() const {
    int n = 0;
    // Counts every entry whose name holds '.saving-', the marker in temporary names such as
    // '.site.dxf.saving-<pid>-0-17'; a count of 0 at the end of a case means no temporary was left
    // behind.
    for (const auto& e : stdfs::recursive_directory_iterator(home()))
      if (e.path().filename().string().find(".saving-") != std::string::npos) ++n;
    return n;
  }
  // Returns the PlatformError description the call throws, or '(accepted)' when it returns
  // normally; an exception of any other type passes through and fails the test.
  static std::string Refusal(const std::function<void()>& call) {
    try {
      call();
    } catch (const dvp::PlatformError& e) {
      return e.description();
    }
    return "(accepted)";
  }

  mode_t previousUmask_ = 0;
};

TEST_F(SafeSave, NewContentKeepsTheFilesModeAndOwner) {
  const stdfs::path file = Write("site.dxf", "old", 0640);
  // Only root may chown a file to another owner, so the owner check runs only then; the mode check
  // runs for every user.
  const bool root = ::geteuid() == 0;
  if (root) {
    ASSERT_EQ(::chown(file.c_str(), kNobody, kNobody), 0);
  }
  // The existing file's 0640 must survive the save, not be replaced by the 0644 the umask would
  // give a new file.
  SaveFile(file, "new content");
  EXPECT_EQ(Read(file), "new content");
  EXPECT_EQ(ModeOf(file), 0640u) << "not the 0644 a new file would get";
  if (root) {
    struct stat st {};
    ASSERT_EQ(::stat(file.c_str(), &st), 0);
    EXPECT_EQ(st.st_uid, kNobody);
    EXPECT_EQ(st.st_gid, kNobody);
  }

  // A new file gets what the umask leaves; an explicit mode wins over both.
  SaveFile(home() / "new.dxf", "x");
  EXPECT_EQ(ModeOf(home() / "new.dxf"), 0644u);
  // An explicit mode in SaveOptions overrides even an existing file's mode: 0640 becomes 0755
  // here.
  dvp::fs::SaveOptions exec;
  exec.mode = 0755;
  SaveFile(file, "#!/bin/sh\n", exec);
  EXPECT_EQ(ModeOf(file), 0755u);
  EXPECT_EQ(Leftovers(), 0);
}

TEST_F(SafeSave, SymbolicLinksAreWrittenThroughAndStayLinks) {
  // The links are made in order; the first link's name is the path handed to the save, and target
  // is the path under home that must receive the content.
  struct Case {
    const char* name;
    std::vector<std::pair<std::string, std::string>> links;   // link name -> what it points to
    std::string target;                                        // the file that gets the content
  } cases[] = {
      {"relative link", {{"link.dxf", "real/site.dxf"}}, "real/site.dxf"},
      {"chain of links", {{"a.dxf", "b.dxf"}, {"b.dxf", (std::string("real/chain.dxf"))}}, "real/chain.dxf"},
      {"link to a file not yet there", {{"later.dxf", "real/later.dxf"}}, "real/later.dxf"},
  };
  stdfs::create_directories(home() / "real");
  Write("real/site.dxf", "old", 0600);
  Write("real/chain.dxf", "old", 0600);
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // create_symlink stores the target text as given, so 'real/site.dxf' resolves relative to the
    // link's own folder, which is home.
    for (const auto& [link, to] : c.links) stdfs::create_symlink(to, home() / link);
    const stdfs::path given = home() / c.links.front().first;
    // SaveTarget follows the whole chain, including a last link that points to no file yet, to the
    // path that will actually be replaced.
    EXPECT_EQ(dvp::fs::SaveTarget(given), home() / c.target);
    SaveFile(given, std::string("via ") + c.name);
    // Each link must still be a link after the save, which shows the save replaced the target and
    // not the link itself.
    for (const auto& [link, to] : c.links) EXPECT_TRUE(stdfs::is_symlink(home() / link)) << link;
    EXPECT_EQ(Read(home() / c.target), std::string("via ") + c.name);
    // A target that did not exist has no earlier mode to keep, so the 0600 check applies only to
    // the two targets written beforehand.
    if (std::string(c.name) != "link to a file not yet there") {
      EXPECT_EQ(ModeOf(home() / c.target), 0600u);
    }
  }
  EXPECT_EQ(Leftovers(), 0);
}

TEST_F(SafeSave, WhatCannotBeSavedWholeIsRefusedBeforeAnythingIsWritten) {
  // make builds the situation and returns the path to save; reason is a fragment that must appear
  // in the message after the 'Cannot save' prefix.
  struct Case {
    const char* name;
    std::function<stdfs::path()> make;   // returns the path to save
    std::string reason;
  } cases[] = {
      {"missing folder", [&] { return home() / "no" / "such" / "site.dxf"; },
       "the folder '" + (home() / "no" / "such").string() + "' does not exist"},
      {"a folder", [&] { stdfs::create_directories(home() / "dir.dxf"); return home() / "dir.dxf"; }, "it is a folder"},
      {"read-only file", [&] { return Write("ro.dxf", "keep", 0444); }, "the file is read-only"},
      {"hard links", [&] {
         stdfs::path p = Write("linked.dxf", "keep");
         // Two names for one file: replacing it under one name would leave the other name with the
         // old content, and the message counts the other names, here 1.
         stdfs::create_hard_link(p, home() / "other-name.dxf");
         return p;
       }, "the file has 1 other name (hard links), which would keep the old content"},
      {"not an ordinary file", [&] {
         stdfs::path p = home() / "fifo.dxf";
         ::mkfifo(p.c_str(), 0644);
         return p;
       }, "it is not an ordinary file"},
      {"a pipe behind a link, as /dev/stdout", [&] {
         int fds[2];
         // If pipe fails, an empty path still goes through the loop; otherwise the write end is
         // reached through /proc/self/fd, a symbolic link to a pipe, the way /dev/stdout can be.
         if (::pipe(fds) != 0) return stdfs::path();
         return stdfs::path("/proc/self/fd/" + std::to_string(fds[1]));
       }, "it is not an ordinary file but a pipe"},
      {"loop of links", [&] {
         stdfs::create_symlink("loop2.dxf", home() / "loop1.dxf");
         stdfs::create_symlink("loop1.dxf", home() / "loop2.dxf");
         return home() / "loop1.dxf";
       }, "too many levels of symbolic links"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const stdfs::path p = c.make();
    // symlink_status does not follow links, so only a plain regular file counts; for links,
    // folders, fifos and missing paths there is no content to compare afterwards.
    const bool regular = stdfs::is_regular_file(stdfs::symlink_status(p));
    const std::string before = regular ? Read(p) : "";
    // The check ahead and the save itself both run on the same path, and their messages are
    // compared for equality below.
    const std::string checked = Refusal([&] { dvp::fs::CheckSavable(p); });
    const std::string saved = Refusal([&] { SaveFile(p, "new"); });
    // Each refusal names the path exactly as it was given, not the resolved target.
    EXPECT_NE(saved.find("Cannot save '" + p.string() + "'"), std::string::npos) << saved;
    EXPECT_NE(saved.find(c.reason), std::string::npos) << saved;
    EXPECT_EQ(checked, saved) << "the check ahead says what the save would say";
    if (regular) {
      EXPECT_EQ(Read(p), before);
    }
  }
  // The other name of the hard-linked file still reads the old content, so the refused save wrote
  // nothing through it.
  EXPECT_EQ(Read(home() / "other-name.dxf"), "keep");
  EXPECT_EQ(Leftovers(), 0);

  // SaveOptions::what goes between 'Cannot save' and the path; ro.dxf is still read-only from the
  // earlier case.
  dvp::fs::SaveOptions drawing;
  drawing.what = "the drawing";
  EXPECT_EQ(Refusal([&] { SaveFile(home() / "ro.dxf", "x", drawing); }),
            "Cannot save the drawing '" + (home() / "ro.dxf").string() + "': the file is read-only");
}

// Another user's file, and a folder this user may not write: checked as the unprivileged user
// "nobody" in a child process, since the superuser may write them.
TEST_F(SafeSave, FilesAndFoldersThisUserMayNotWriteAreRefused) {
  if (::geteuid() != 0) GTEST_SKIP() << "needs root to set up files another user owns and to become that user";
  ::chmod(home().c_str(), 0755);
  // A folder owned by nobody, which nobody may write; the file written into it stays root's with
  // 0644, so nobody can write the folder but not the file.
  const stdfs::path theirs = home() / "nobody";
  stdfs::create_directories(theirs);
  ASSERT_EQ(::chown(theirs.c_str(), kNobody, kNobody), 0);
  const stdfs::path rootsFile = Write("nobody/roots.dxf", "root's", 0644);          // folder writable, file not
  const stdfs::path inRootsFolder = Write("their.dxf", "nobody's", 0644);            // file writable, folder not
  ASSERT_EQ(::chown(inRootsFolder.c_str(), kNobody, kNobody), 0);

  // The checks run in a child, so becoming nobody does not affect the test process; the child can
  // only report through its exit status, so it prints both messages to stderr on failure.
  pid_t pid = ::fork();
  ASSERT_GE(pid, 0);
  if (pid == 0) {
    // setgid must come before setuid, because once setuid drops root the process can no longer
    // change its group; exit code 10 keeps that failure apart from a wrong message.
    if (::setgid(kNobody) != 0 || ::setuid(kNobody) != 0) _exit(10);
    std::string a = Refusal([&] { SaveFile(rootsFile, "x"); });
    std::string b = Refusal([&] { SaveFile(inRootsFolder, "x"); });
    bool ok = a.find("the file is read-only for this user") != std::string::npos &&
              b.find("the folder '" + home().string() + "' cannot be written") != std::string::npos;
    if (!ok) std::fprintf(stderr, "%s\n%s\n", a.c_str(), b.c_str());
    _exit(ok ? 0 : 1);
  }
  int status = 0;
  ::waitpid(pid, &status, 0);
  ASSERT_TRUE(WIFEXITED(status));
  ASSERT_NE(WEXITSTATUS(status), 10) << "could not become nobody";
  EXPECT_EQ(WEXITSTATUS(status), 0);
  // Both files keep their content, so both refusals came before anything was written.
  EXPECT_EQ(Read(rootsFile), "root's");
  EXPECT_EQ(Read(inRootsFolder), "nobody's");
  EXPECT_EQ(Leftovers(), 0);
}

TEST_F(SafeSave, AFailedWriterOrSaveLeavesTheFileAndNoTemporary) {
  const stdfs::path file = Write("book.xlsx", "old");
  // The writer leaves partial content in the temporary and throws; SaveFileWith must pass that
  // exception on and remove the temporary.
  EXPECT_THROW(dvp::fs::SaveFileWith(file, [](const stdfs::path& temp) {
                 std::ofstream(temp) << "half";
                 throw dvp::PlatformError("Disk full", 61);
               }),
               dvp::PlatformError);
  // Arming 'Files.Save' makes SaveFile fail with the given text as its description, which checks a
  // failure of the save step itself without filling a disk.
  dvp::faults::Arm("Files.Save", "Disk full");
  EXPECT_EQ(Refusal([&] { SaveFile(file, "new"); }), "Disk full");
  EXPECT_EQ(Read(file), "old");
  EXPECT_EQ(Leftovers(), 0);
}

TEST_F(SafeSave, TheWorkbookReplacementIsTheSameSave) {
  stdfs::create_directories(home() / "books");
  Write("books/book.xlsx", "old", 0600);
  stdfs::create_symlink("books/book.xlsx", home() / "book.xlsx");
  // ReplaceFile takes string paths and a writer that fills the temporary; it must follow the link
  // and keep the target's 0600 mode as SaveFile does.
  dvp::xl::ReplaceFile((home() / "book.xlsx").string(), [](const std::string& temp) { std::ofstream(temp) << "new"; });
  EXPECT_TRUE(stdfs::is_symlink(home() / "book.xlsx"));
  EXPECT_EQ(Read(home() / "books" / "book.xlsx"), "new");
  EXPECT_EQ(ModeOf(home() / "books" / "book.xlsx"), 0600u);
  ::chmod((home() / "books" / "book.xlsx").c_str(), 0444);
  EXPECT_THROW(dvp::xl::ReplaceFile((home() / "book.xlsx").string(), [](const std::string&) {}), dvp::PlatformError);
}

// A temporary file names the process that wrote it: the next save removes those of processes that
// have ended (killed in the middle of a save), never one whose process still runs.
TEST_F(SafeSave, TheNextSaveRemovesWhatKilledSavesLeft) {
  // A child that exits at once gives a process id that is known to have ended once waitpid has
  // reaped it.
  const pid_t dead = ::fork();
  if (dead == 0) _exit(0);
  ::waitpid(dead, nullptr, 0);
  const stdfs::path file = Write("site.dxf", "old");
  // Two temporaries of site.dxf: one named for the ended process and one for this process, which
  // is still running.
  const std::string deadOne = ".site.dxf.saving-" + std::to_string(dead) + "-0-17";
  const std::string running = ".site.dxf.saving-" + std::to_string(::getpid()) + "-5-17";
  Write(deadOne, "half");
  Write(running, "being written");
  // The same ended process but another file's name, so a save of site.dxf must leave it.
  Write(".other.dxf.saving-" + std::to_string(dead) + "-0-1", "another file's");
  SaveFile(file, "new");
  EXPECT_EQ(Read(file), "new");
  EXPECT_FALSE(stdfs::exists(home() / deadOne));
  EXPECT_TRUE(stdfs::exists(home() / running));
  // The running process's temporary and the other file's temporary are the two left.
  EXPECT_EQ(Leftovers(), 2);
}

TEST_F(SafeSave, LeftoversOfKilledSavesGoOnRequest) {
  const stdfs::path file = Write("HKEY_CURRENT_USER.reg", "x");
  // Both temporaries named for this file go, so the outcome does not depend on whether processes
  // 12 and 99 exist; the temporary for other.reg stays.
  Write(".HKEY_CURRENT_USER.reg.saving-12-0-1", "half");
  Write(".HKEY_CURRENT_USER.reg.saving-99-3-7", "half");
  Write(".other.reg.saving-1-0-0", "someone else's");
  dvp::fs::RemoveLeftoverSaves(file);
  EXPECT_EQ(Leftovers(), 1);
  EXPECT_TRUE(stdfs::exists(home() / ".other.reg.saving-1-0-0"));
  EXPECT_EQ(Read(file), "x");
}

}  // namespace
