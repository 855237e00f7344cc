// SPDX-License-Identifier: GPL-3.0-or-later
// A run's own exchange folder: the first free one, held with a lock on the folder itself.
#include "dvp/run_folder.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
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
constexpr int kMaxFolders = 1000;

using detail::Quoted;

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

[[noreturn]] void CannotHave(const std::string& parent, int err) {
  throw PlatformError("No folder for the exchange files can be made in " + Quoted(parent) + ": " + std::strerror(err),
                      detail::FileError(err, err == ENOENT).number());
}

}  // namespace

RunFolder::RunFolder(const std::string& parent) {
  const stdfs::path base = NativePath(parent);
  for (int n = 1; n <= kMaxFolders; ++n) {
    const stdfs::path candidate = base / (std::string(kPrefix) + std::to_string(n));
    if (::mkdir(candidate.c_str(), 0700) != 0 && errno != EEXIST) CannotHave(parent, errno);
    const int fd = ::open(candidate.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0) {
      // Not a folder, or another user's: not one for this run.
      if (errno == ENOENT || errno == ENOTDIR || errno == ELOOP || errno == EACCES || errno == EPERM) continue;
      CannotHave(parent, errno);
    }
    if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
      const int err = errno;
      ::close(fd);
      if (err == EWOULDBLOCK || err == EINTR) continue;   // another run's
      break;                                              // no locks on this file system
    }
    if (!detail::SameFile(fd, candidate)) {   // removed or replaced meanwhile
      ::close(fd);
      continue;
    }
    // What a killed run left goes before this run writes anything.
    if (const Failure left = EmptyFolder(candidate); !left.empty()) {
      ::close(fd);
      throw PlatformError("The exchange folder " + Quoted(WindowsPath(candidate)) + " holds " +
                              Quoted(left.name) + " of an earlier run, which cannot be removed: " + left.reason,
                          errnum::kPermissionDenied);
    }
    native_ = candidate;
    lockFd_ = fd;
    return;
  }
  // No locks here (or a thousand runs at once): a folder that no other run can have the name of.
  static std::atomic<unsigned> counter{0};
  for (int attempt = 0;; ++attempt) {
    stdfs::path candidate =
        base / (std::string(kPrefix) + std::to_string(::getpid()) + "-" + std::to_string(counter++));
    if (::mkdir(candidate.c_str(), 0700) == 0) {
      native_ = std::move(candidate);
      own_ = true;
      return;
    }
    if (errno != EEXIST || attempt == kMaxFolders) CannotHave(parent, errno);
  }
}

RunFolder::~RunFolder() { Remove(); }

std::string RunFolder::Path() const { return WindowsPath(native_); }

std::string RunFolder::Remove() {
  if (native_.empty()) return {};
  Failure failure = EmptyFolder(native_);
  if (own_ && failure.empty() && ::rmdir(native_.c_str()) != 0 && errno != ENOENT)
    failure = {"", std::strerror(errno)};
  std::string said;
  if (!failure.empty()) {
    const std::string folder = Path();
    const std::string separator = folder == native_.string() ? "/" : "\\";
    said = Quoted(failure.name.empty() ? folder : folder + separator + failure.name) + ": " + failure.reason;
  }
  if (lockFd_ >= 0) ::close(lockFd_);   // lets the folder go to the next run
  lockFd_ = -1;
  native_.clear();
  return said;
}

std::string RunFolder::RemoveIdle(const std::string& parent) {
  const stdfs::path base = NativePath(parent);
  DIR* d = ::opendir(base.c_str());
  if (!d) return errno == ENOENT ? std::string() : Quoted(parent) + ": " + std::strerror(errno);
  std::vector<std::string> names;
  while (const dirent* e = ::readdir(d)) {
    const std::string_view name = e->d_name;
    if (name.substr(0, kPrefix.size()) == kPrefix) names.emplace_back(name);
  }
  ::closedir(d);
  std::string said;
  for (const std::string& name : names) {
    const stdfs::path folder = base / name;
    const int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0) continue;   // not a folder of ours
    // A folder a run holds stays: that run is using it.
    const bool idle = ::flock(fd, LOCK_EX | LOCK_NB) == 0 || errno != EWOULDBLOCK;
    Failure failure;
    if (idle) {
      failure = EmptyFolder(folder);
      if (failure.empty() && ::rmdir(folder.c_str()) != 0 && errno != ENOENT) failure = {"", std::strerror(errno)};
    }
    ::close(fd);
    if (!failure.empty() && said.empty())
      said = Quoted(WindowsPath(failure.name.empty() ? folder : folder / failure.name)) + ": " + failure.reason;
  }
  return said;
}

}  // namespace dvp::fs
