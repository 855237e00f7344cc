// SPDX-License-Identifier: GPL-3.0-or-later
// Windows paths under the per-user root, and the file calls with the system's errors.
#include <gtest/gtest.h>

#include <fstream>

#include "dvp/error.h"
#include "dvp/faults.h"
#include "dvp/files.h"
#include "scratch_home.h"

namespace {
namespace stdfs = std::filesystem;
using namespace dvp::fs;

class Files : public ScratchHome {
 protected:
  void Touch(const stdfs::path& p) {
    stdfs::create_directories(p.parent_path());
    std::ofstream(p) << "x";
  }
};

// Runs `call` and returns the number of the PlatformError it throws, filling `description` if one
// is given. A result of 0 means nothing was thrown, and `description` is then left as it was.
int ErrorNumberOf(const std::function<void()>& call, std::string* description = nullptr) {
  try {
    call();
  } catch (const dvp::PlatformError& e) {
    if (description) *description = e.description();
    return e.number();
  }
  return 0;
}

TEST_F(Files, WindowsPathsMapUnderTheRootMatchingCaseAsOnDisk) {
  // Only this file and its folders exist on disk. Parts that exist are mapped to their on-disk
  // case, and parts that don't keep the case they were written in, as "newfile" does below.
  Touch(home() / "drive_c" / "Program Files" / "Dorvane" / "DataDvn");
  stdfs::create_directories(home() / "work" / "Sub");
  // Relative Windows paths resolve against this current folder, so "sub\\file.txt" lands in
  // work/Sub with Sub's on-disk case.
  stdfs::current_path(home() / "work");
  const stdfs::path dorvane = home() / "drive_c" / "Program Files" / "Dorvane";
  struct Case {
    std::string windows;
    stdfs::path native;
  } cases[] = {
      {"c:\\program files\\Dorvane\\datadvn", dorvane / "DataDvn"},
      {"C:/PROGRAM FILES/dorvane/newfile", dorvane / "newfile"},     // missing part as written
      {"c:\\program files\\Dorvane\\..\\Other\\.\\x", home() / "drive_c" / "Program Files" / "Other" / "x"},
      {"C:\\", home() / "drive_c"},
      {"d:\\Data\\pts.txt", home() / "drive_d" / "Data" / "pts.txt"},
      {"\\program files\\dorvane", dorvane},                          // the current drive is C:
      {"/usr/share/doc", "/usr/share/doc"},                          // native paths pass through
      {"sub\\file.txt", home() / "work" / "Sub" / "file.txt"},        // relative to the current folder
  };
  // ".." drops the part before it even when the part after it, Other, does not exist, and drive d
  // maps to drive_d beside drive_c.
  for (const auto& c : cases) EXPECT_EQ(NativePath(c.windows), c.native) << c.windows;

  // WindowsPath goes the other way with an upper-case drive letter. The drive folder alone becomes
  // "C:\\" with its trailing backslash, and a path outside the root comes back unchanged.
  EXPECT_EQ(WindowsPath(dorvane), "C:\\Program Files\\Dorvane");
  EXPECT_EQ(WindowsPath(home() / "drive_c"), "C:\\");
  EXPECT_EQ(WindowsPath("/usr/share/doc"), "/usr/share/doc");
}

// The root is $DORVANE_HOME when that is set, else $XDG_DATA_HOME/dorvane-rori, else
// $HOME/.local/share/dorvane-rori.
TEST_F(Files, TheRootComesFromTheEnvironment) {
  EXPECT_EQ(UserRoot(), home());
  unsetenv("DORVANE_HOME");
  setenv("XDG_DATA_HOME", "/xdg/data", 1);
  EXPECT_EQ(UserRoot(), stdfs::path("/xdg/data/dorvane-rori"));
  unsetenv("XDG_DATA_HOME");
  setenv("HOME", "/home/surveyor", 1);
  EXPECT_EQ(UserRoot(), stdfs::path("/home/surveyor/.local/share/dorvane-rori"));

  // UserRoot only computes the path. ExistingUserRoot also needs the folder to exist; otherwise it
  // throws kPathNotFound with a message that points to the install command.
  setenv("DORVANE_HOME", (home() / "missing").c_str(), 1);
  std::string why;
  EXPECT_EQ(ErrorNumberOf([] { ExistingUserRoot(); }, &why), dvp::errnum::kPathNotFound);
  EXPECT_NE(why.find("does not exist"), std::string::npos) << why;
  EXPECT_NE(why.find("dorvane-rori install"), std::string::npos) << why;
}

TEST_F(Files, FileCallsWorkOnWindowsPathsAndFailWithTheSystemsErrors) {
  stdfs::create_directories(home() / "drive_c" / "Dorvane");
  WriteTextFile("C:\\dorvane\\datadvn", "3,1\n");
  // The file written through a lower-case path is found through an upper-case one, so names match
  // without regard to case.
  EXPECT_TRUE(FileExists("c:\\DORVANE\\DATADVN"));
  EXPECT_FALSE(FileExists("c:\\dorvane"));   // a folder is no file
  EXPECT_EQ(ReadTextFile("c:\\Dorvane\\datadvn"), "3,1\n");
  // After SetCurrentDirectory, CurrentDirectory reports the native folder, and bare names such as
  // "DataDvn" resolve in it, again ignoring case.
  SetCurrentDirectory("c:\\dorvane");
  EXPECT_EQ(CurrentDirectory(), (home() / "drive_c" / "Dorvane").string());
  EXPECT_TRUE(FileExists("datadvn"));
  DeleteFile("DataDvn");
  EXPECT_FALSE(FileExists("c:\\dorvane\\datadvn"));

  std::string why;
  // A missing file gives 53 with "File not found". A missing folder, whether written into or
  // changed into, gives 76 with "Path not found".
  EXPECT_EQ(ErrorNumberOf([] { DeleteFile("c:\\dorvane\\resdvn"); }, &why), 53);
  EXPECT_EQ(why, "File not found");
  EXPECT_EQ(ErrorNumberOf([] { ReadTextFile("c:\\dorvane\\resdvn"); }, &why), 53);
  EXPECT_EQ(ErrorNumberOf([] { WriteTextFile("c:\\nowhere\\datadvn", ""); }, &why), 76);
  EXPECT_EQ(why, "Path not found");
  EXPECT_EQ(ErrorNumberOf([] { SetCurrentDirectory("c:\\nowhere"); }, &why), 76);

  // The armed "Permission denied" fault makes the delete throw 70, and the file is left in place.
  dvp::faults::Arm("Files.Delete", "Permission denied");
  WriteTextFile("c:\\dorvane\\temp.dwg", "");
  EXPECT_EQ(ErrorNumberOf([] { DeleteFile("c:\\dorvane\\temp.dwg"); }, &why), 70);
  EXPECT_TRUE(FileExists("c:\\dorvane\\temp.dwg")) << "a failed call changes nothing";
}

}  // namespace
