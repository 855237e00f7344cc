// A run's own exchange folder: made new, held with a lock on the folder itself, removed whole.
#include "dvp/run_folder.h"

#include <dirent.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <charconv>
#include <cstring>
#include <string_view>
#include <vector>

#include "core/fs_detail.h"
#include "dvp/error.h"
#include "dvp/files.h"

namespace dvp::fs {
namespace stdfs = std::filesystem;

namespace {

constexpr std::string_view kPrefix = "exchange-";
constexpr int kMaxAttempts = 1000;

std::string Quoted(const std::string& s) { return "'" + s + "'"; }

// The process that made a folder of ours, from its name "exchange-PID-N"; 0 for other names.
pid_t OwnerOf(std::string_view name) {
  if (name.substr(0, kPrefix.size()) != kPrefix) return 0;
  name.remove_prefix(kPrefix.size());
  pid_t pid = 0;
  auto [end, ec] = std::from_chars(name.data(), name.data() + name.size(), pid);
  if (ec != std::errc() || end == name.data() || end == name.data() + name.size() || *end != '-') return 0;
  return pid;
}

bool ProcessAlive(pid_t pid) { return ::kill(pid, 0) == 0 || errno == EPERM; }

// What could not be removed: the entry's name (empty for the folder itself) and the reason.
struct Failure {
  std::string name, reason;
  bool empty() const { return reason.empty(); }
};

// Removes the entries of a folder; the first failure.
Failure EmptyFolder(const stdfs::path& folder) {
  Failure failure;
  DIR* d = ::opendir(folder.c_str());
  if (!d) return {"", std::strerror(errno)};
  std::vector<std::string> names;
  while (const dirent* e = ::readdir(d)) {
    const std::string_view name = e->d_name;
    if (name != "." && name != "..") names.emplace_back(name);
  }
  ::closedir(d);
  for (const std::string& name : names) {
    if (::unlink((folder / name).c_str()) != 0 && errno != ENOENT && failure.empty())
      failure = {name, std::strerror(errno)};
  }
  return failure;
}

// Folders of runs that ended without removing theirs: not held by any run, and made by a process
// that no longer exists (a folder whose process has not locked it yet is left alone).
void RemoveLeftovers(const stdfs::path& parent) {
  DIR* d = ::opendir(parent.c_str());
  if (!d) return;
  std::vector<std::string> stale;
  const pid_t self = ::getpid();
  while (const dirent* e = ::readdir(d)) {
    const pid_t owner = OwnerOf(e->d_name);
    if (owner > 0 && owner != self && !ProcessAlive(owner)) stale.emplace_back(e->d_name);
  }
  ::closedir(d);
  for (const std::string& name : stale) {
    const stdfs::path folder = parent / name;
    const int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0) continue;
    if (::flock(fd, LOCK_EX | LOCK_NB) == 0) {
      if (EmptyFolder(folder).empty()) ::rmdir(folder.c_str());
    }
    ::close(fd);
  }
}

}  // namespace

RunFolder::RunFolder(const std::string& parent) {
  static std::atomic<unsigned> counter{0};
  const stdfs::path base = NativePath(parent);
  RemoveLeftovers(base);
  const std::string stem = std::string(kPrefix) + std::to_string(::getpid()) + "-";
  for (int attempt = 0;; ++attempt) {
    stdfs::path candidate = base / (stem + std::to_string(counter++));
    if (::mkdir(candidate.c_str(), 0700) == 0) {
      native_ = std::move(candidate);
      break;
    }
    const int err = errno;
    if (err != EEXIST || attempt == kMaxAttempts)
      throw PlatformError("No folder for the exchange files can be made in " + Quoted(parent) + ": " +
                              std::strerror(err),
                          detail::FileError(err, err == ENOENT).number());
  }
  lockFd_ = ::open(native_.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  // Where the file system has no locks, the process number in the name still protects it.
  if (lockFd_ >= 0) (void)::flock(lockFd_, LOCK_EX | LOCK_NB);
}

RunFolder::~RunFolder() { Remove(); }

std::string RunFolder::Path() const { return WindowsPath(native_); }

std::string RunFolder::Remove() {
  if (native_.empty()) return {};
  Failure failure = EmptyFolder(native_);
  if (failure.empty() && ::rmdir(native_.c_str()) != 0 && errno != ENOENT) failure = {"", std::strerror(errno)};
  std::string said;
  if (!failure.empty())
    said = Quoted(failure.name.empty() ? Path() : Path() + (Path() == native_.string() ? "/" : "\\") + failure.name) +
           ": " + failure.reason;
  if (lockFd_ >= 0) ::close(lockFd_);
  lockFd_ = -1;
  native_.clear();
  return said;
}

}  // namespace dvp::fs
