// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Files, folders and processes. The add-in builds Windows paths ("c:\program files\Dorvane" +
// "\datadvn"); these calls map a drive-letter path to a folder under the per-user root (drive C:
// to <root>/drive_c), matching each component without regard to case, and pass native absolute
// paths through. Failures throw dvp::PlatformError with the system's description
// ("File not found", "Path not found", "Permission denied").
// Fault-injection names (see faults.h): "Files.Exists", "Files.Delete", "Files.Write",
// "Files.Read", "Files.ChDir", "Files.CurDir", "Shell".
#include <chrono>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>

namespace dvp::fs {

// The per-user root: $DORVANE_HOME when set, else $XDG_DATA_HOME/dorvane-rori (or
// ~/.local/share/dorvane-rori). Throws PlatformError when it cannot be determined.
std::filesystem::path UserRoot();
// The per-user root when it exists and can be read; otherwise PlatformError saying what is wrong
// with it and how to set it up ("... does not exist; run 'dorvane-rori install' ...").
std::filesystem::path ExistingUserRoot();

// Native path of a Windows or native path (existing components matched without regard to case;
// missing components are taken as written).
std::filesystem::path NativePath(const std::string& path);
// Windows path of a native path under a drive folder of the root ("C:\Program Files\Dorvane"),
// or the native path itself when it lies elsewhere.
std::string WindowsPath(const std::filesystem::path& native);

bool FileExists(const std::string& path);                  // Dir(path) <> "" for a file
void DeleteFile(const std::string& path);                  // Kill: fails with "File not found"
void WriteTextFile(const std::string& path, const std::string& content);  // create or replace
std::string ReadTextFile(const std::string& path);        // fails with "File not found"
void SetCurrentDirectory(const std::string& path);        // ChDir + ChDrive
std::string CurrentDirectory();                            // native

// Started programs. A command line "prog args..." is resolved as Windows does for a bare name:
// the current directory first (also "prog" for "prog.exe"), then the PATH.
enum class WindowStyle { Hidden = 0, NormalFocus = 1, MinimizedFocus = 2, Maximized = 3 };
using ProcessId = std::int64_t;
ProcessId Shell(const std::string& commandLine, WindowStyle style);  // fails with "File not found"
// Starts a program with `workingDirectory` (a Windows or native path) as the new process's
// current directory; the caller's own current directory stays as it is (as the system's
// CreateProcess with a current directory does). Name the program by its path: a bare name is
// looked up as for Shell. Fails with "Path not found" when the folder does not exist.
ProcessId ShellIn(const std::string& commandLine, const std::string& workingDirectory, WindowStyle style);
bool IsRunning(ProcessId pid);       // false once the process has ended (it is reaped)
// Waits up to `timeout` for the program to end: true once it has ended (it is reaped then).
bool WaitForExit(ProcessId pid, std::chrono::milliseconds timeout);
void Terminate(ProcessId pid);       // ends it and reaps it (no error when already ended)

// The service behind Shell, so that tests and the host can stand in for programs such as the
// help viewer. The default starts real processes.
class ProcessLauncher {
 public:
  virtual ~ProcessLauncher() = default;
  virtual ProcessId Start(const std::string& commandLine, WindowStyle style) = 0;
  // A launcher that stands in for programs needs no folder of their own: by default the start
  // in a folder is a plain start.
  virtual ProcessId StartIn(const std::string& commandLine, const std::filesystem::path& /*workingDirectory*/,
                            WindowStyle style) {
    return Start(commandLine, style);
  }
  virtual bool IsRunning(ProcessId pid) = 0;
  // By default asks IsRunning until the time is up: every quarter millisecond at first, less often
  // as the program runs on.
  virtual bool WaitForExit(ProcessId pid, std::chrono::milliseconds timeout);
  virtual void Terminate(ProcessId pid) = 0;
};
std::shared_ptr<ProcessLauncher> SetProcessLauncher(std::shared_ptr<ProcessLauncher> launcher);

}  // namespace dvp::fs
