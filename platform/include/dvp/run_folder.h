#pragma once
// A folder of one run's own, for the files it exchanges with a program it starts: made new
// under a parent folder, marked in use while the run holds it, and removed with everything in it
// when the run lets it go. Two runs never share one, so neither can read what the other wrote,
// and nothing an earlier run left behind can be taken for this run's result.
//
// A run that was killed cannot remove its folder: the next folder made under the same parent
// removes such left-overs (a folder whose run no longer holds it and whose process has ended).
// Folders are named "exchange-PID-N" after the process that made them.
#include <filesystem>
#include <string>

namespace dvp::fs {

class RunFolder {
 public:
  // Makes the folder under `parent` (a Windows or native path). Throws PlatformError naming the
  // parent and the system's reason when no folder can be made there.
  explicit RunFolder(const std::string& parent);
  ~RunFolder();   // Remove(), errors ignored
  RunFolder(const RunFolder&) = delete;
  RunFolder& operator=(const RunFolder&) = delete;

  const std::filesystem::path& Native() const { return native_; }
  // The folder as the add-in names files: a Windows path where it lies on a drive of the
  // per-user root, else the native path.
  std::string Path() const;

  // Removes the folder and the files in it now. Returns "" or what could not be removed, with
  // the system's reason ("'/…/exchange-41-1/resdvn': Permission denied").
  std::string Remove();

 private:
  std::filesystem::path native_;
  int lockFd_ = -1;   // the folder, open and locked while the run holds it
};

}  // namespace dvp::fs
