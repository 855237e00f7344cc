// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// A folder of one run's own, for the files it exchanges with a program it starts: held with a
// lock on the folder itself for as long as the run uses it, and emptied when the run lets it go.
// Two runs never hold one folder at once, so neither can read what the other wrote, and nothing
// an earlier run left behind can be taken for this run's result.
//
// The folders are "exchange-1", "exchange-2", ... under a parent folder: a run takes the first
// that no run holds (making it when there is none) and empties it of what a killed run may have
// left. The folders stay, empty, for the runs to come: removing a folder costs a disk operation
// of several milliseconds on some file systems, emptying it none. Where the file system keeps no
// locks, each run makes a folder of its own instead ("exchange-PID-N") and removes it.
#include <filesystem>
#include <string>

namespace dvp::fs {

class RunFolder {
 public:
  // Takes a folder under `parent` (a Windows or native path). Throws PlatformError naming the
  // parent and the system's reason when none can be had there.
  explicit RunFolder(const std::string& parent);
  ~RunFolder();   // Remove(), errors ignored
  RunFolder(const RunFolder&) = delete;
  RunFolder& operator=(const RunFolder&) = delete;

  const std::filesystem::path& Native() const { return native_; }
  // The folder as the add-in names files: a Windows path where it lies on a drive of the
  // per-user root, else the native path.
  std::string Path() const;

  // Removes the files in the folder and lets it go now. Returns "" or what could not be removed,
  // with the system's reason ("'C:\...\exchange-1\resdvn': Permission denied").
  std::string Remove();

  // Removes every exchange folder under `parent` that no run holds, with what it holds (the
  // uninstall's clean-up). Returns "" or the first thing that could not be removed, with the
  // system's reason.
  static std::string RemoveIdle(const std::string& parent);

 private:
  std::filesystem::path native_;
  int lockFd_ = -1;      // the folder, open and locked while the run holds it
  bool own_ = false;     // a folder of this run alone (no locks here): removed with its files
};

}  // namespace dvp::fs
