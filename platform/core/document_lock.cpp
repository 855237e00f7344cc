// SPDX-License-Identifier: GPL-3.0-or-later
// Marking a user's document in use: a lock file beside it, held with the system's file lock.
#include "dvp/document_lock.h"

#include <fcntl.h>
#include <pwd.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstring>
#include <ctime>
#include <fstream>
#include <iterator>
#include <map>
#include <mutex>
#include <sstream>
#include <thread>
#include <utility>

#include "core/fs_detail.h"
#include "dvp/error.h"
#include "dvp/safe_save.h"

namespace dvp::fs {
namespace stdfs = std::filesystem;

namespace {

constexpr const char* kSuffix = ".dorvane-lock";
constexpr const char* kHeading = "Dorvane Rori lock";
constexpr int kAttempts = 100;
constexpr int kHolderWaits = 200;   // milliseconds a refused run waits to learn who holds the lock

using detail::Quoted;

// The command that runs: the program's name and its first argument when that is a command word
// ("dorvane-rori export").
std::string CommandName() {
  std::ifstream in("/proc/self/cmdline", std::ios::binary);
  std::string all((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  std::string first = all.substr(0, all.find('\0'));
  std::string command = stdfs::path(first).filename().string();
  if (first.size() < all.size()) {
    std::string second = all.substr(first.size() + 1);
    second = second.substr(0, second.find('\0'));
    if (!second.empty() && second[0] != '-' && second.find('/') == std::string::npos) command += " " + second;
  }
  return command.empty() ? "a program" : command;
}

std::string UserName() {
  if (const passwd* pw = ::getpwuid(::geteuid()); pw && pw->pw_name) return pw->pw_name;
  return "user " + std::to_string(::geteuid());
}

std::string HostName() {
  char buf[256] = {};
  if (::gethostname(buf, sizeof buf - 1) != 0 || !buf[0]) return "this computer";
  return buf;
}

std::string Now() {
  std::time_t t = std::time(nullptr);
  std::tm local {};
  ::localtime_r(&t, &local);
  char buf[32];
  std::strftime(buf, sizeof buf, "%Y-%m-%d %H:%M:%S", &local);
  return buf;
}

// The lock file's content: who holds the document.
std::string Content() {
  return std::string(kHeading) + "\nprocess " + std::to_string(::getpid()) + "\nuser " + UserName() + "\nhost " +
         HostName() + "\ncommand " + CommandName() + "\nsince " + Now() + "\n";
}

// "dorvane-rori export, process 4242 of ann on survey-pc, since 2026-03-02 14:03:22", from a
// lock file's content; empty when the holder has not written it (all of it) yet.
std::string DescribeHolder(const std::string& content) {
  std::istringstream in(content);
  std::string line, process, user, host, command, since;
  while (std::getline(in, line)) {
    const auto blank = line.find(' ');
    if (blank == std::string::npos) continue;
    const std::string key = line.substr(0, blank), value = line.substr(blank + 1);
    if (key == "process") process = value;
    else if (key == "user") user = value;
    else if (key == "host") host = value;
    else if (key == "command") command = value;
    else if (key == "since") since = value;
  }
  if (process.empty() || since.empty()) return {};
  std::string said = command.empty() ? "" : command + ", ";
  said += "process " + process;
  if (!user.empty()) said += " of " + user;
  if (!host.empty()) said += " on " + host;
  said += ", since " + since;
  return said;
}

std::string ReadAll(int fd) {
  std::string out;
  char buf[1024];
  for (off_t at = 0; out.size() < 4096;) {
    const ssize_t n = ::pread(fd, buf, sizeof buf, at);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) break;
    out.append(buf, static_cast<std::size_t>(n));
    at += n;
  }
  return out;
}

using detail::SameFile;

class Refusal {
 public:
  explicit Refusal(std::string* why) : why_(why) {}
  // Throws, or records the reason for TryTake.
  void operator()(std::string message, int number) const {
    if (!why_) throw PlatformError(std::move(message), number);
    *why_ = std::move(message);
  }

 private:
  std::string* why_;
};

}  // namespace

stdfs::path LockFileOf(const stdfs::path& document) {
  stdfs::path target = document;
  try {
    target = SaveTarget(document);
  } catch (const PlatformError&) {
    // A loop of links: the save refuses it anyway; the name as given marks it.
  }
  std::string name(1, '.');
  name.append(target.filename().string()).append(kSuffix);
  return target.parent_path() / name;
}

namespace {

// Takes the lock file `file` of `document` into `fd`, or refuses (throws, or says why) leaving
// `fd` at -1.
void TakeOrSay(const stdfs::path& document, const stdfs::path& file, const std::string& what, std::string* why,
               bool* inUse, int& fd) {
  const Refusal refuse(why);
  const std::string named = "Cannot save " + (what.empty() ? "" : what + " ") + Quoted(document) + ": ";
  // Made before the file is locked, so that others find it there as soon as possible.
  const std::string content = Content();
  for (int attempt = 0; attempt < kAttempts; ++attempt) {
    bool readOnly = false;
    fd = ::open(file.c_str(), O_RDWR | O_CREAT | O_NOFOLLOW | O_CLOEXEC, 0644);
    if (fd < 0 && (errno == EACCES || errno == EPERM || errno == EROFS)) {
      const int err = errno;
      fd = ::open(file.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC);
      readOnly = fd >= 0;
      if (fd < 0) errno = err;
    }
    if (fd < 0) {
      const int err = errno;
      refuse(named + "its lock file " + Quoted(file) + " cannot be made (" + std::strerror(err) + ")",
             detail::FileError(err).number());
      return;
    }
    if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
      const int err = errno;
      if (err == EINTR) {
        ::close(fd);
        fd = -1;
        continue;
      }
      if (err == EWOULDBLOCK) {
        // The holder writes who it is right after it has locked the file: give it a moment.
        std::string holder = DescribeHolder(ReadAll(fd));
        for (int wait = 0; holder.empty() && wait < kHolderWaits; ++wait) {
          std::this_thread::sleep_for(std::chrono::milliseconds(1));
          holder = DescribeHolder(ReadAll(fd));
        }
        ::close(fd);
        fd = -1;
        if (inUse) *inUse = true;
        refuse(named + "it is open in another run of Dorvane Rori" + (holder.empty() ? "" : " (" + holder + ")"),
               errnum::kPermissionDenied);
        return;
      }
      // No file locks on this file system: the document is taken without one.
    }
    // The file may have been removed or replaced by its holder letting it go just before we
    // locked it: then the lock is on a file nobody else will look at, and we start again.
    if (!SameFile(fd, file)) {
      ::close(fd);
      fd = -1;
      continue;
    }
    if (readOnly) {
      // The lock of a run that has ended, left by another user: made anew as ours.
      const bool removed = ::unlink(file.c_str()) == 0;
      const int err = errno;
      ::close(fd);
      fd = -1;
      if (removed) continue;
      refuse(named + "its lock file " + Quoted(file) + " was left by an ended run and cannot be replaced (" +
                 std::strerror(err) + ")",
             detail::FileError(err).number());
      return;
    }
    // Written over what an ended run left, then cut to its length: a file cut to nothing and
    // written again is flushed to the disk when it is closed (a safeguard of some file systems).
    struct stat now {};
    if (::pwrite(fd, content.data(), content.size(), 0) == static_cast<ssize_t>(content.size()) &&
        ::fstat(fd, &now) == 0 && now.st_size > static_cast<off_t>(content.size()) &&
        ::ftruncate(fd, static_cast<off_t>(content.size())) != 0) {
      // Who holds it is only told to other runs; the lock itself is held.
    }
    return;
  }
  refuse(named + "its lock file " + Quoted(file) + " keeps changing", errnum::kPermissionDenied);
}

// The locks this process holds: lock file, its descriptor, and how many holders share it. The
// parts of one run (its export, its drawing window) share the run's lock.
struct HeldLock {
  int fd;
  int holders;
  pid_t process;   // a child made by fork inherits the table, but not the lock
};
std::mutex g_heldMutex;
std::map<stdfs::path, HeldLock>& HeldLocks() {
  static std::map<stdfs::path, HeldLock> held;
  return held;
}

}  // namespace

DocumentLock DocumentLock::Taken(const stdfs::path& document, const std::string& what, std::string* why,
                                 bool* inUse) {
  if (inUse) *inUse = false;
  DocumentLock lock;
  const stdfs::path file = LockFileOf(document);
  std::lock_guard guard(g_heldMutex);
  auto& held = HeldLocks();
  if (auto it = held.find(file); it != held.end() && it->second.process != ::getpid()) {
    ::close(it->second.fd);   // the parent's: closing our copy leaves its lock as it is
    held.erase(it);
  }
  if (auto it = held.find(file); it != held.end()) {
    ++it->second.holders;
  } else {
    int fd = -1;
    TakeOrSay(document, file, what, why, inUse, fd);
    if (fd < 0) return lock;
    held.emplace(file, HeldLock{fd, 1, ::getpid()});
  }
  lock.file_ = file;
  return lock;
}

DocumentLock DocumentLock::Take(const stdfs::path& document, const std::string& what) {
  return Taken(document, what, nullptr, nullptr);
}

DocumentLock DocumentLock::TryTake(const stdfs::path& document, const std::string& what, std::string& why,
                                   bool* inUse) {
  why.clear();
  return Taken(document, what, &why, inUse);
}

DocumentLock::~DocumentLock() { Release(); }

DocumentLock::DocumentLock(DocumentLock&& other) noexcept : file_(std::move(other.file_)) { other.file_.clear(); }

DocumentLock& DocumentLock::operator=(DocumentLock&& other) noexcept {
  if (this != &other) {
    Release();
    file_ = std::move(other.file_);
    other.file_.clear();
  }
  return *this;
}

void DocumentLock::Release() {
  if (file_.empty()) return;
  std::lock_guard guard(g_heldMutex);
  auto& held = HeldLocks();
  if (auto it = held.find(file_); it != held.end() && --it->second.holders == 0) {
    // Removed while still locked, so that no run can lock the old file after we let it go.
    if (it->second.process == ::getpid() && SameFile(it->second.fd, file_)) ::unlink(file_.c_str());
    ::close(it->second.fd);
    held.erase(it);
  }
  file_.clear();
}

FileStamp StampOf(const stdfs::path& file) {
  struct stat st {};
  if (::stat(file.c_str(), &st) != 0) return {};
  return detail::StampOf(st);
}

}  // namespace dvp::fs
