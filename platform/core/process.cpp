// SPDX-License-Identifier: GPL-3.0-or-later
// Starting programs without waiting for them, and learning whether they still run.
// A command line is split as the system does it (quotes group blanks; \" is a quote), and a
// bare program name is looked up in the current directory first, then along the PATH, with
// and without its ".exe" ending, each name matched without regard to case.
#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cctype>
#include <cerrno>
#include <cstdlib>
#include <map>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "core/fs_detail.h"
#include "dvp/ascii.h"
#include "dvp/error.h"
#include "dvp/faults.h"
#include "dvp/files.h"

// posix_spawn is given this process's environment, so each child inherits it.
extern char** environ;

namespace dvp::fs {
namespace stdfs = std::filesystem;

namespace {

// Quotes toggle grouping and are dropped, \" is a literal quote and any other backslash stays as
// is. For example, run "a b" c\"d "" gives run, a b, c"d and an empty argument, because a pair of
// quotes starts a token even with nothing inside.
std::vector<std::string> SplitCommandLine(const std::string& line) {
  std::vector<std::string> out;
  std::string cur;
  bool inToken = false, quoted = false;
  for (std::size_t i = 0; i < line.size(); ++i) {
    char c = line[i];
    if (c == '\\' && i + 1 < line.size() && line[i + 1] == '"') {
      cur.push_back('"');
      inToken = true;
      ++i;
    } else if (c == '"') {
      quoted = !quoted;
      inToken = true;
    } else if ((c == ' ' || c == '\t') && !quoted) {
      if (inToken) out.push_back(cur);
      cur.clear();
      inToken = false;
    } else {
      cur.push_back(c);
      inToken = true;
    }
  }
  if (inToken) out.push_back(cur);
  return out;
}

bool EndsWithExe(const std::string& name) {
  return name.size() >= 4 && AsciiLower(name.substr(name.size() - 4)) == ".exe";
}

// The names to try for a program: as written, then without ".exe" (or with it when the name
// has no extension at all).
std::vector<std::string> NameVariants(const std::string& name) {
  // Tool.EXE gives Tool.EXE then Tool, tool gives tool then tool.exe, and tool.sh gives only
  // itself.
  std::vector<std::string> v{name};
  if (EndsWithExe(name)) v.push_back(name.substr(0, name.size() - 4));
  else if (name.find('.') == std::string::npos) v.push_back(name + ".exe");
  return v;
}

// NotExecutable keeps a found but unrunnable file apart, so the search can end in Permission
// denied instead of File not found.
enum class Found { No, NotExecutable, Yes };

Found Check(const stdfs::path& p) {
  struct stat st {};
  // stat follows links, and only regular files count, so a folder of that name is No.
  if (::stat(p.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) return Found::No;
  return ::access(p.c_str(), X_OK) == 0 ? Found::Yes : Found::NotExecutable;
}

stdfs::path FindProgram(const std::string& program) {
  bool sawNotExecutable = false;
  // Each candidate name is case-matched inside dir; a regular file without execute rights is noted
  // and the search goes on.
  auto tryIn = [&](const stdfs::path& dir, const std::string& name) -> stdfs::path {
    stdfs::path p = dir / detail::MatchEntry(dir, name);
    switch (Check(p)) {
      case Found::Yes: return p;
      case Found::NotExecutable: sawNotExecutable = true; break;
      case Found::No: break;
    }
    return {};
  };
  // Any slash, or a colon in second place as in C:tool, means the name carries its own folder and
  // PATH is not searched.
  bool hasFolder = program.find_first_of("/\\") != std::string::npos ||
                   (program.size() >= 2 && program[1] == ':');
  if (hasFolder) {
    stdfs::path native = NativePath(program);
    for (const std::string& name : NameVariants(native.filename().string()))
      if (auto p = tryIn(native.parent_path(), name); !p.empty()) return p;
  } else {
    // The current directory comes first, then the PATH entries in order; empty entries are
    // skipped, so /usr/bin::/bin adds only /usr/bin and /bin.
    std::vector<stdfs::path> dirs{stdfs::current_path()};
    if (const char* path = std::getenv("PATH")) {
      std::string s = path;
      std::size_t start = 0;
      // Using <= lets the segment after the last colon be taken; start then passes the end and the
      // loop stops.
      while (start <= s.size()) {
        std::size_t end = s.find(':', start);
        if (end == std::string::npos) end = s.size();
        if (end > start) dirs.emplace_back(s.substr(start, end - start));
        start = end + 1;
      }
    }
    // Folders form the outer loop, so tool.exe in an earlier folder wins over tool in a later one.
    for (const auto& dir : dirs)
      for (const std::string& name : NameVariants(program))
        if (auto p = tryIn(dir, name); !p.empty()) return p;
  }
  // Permission denied is raised only when nothing was runnable but some candidate existed without
  // execute rights.
  if (sawNotExecutable) throw PlatformError("Permission denied", errnum::kPermissionDenied);
  throw PlatformError("File not found", errnum::kFileNotFound);
}

class SystemLauncher : public ProcessLauncher {
 public:
  ProcessId Start(const std::string& commandLine, WindowStyle style) override {
    return Spawn(commandLine, nullptr, style);
  }

  ProcessId StartIn(const std::string& commandLine, const stdfs::path& workingDirectory, WindowStyle style) override {
    return Spawn(commandLine, &workingDirectory, style);
  }

  // Children started here are polled with waitpid WNOHANG, which also reaps one that has ended;
  // other ids are probed with signal 0, where EPERM still means the process exists.
  bool IsRunning(ProcessId id) override {
    if (id <= 0) return false;
    pid_t pid = static_cast<pid_t>(id);
    std::lock_guard lock(mutex_);
    auto it = children_.find(pid);
    if (it != children_.end()) {
      // A child that was already reaped is reported as ended without asking the system again.
      if (it->second) return false;
      int status = 0;
      pid_t r = ::waitpid(pid, &status, WNOHANG);
      if (r == 0) return true;
      if (r == pid || (r < 0 && errno == ECHILD)) {
        it->second = true;   // ended and reaped (or reaped elsewhere)
        return false;
      }
      // Any other waitpid failure, such as an interruption, is taken to mean still running.
      return true;
    }
    return ::kill(pid, 0) == 0 || errno == EPERM;
  }

  void Terminate(ProcessId id) override {
    if (!IsRunning(id)) return;
    // SIGKILL can't be caught; for a child of this process the wait below then blocks until it is
    // reaped, retrying interrupted waits, so no zombie stays behind.
    pid_t pid = static_cast<pid_t>(id);
    ::kill(pid, SIGKILL);
    std::lock_guard lock(mutex_);
    auto it = children_.find(pid);
    if (it != children_.end()) {
      int status = 0;
      while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
      }
      it->second = true;
    }
  }

 private:
  ProcessId Spawn(const std::string& commandLine, const stdfs::path* workingDirectory, WindowStyle style) {
    std::vector<std::string> args = SplitCommandLine(commandLine);
    // An empty or all-blank command line names no program.
    if (args.empty()) throw PlatformError("Invalid procedure call or argument", errnum::kInvalidCall);
    // The program is found before anything starts, so a missing one throws without any spawn.
    stdfs::path program = FindProgram(args[0]);
    stdfs::path folder;
    if (workingDirectory) {
      folder = *workingDirectory;
      struct stat st {};
      // A working folder that is missing, or is not a folder, fails here rather than in the child.
      if (::stat(folder.c_str(), &st) != 0 || !S_ISDIR(st.st_mode))
        throw PlatformError("Path not found", errnum::kPathNotFound);
    }

    // argv points into the strings in args, which must outlive posix_spawn; argv[0] is the name as
    // written, not the path that was found.
    std::vector<char*> argv;
    for (auto& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    if (style == WindowStyle::Hidden) {
      // A hidden window: nothing of the program reaches the user's terminal.
      for (int fd : {0, 1, 2})
        posix_spawn_file_actions_addopen(&actions, fd, "/dev/null", fd == 0 ? O_RDONLY : O_WRONLY, 0);
    }
    // The child alone starts in the folder; this process keeps its own current directory.
    if (!folder.empty()) posix_spawn_file_actions_addchdir_np(&actions, folder.c_str());
    pid_t pid = 0;
    int rc = posix_spawn(&pid, program.c_str(), &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    // posix_spawn returns its error number instead of setting errno; ENOEXEC, a file the system
    // can't run, counts as an invalid call.
    if (rc != 0) {
      if (rc == ENOEXEC) throw PlatformError("Invalid procedure call or argument", errnum::kInvalidCall);
      throw detail::FileError(rc);
    }
    std::lock_guard lock(mutex_);
    // The child is recorded as running, so that IsRunning later polls and reaps it.
    children_[pid] = false;
    return pid;
  }

  std::mutex mutex_;
  std::map<pid_t, bool> children_;   // started here; true once ended and reaped
};

std::mutex g_launcherMutex;
std::shared_ptr<ProcessLauncher>& DefaultLauncher() {
  // One system launcher serves the whole run and is made on first use.
  static std::shared_ptr<ProcessLauncher> launcher = std::make_shared<SystemLauncher>();
  return launcher;
}
std::shared_ptr<ProcessLauncher>& CurrentLauncher() {
  static std::shared_ptr<ProcessLauncher> launcher = DefaultLauncher();
  return launcher;
}
std::shared_ptr<ProcessLauncher> Launcher() {
  std::lock_guard lock(g_launcherMutex);
  // A copy of the pointer is returned, so a launcher swapped out meanwhile stays alive until calls
  // already using it finish.
  return CurrentLauncher();
}

}  // namespace

std::shared_ptr<ProcessLauncher> SetProcessLauncher(std::shared_ptr<ProcessLauncher> launcher) {
  std::lock_guard lock(g_launcherMutex);
  auto previous = CurrentLauncher();
  // A null launcher restores the default; the previous one is returned so the caller can put it
  // back.
  CurrentLauncher() = launcher ? std::move(launcher) : DefaultLauncher();
  return previous;
}

bool ProcessLauncher::WaitForExit(ProcessId pid, std::chrono::milliseconds timeout) {
  // Asked often at first, so that a short run is noticed at once, then less and less often (a
  // blocking wait on the process's descriptor measured slower on a busy machine than this).
  using std::chrono::microseconds;
  const auto start = std::chrono::steady_clock::now();
  const auto end = start + timeout;
  for (;;) {
    if (!IsRunning(pid)) return true;
    const auto now = std::chrono::steady_clock::now();
    if (now >= end) return false;
    const auto waited = now - start;
    // The pauses are 250 µs in the first 20 ms, 1 ms until 1 s, then 5 ms; a timeout of 0 asks
    // once and returns false for a process that is still running.
    const microseconds pause = waited < std::chrono::milliseconds(20)   ? microseconds(250)
                               : waited < std::chrono::milliseconds(1000) ? microseconds(1000)
                                                                           : microseconds(5000);
    // The pause is cut short so the loop never sleeps past the deadline.
    std::this_thread::sleep_for(std::min<std::chrono::steady_clock::duration>(pause, end - now));
  }
}

ProcessId Shell(const std::string& commandLine, WindowStyle style) {
  // Shell and ShellIn share one fault name, so a single armed fault stops either.
  faults::Check("Shell");
  return Launcher()->Start(commandLine, style);
}

ProcessId ShellIn(const std::string& commandLine, const std::string& workingDirectory, WindowStyle style) {
  faults::Check("Shell");
  // The working directory is mapped like any other path before the launcher sees it.
  return Launcher()->StartIn(commandLine, NativePath(workingDirectory), style);
}

bool IsRunning(ProcessId pid) { return Launcher()->IsRunning(pid); }

bool WaitForExit(ProcessId pid, std::chrono::milliseconds timeout) { return Launcher()->WaitForExit(pid, timeout); }

void Terminate(ProcessId pid) { Launcher()->Terminate(pid); }

}  // namespace dvp::fs
