// SPDX-License-Identifier: GPL-3.0-or-later
// A registry root's file: fresh reads, locked updates, saves that never leave it half written.
#include "core/registry_file.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <string>

#include "core/fs_detail.h"
#include "dvp/error.h"
#include "dvp/safe_save.h"

namespace dvp::reg::detail {
namespace stdfs = std::filesystem;

namespace {

using dvp::detail::Quoted;

// The code for a failure on the file, which is also recorded for RegFileFailure.
LONG FileFailed(const std::string& what, const stdfs::path& file, int err) {
  SetFileFailure(what + " " + Quoted(file) + ": " + std::strerror(err));
  return (err == EACCES || err == EPERM || err == EROFS) ? ERROR_ACCESS_DENIED : ERROR_REGISTRY_IO_FAILED;
}

class FdCloser {
 public:
  explicit FdCloser(int fd) : fd_(fd) {}
  ~FdCloser() {
    if (fd_ >= 0) ::close(fd_);
  }
  FdCloser(const FdCloser&) = delete;
  FdCloser& operator=(const FdCloser&) = delete;

 private:
  int fd_;
};

}  // namespace

LONG RootFile::ReadFresh(const stdfs::path& file) {
  int fd = ::open(file.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) {
    if (errno != ENOENT && errno != ENOTDIR) return FileFailed("Cannot read", file, errno);
    // No file yet: an empty root.
    tree_ = Tree{};
    loadedFrom_ = file;
    signature_ = {};
    loaded_ = true;
    return ERROR_SUCCESS;
  }
  FdCloser closer(fd);
  struct stat st {};
  if (::fstat(fd, &st) != 0) return FileFailed("Cannot read", file, errno);
  const fs::FileStamp sig = dvp::detail::StampOf(st);
  if (loaded_ && loadedFrom_ == file && sig == signature_) return ERROR_SUCCESS;
  std::string text;
  char buf[65536];
  for (;;) {
    ssize_t n = ::read(fd, buf, sizeof buf);
    if (n < 0) {
      if (errno == EINTR) continue;
      return FileFailed("Cannot read", file, errno);
    }
    if (n == 0) break;
    text.append(buf, static_cast<std::size_t>(n));
  }
  auto parsed = Parse(text, rootName_);
  if (!parsed) {
    loaded_ = false;   // never work on (or write over) a file we cannot read
    return ERROR_REGISTRY_CORRUPT;
  }
  tree_ = std::move(*parsed);
  loadedFrom_ = file;
  signature_ = sig;
  loaded_ = true;
  return ERROR_SUCCESS;
}

LONG RootFile::Load(const stdfs::path& file, Tree** tree) {
  LONG rc = ReadFresh(file);
  if (rc != ERROR_SUCCESS) return rc;
  *tree = &tree_;
  return ERROR_SUCCESS;
}

LONG RootFile::Write(const stdfs::path& file) {
  try {
    // Left-overs of writers that died before their rename (we hold the lock: none is running).
    fs::RemoveLeftoverSaves(file);
    fs::SaveFile(file, Serialize(tree_, rootName_));
  } catch (const PlatformError& e) {
    loaded_ = false;
    SetFileFailure(e.description());
    return e.number() == errnum::kPermissionDenied ? ERROR_ACCESS_DENIED : ERROR_REGISTRY_IO_FAILED;
  }
  struct stat st {};
  if (::stat(file.c_str(), &st) != 0) {
    loaded_ = false;   // read again next time
    return ERROR_SUCCESS;
  }
  signature_ = dvp::detail::StampOf(st);
  loadedFrom_ = file;
  return ERROR_SUCCESS;
}

LONG RootFile::Update(const stdfs::path& file,
                      const std::function<LONG(Tree&, bool& changed)>& change) {
  std::error_code ec;
  stdfs::create_directories(file.parent_path(), ec);
  if (ec) return FileFailed("Cannot create the folder", file.parent_path(), ec.value());
  stdfs::path lockPath = file.string() + ".lock";
  int lockFd = ::open(lockPath.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0644);
  if (lockFd < 0) return FileFailed("Cannot open", lockPath, errno);
  FdCloser closer(lockFd);   // closing the descriptor releases the lock
  while (::flock(lockFd, LOCK_EX) != 0) {
    if (errno != EINTR) return FileFailed("Cannot lock", lockPath, errno);
  }
  // Another process may have written since our last read: always start from the file.
  LONG rc = ReadFresh(file);
  if (rc != ERROR_SUCCESS) return rc;
  Tree before = tree_;
  bool changed = false;
  rc = change(tree_, changed);
  if (rc != ERROR_SUCCESS || !changed) {
    if (changed) tree_ = std::move(before);
    return rc;
  }
  rc = Write(file);
  if (rc != ERROR_SUCCESS) tree_ = std::move(before);
  return rc;
}

}  // namespace dvp::reg::detail
