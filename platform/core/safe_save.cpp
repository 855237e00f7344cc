// SPDX-License-Identifier: GPL-3.0-or-later
// Saving a file whole: a temporary file beside it, made durable, then renamed over it.
#include "dvp/safe_save.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <signal.h>

#include <atomic>
#include <cerrno>
#include <charconv>
#include <chrono>
#include <cstring>
#include <string>
#include <vector>

#include "core/fs_detail.h"
#include "dvp/error.h"
#include "dvp/faults.h"

namespace dvp::fs {
namespace stdfs = std::filesystem;

namespace {

constexpr int kMaxLinkHops = 40;            // as the system's own limit for path lookups
constexpr std::size_t kMaxNameInTemporary = 200;   // keeps the temporary's name under NAME_MAX
constexpr int kTemporaryAttempts = 100;
constexpr int kPathFileAccessError = 75;

using detail::Quoted;

// What a save of one path will do: the file it writes, the folder its temporary file goes to,
// and what is there now.
struct Plan {
  std::string what;
  stdfs::path given, target, folder;
  bool exists = false;
  struct stat old {};
};

std::string Named(const Plan& p) {
  const std::string what = p.what.empty() ? "" : p.what + " ";
  return what + (p.target == p.given ? Quoted(p.given) : Quoted(p.given) + " (a link to " + Quoted(p.target) + ")");
}

[[noreturn]] void Refuse(const Plan& p, const std::string& why, int number) {
  throw PlatformError("Cannot save " + Named(p) + ": " + why, number);
}

[[noreturn]] void Fail(const Plan& p, int err) {
  Refuse(p, std::strerror(err), detail::FileError(err).number());
}

std::string TemporaryPrefix(const stdfs::path& target) {
  std::string prefix(1, '.');
  prefix.append(target.filename().string(), 0, kMaxNameInTemporary).append(".saving-");
  return prefix;
}

const char* KindOf(mode_t mode) {
  if (S_ISFIFO(mode)) return "a pipe";
  if (S_ISCHR(mode)) return "a device (a terminal or the like)";
  if (S_ISBLK(mode)) return "a disk device";
  if (S_ISSOCK(mode)) return "a socket";
  return "a special file";
}

bool EffectiveAccess(const stdfs::path& p, int mode) {
  return ::faccessat(AT_FDCWD, p.c_str(), mode, AT_EACCESS) == 0;
}

Plan Prepare(const stdfs::path& path, const SaveOptions& options) {
  Plan p;
  p.what = options.what;
  p.given = path;
  // What the path leads to by the system's own lookup, which also follows links that name no
  // path (/dev/stdout of a pipe): only an ordinary file, or nothing yet, can be saved.
  struct stat reached {};
  if (::stat(path.c_str(), &reached) == 0 && !S_ISREG(reached.st_mode)) {
    p.target = path;
    if (S_ISDIR(reached.st_mode)) Refuse(p, "it is a folder", kPathFileAccessError);
    Refuse(p, std::string("it is not an ordinary file but ") + KindOf(reached.st_mode), kPathFileAccessError);
  }
  p.target = SaveTarget(path);
  p.folder = p.target.parent_path().empty() ? stdfs::path(".") : p.target.parent_path();
  if (p.target.filename().empty() || p.target.filename() == "." || p.target.filename() == "..")
    Refuse(p, "it is a folder", kPathFileAccessError);

  struct stat folder {};
  if (::stat(p.folder.c_str(), &folder) != 0) {
    const int err = errno;
    if (err == ENOENT || err == ENOTDIR)
      Refuse(p, "the folder " + Quoted(p.folder) + " does not exist", errnum::kPathNotFound);
    Refuse(p, "the folder " + Quoted(p.folder) + " cannot be reached (" + std::strerror(err) + ")",
           detail::FileError(err).number());
  }
  if (!S_ISDIR(folder.st_mode)) Refuse(p, Quoted(p.folder) + " is not a folder", errnum::kPathNotFound);

  if (::lstat(p.target.c_str(), &p.old) == 0) {
    p.exists = true;
    if (S_ISDIR(p.old.st_mode)) Refuse(p, "it is a folder", kPathFileAccessError);
    if (!S_ISREG(p.old.st_mode)) Refuse(p, "it is not an ordinary file", kPathFileAccessError);
    if (p.old.st_nlink > 1) {
      const auto others = static_cast<unsigned long long>(p.old.st_nlink - 1);
      Refuse(p,
             "the file has " + std::to_string(others) + " other name" + (others == 1 ? "" : "s") +
                 " (hard links), which would keep the old content; save to a file of its own instead",
             kPathFileAccessError);
    }
    // A file without any write permission is read-only also for a process that could write it
    // anyway (the superuser): its owner marked it so.
    if ((p.old.st_mode & 0222) == 0) Refuse(p, "the file is read-only", errnum::kPermissionDenied);
    if (!EffectiveAccess(p.target, W_OK)) {
      const int err = errno;
      if (err == EROFS) Refuse(p, "the file system is read-only", errnum::kPermissionDenied);
      Refuse(p, "the file is read-only for this user (" + std::string(std::strerror(err)) + ")",
             errnum::kPermissionDenied);
    }
  } else if (errno != ENOENT) {
    Fail(p, errno);
  }
  if (!EffectiveAccess(p.folder, W_OK | X_OK)) {
    const int err = errno;
    Refuse(p,
           "the folder " + Quoted(p.folder) + " cannot be written (" + std::strerror(err) +
               "), and a save writes the new file there first",
           errnum::kPermissionDenied);
  }
  return p;
}

class Fd {
 public:
  explicit Fd(int fd = -1) : fd_(fd) {}
  ~Fd() { Close(); }
  Fd(const Fd&) = delete;
  Fd& operator=(const Fd&) = delete;
  int get() const { return fd_; }
  int Close() {
    int rc = fd_ >= 0 ? ::close(fd_) : 0;
    fd_ = -1;
    return rc;
  }
  void Reset(int fd) {
    Close();
    fd_ = fd;
  }

 private:
  int fd_;
};

// The temporary file: removed unless the save put it in place.
class Temporary {
 public:
  Temporary(const Plan& p, mode_t& created_mode) {
    static std::atomic<unsigned> counter{0};
    const std::string prefix = TemporaryPrefix(p.target);
    for (int attempt = 0; attempt < kTemporaryAttempts; ++attempt) {
      const auto tick = std::chrono::steady_clock::now().time_since_epoch().count();
      path_ = p.folder / (prefix + std::to_string(::getpid()) + "-" + std::to_string(counter++) + "-" +
                          std::to_string(static_cast<unsigned long long>(tick) % 1000000007ULL));
      // A new file is created as any new file would be, so that the umask and the folder's
      // defaults apply; the copy of an existing file is private until it gets that file's mode.
      fd_.Reset(::open(path_.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, p.exists ? 0600 : 0666));
      if (fd_.get() >= 0) break;
      if (errno != EEXIST) Fail(p, errno);
    }
    if (fd_.get() < 0) Fail(p, EEXIST);
    struct stat st {};
    created_mode = ::fstat(fd_.get(), &st) == 0 ? (st.st_mode & 07777) : 0644;
  }
  ~Temporary() {
    fd_.Close();
    if (!kept_) ::unlink(path_.c_str());
  }
  Temporary(const Temporary&) = delete;
  Temporary& operator=(const Temporary&) = delete;

  const stdfs::path& path() const { return path_; }
  Fd& fd() { return fd_; }
  void Kept() { kept_ = true; }

 private:
  stdfs::path path_;
  Fd fd_;
  bool kept_ = false;
};

// Removes temporary files that saves of this target left when their process was killed: a
// temporary file names the process that wrote it, and one whose process has ended is nobody's.
void RemoveDeadSavers(const Plan& p) {
  const std::string prefix = TemporaryPrefix(p.target);
  DIR* d = ::opendir(p.folder.c_str());
  if (!d) return;
  std::vector<std::string> dead;
  while (const dirent* e = ::readdir(d)) {
    const std::string_view name = e->d_name;
    if (name.substr(0, prefix.size()) != prefix) continue;
    const std::string_view rest = name.substr(prefix.size());
    pid_t pid = 0;
    auto [end, ec] = std::from_chars(rest.data(), rest.data() + rest.size(), pid);
    if (ec != std::errc() || end == rest.data() || pid <= 0 || pid == ::getpid()) continue;
    if (::kill(pid, 0) != 0 && errno == ESRCH) dead.emplace_back(name);
  }
  ::closedir(d);
  for (const std::string& name : dead) ::unlink((p.folder / name).c_str());
}

void WriteAll(const Plan& p, int fd, std::string_view content) {
  if (const int err = detail::WriteFully(fd, content)) Fail(p, err);
}

// Gives the written temporary file the old file's attributes, makes it durable and puts it in
// place of the target.
void Commit(const Plan& p, Temporary& temp, mode_t created_mode, const SaveOptions& options) {
  if (temp.fd().get() < 0) {   // the writer had the file by its name: open what it left there
    temp.fd().Reset(::open(temp.path().c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC));
    if (temp.fd().get() < 0) Fail(p, errno);
  }
  const int fd = temp.fd().get();
  struct stat now {};
  if (::fstat(fd, &now) != 0) Fail(p, errno);
  if (!S_ISREG(now.st_mode)) Refuse(p, "the writer left no ordinary file", kPathFileAccessError);
  if (p.exists && (now.st_uid != p.old.st_uid || now.st_gid != p.old.st_gid)) {
    // Owner and group where the process may; the group alone where it may only choose that.
    if (::fchown(fd, p.old.st_uid, p.old.st_gid) != 0) (void)::fchown(fd, static_cast<uid_t>(-1), p.old.st_gid);
  }
  const mode_t mode = options.mode ? *options.mode : p.exists ? (p.old.st_mode & 07777) : created_mode;
  if (::fchmod(fd, mode) != 0) Fail(p, errno);
  if (::fsync(fd) != 0) Fail(p, errno);
  if (temp.fd().Close() != 0) Fail(p, errno);
  faults::Check("Files.Save");
  if (::rename(temp.path().c_str(), p.target.c_str()) != 0) Fail(p, errno);
  temp.Kept();
  // The rename itself reaches the disk.
  Fd folder(::open(p.folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  if (folder.get() >= 0) (void)::fsync(folder.get());
}

}  // namespace

stdfs::path SaveTarget(const stdfs::path& path) {
  stdfs::path p = path;
  for (int hops = 0;; ++hops) {
    struct stat st {};
    if (::lstat(p.c_str(), &st) != 0 || !S_ISLNK(st.st_mode)) return p;
    if (hops == kMaxLinkHops)
      throw PlatformError("Cannot save " + Quoted(path) + ": too many levels of symbolic links",
                          kPathFileAccessError);
    std::error_code ec;
    stdfs::path link = stdfs::read_symlink(p, ec);
    if (ec) throw PlatformError("Cannot save " + Quoted(path) + ": " + ec.message(), kPathFileAccessError);
    p = link.is_absolute() ? link : p.parent_path() / link;
  }
}

void CheckSavable(const stdfs::path& path, const SaveOptions& options) { Prepare(path, options); }

void SaveFile(const stdfs::path& path, std::string_view content, const SaveOptions& options) {
  const Plan p = Prepare(path, options);
  RemoveDeadSavers(p);
  mode_t created = 0;
  Temporary temp(p, created);
  WriteAll(p, temp.fd().get(), content);
  Commit(p, temp, created, options);
}

void SaveFileWith(const stdfs::path& path, const std::function<void(const stdfs::path&)>& write,
                  const SaveOptions& options) {
  const Plan p = Prepare(path, options);
  RemoveDeadSavers(p);
  mode_t created = 0;
  Temporary temp(p, created);
  temp.fd().Close();
  write(temp.path());
  Commit(p, temp, created, options);
}

void RemoveLeftoverSaves(const stdfs::path& path) {
  const stdfs::path target = SaveTarget(path);
  const stdfs::path folder = target.parent_path().empty() ? stdfs::path(".") : target.parent_path();
  const std::string prefix = TemporaryPrefix(target);
  DIR* d = ::opendir(folder.c_str());
  if (!d) return;
  while (const dirent* e = ::readdir(d)) {
    const std::string name = e->d_name;
    if (name.compare(0, prefix.size(), prefix) == 0) ::unlink((folder / name).c_str());
  }
  ::closedir(d);
}

}  // namespace dvp::fs
