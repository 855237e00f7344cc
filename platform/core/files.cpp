// SPDX-License-Identifier: GPL-3.0-or-later
// Files and folders under the per-user root: Windows paths mapped onto native ones, matched
// component by component without regard to case, and the file calls the add-in makes.
#include "dvp/files.h"

#include <fcntl.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "core/fs_detail.h"
#include "dvp/ascii.h"
#include "dvp/error.h"
#include "dvp/faults.h"

namespace dvp::detail {

// The entry of `dir` named `name` without regard to case: the exact name when it exists, else
// the first case-insensitive match in name order, else the name as written.
std::string MatchEntry(const std::filesystem::path& dir, const std::string& name) {
  // The exact spelling is tried first with one stat, so the folder is listed only when that
  // misses; the scan below reuses ec, and its constructor clears it on success.
  std::error_code ec;
  if (std::filesystem::exists(dir / name, ec)) return name;
  std::string want = AsciiLower(name);
  std::vector<std::string> matches;
  // A missing or unreadable folder sets ec and stops the scan at once, so the name comes back as
  // written; an error partway through keeps the matches found so far.
  for (std::filesystem::directory_iterator it(dir, ec), end; !ec && it != end; it.increment(ec)) {
    std::string entry = it->path().filename().string();
    if (AsciiLower(entry) == want) matches.push_back(entry);
  }
  if (matches.empty()) return name;
  // Entries that differ only in case can coexist, so the byte-wise smallest wins whatever the
  // listing order: README before ReadMe before readme, because capitals sort first.
  return *std::min_element(matches.begin(), matches.end());
}

// A write may take fewer bytes than asked, so the view moves past what was taken; 100 bytes
// accepted as 60 and then 40 take two calls.
int WriteFully(int fd, std::string_view bytes) {
  while (!bytes.empty()) {
    const ssize_t n = ::write(fd, bytes.data(), bytes.size());
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) return errno;
    // A write that takes nothing while bytes remain would repeat forever, so it ends the loop as
    // ENOSPC, which FileError reports as Disk full.
    if (n == 0) return ENOSPC;
    bytes.remove_prefix(static_cast<std::size_t>(n));
  }
  return 0;
}

std::string Quoted(const std::filesystem::path& p) {
  std::string q(1, '\'');
  q.append(p.string()).push_back('\'');
  return q;
}

// fstat describes the open descriptor and lstat the name without following a final symbolic link,
// so a link put at the path counts as a different file; if either call fails the result is false.
bool SameFile(int fd, const std::filesystem::path& path) {
  struct stat open {}, named {};
  return ::fstat(fd, &open) == 0 && ::lstat(path.c_str(), &named) == 0 && open.st_dev == named.st_dev &&
         open.st_ino == named.st_ino;
}

// The modification time becomes one nanosecond count, e.g. 2 s and 5 ns give 2000000005; device,
// inode and size are widened to 64 bits.
fs::FileStamp StampOf(const struct stat& st) {
  return {true, static_cast<std::uint64_t>(st.st_dev), static_cast<std::uint64_t>(st.st_ino),
          static_cast<std::uint64_t>(st.st_size),
          static_cast<std::int64_t>(st.st_mtim.tv_sec) * 1000000000LL + st.st_mtim.tv_nsec};
}

PlatformError FileError(int err, bool parentMissing) {
  switch (err) {
    // ENOENT alone can't tell a missing file from a missing folder, so the caller decides through
    // parentMissing.
    case ENOENT:
      return parentMissing ? PlatformError("Path not found", errnum::kPathNotFound)
                           : PlatformError("File not found", errnum::kFileNotFound);
    case ENOTDIR: return PlatformError("Path not found", errnum::kPathNotFound);
    case EACCES:
    case EPERM:
    case EROFS: return PlatformError("Permission denied", errnum::kPermissionDenied);
    case ENOSPC:
    case EDQUOT: return PlatformError("Disk full", 61);
    default: return PlatformError("Path/File access error: " + SystemReason(err), 75);
  }
}

}  // namespace dvp::detail

namespace dvp {

// A few errno values get wording that says which part of the path is at fault; the rest use the C
// library's text.
std::string SystemReason(int err) {
  switch (err) {
    case ENAMETOOLONG:
      return "the name is too long (a file or folder name may have at most 255 bytes, a whole path "
             "4095)";
    case ELOOP:
      return "its symbolic links go round in a loop (or lead through more than 40 links)";
    case ENOTDIR: return "a part of the path that should be a folder is a file";
    case ENOENT: return "there is no such file or folder";
    case EISDIR: return "it is a folder, not a file";
    case EROFS: return "the file system is read-only";
    case EIO: return "the device reported an input/output error";
    default: return std::strerror(err);   // "Permission denied", "No space left on device", ...
  }
}

PlatformError PathError(const std::string& path, const std::error_code& code) {
  // Only the generic and system categories carry errno values; any other category gives 0, so the
  // message uses the code's own text and FileError(0) falls to its default number, 75.
  const int err = code.category() == std::generic_category() || code.category() == std::system_category()
                      ? code.value()
                      : 0;
  const std::string why = err ? SystemReason(err) : code.message();
  return PlatformError("Cannot use '" + path + "': " + why, detail::FileError(err).number());
}

std::string DescriptionOf(const std::exception& e) {
  if (const auto* p = dynamic_cast<const PlatformError*>(&e)) return p->description();
  // Filesystem exceptions are reworded through PathError so they read like the other file messages
  // and name the first path involved.
  if (const auto* f = dynamic_cast<const std::filesystem::filesystem_error*>(&e))
    return PathError(f->path1().string(), f->code()).description();
  return e.what();
}

}  // namespace dvp

namespace dvp::fs {
namespace stdfs = std::filesystem;
using detail::FileError;
using detail::MatchEntry;

namespace {

std::vector<std::string> SplitComponents(const std::string& s) {
  std::vector<std::string> parts;
  std::string cur;
  for (char c : s) {
    if (c == '\\' || c == '/') {
      if (!cur.empty()) parts.push_back(cur);
      cur.clear();
    } else {
      cur.push_back(c);
    }
  }
  if (!cur.empty()) parts.push_back(cur);
  return parts;
}

// Each part is case-matched inside the folder built so far, so the path resolves one level at a
// time; '..' takes the lexical parent, and from the first part that doesn't exist onward, names
// stay as written.
stdfs::path Resolve(stdfs::path base, const std::vector<std::string>& parts) {
  for (const std::string& part : parts) {
    if (part == ".") continue;
    if (part == "..") {
      base = base.parent_path();
      continue;
    }
    base /= MatchEntry(base, part);
  }
  return base;
}

// Only the letter and the colon are checked, so C:Work resolves the same way as C:\Work.
bool IsDriveLetterPath(const std::string& p) {
  return p.size() >= 2 && std::isalpha(static_cast<unsigned char>(p[0])) && p[1] == ':';
}

}  // namespace

stdfs::path UserRoot() {
  // An empty variable counts as unset; DORVANE_HOME is used as given, while XDG_DATA_HOME is
  // ignored unless it is absolute.
  if (const char* home = std::getenv("DORVANE_HOME"); home && *home) return stdfs::path(home);
  if (const char* xdg = std::getenv("XDG_DATA_HOME"); xdg && *xdg == '/')
    return stdfs::path(xdg) / "dorvane-rori";
  const char* home = std::getenv("HOME");
  // Without HOME, the password database's home folder for the real user is tried before giving up.
  if (!home || !*home) {
    if (const passwd* pw = getpwuid(getuid()); pw && pw->pw_dir && *pw->pw_dir) home = pw->pw_dir;
  }
  if (!home || !*home)
    throw PlatformError(
        "The per-user folder cannot be determined: DORVANE_HOME, XDG_DATA_HOME and HOME are "
        "not set",
        errnum::kPathNotFound);
  return stdfs::path(home) / ".local" / "share" / "dorvane-rori";
}

stdfs::path ExistingUserRoot() {
  stdfs::path root = UserRoot();
  std::error_code ec;
  auto st = stdfs::status(root, ec);
  // A failed status leaves a type that exists() rejects, so an unreachable root is also reported
  // as missing.
  if (!stdfs::exists(st))
    throw PlatformError("The per-user folder " + root.string() +
                            " does not exist; run 'dorvane-rori install' first (or set "
                            "DORVANE_HOME to the folder to use)",
                        errnum::kPathNotFound);
  if (!stdfs::is_directory(st))
    throw PlatformError("The per-user folder " + root.string() + " is not a folder",
                        errnum::kPathNotFound);
  // access checks the real user's rights; both reading and searching are needed to list and open
  // the entries below.
  if (access(root.c_str(), R_OK | X_OK) != 0)
    throw PlatformError("The per-user folder " + root.string() +
                            " cannot be read: Permission denied",
                        errnum::kPermissionDenied);
  return root;
}

stdfs::path NativePath(const std::string& path) {
  if (IsDriveLetterPath(path)) {
    std::string drive = "drive_";
    drive.push_back(static_cast<char>(std::tolower(static_cast<unsigned char>(path[0]))));
    return Resolve(UserRoot() / drive, SplitComponents(path.substr(2)));
  }
  // A native absolute path is used unchanged, with no case matching; any other relative path
  // resolves from the process's current directory.
  if (!path.empty() && path[0] == '/') return stdfs::path(path);
  if (!path.empty() && path[0] == '\\')   // the root of the current drive: drive C:
    return Resolve(UserRoot() / "drive_c", SplitComponents(path));
  return Resolve(stdfs::current_path(), SplitComponents(path));
}

std::string WindowsPath(const stdfs::path& native) {
  stdfs::path root;
  // Without a user root nothing can be mapped, so the native text is returned.
  try {
    root = UserRoot().lexically_normal();
  } catch (const PlatformError&) {
    return native.string();
  }
  // Outside the root the relative path starts with '..' or is empty, and the drive_ test below
  // rejects both.
  stdfs::path rel = native.lexically_normal().lexically_relative(root);
  auto it = rel.begin();
  if (rel.empty() || it == rel.end()) return native.string();
  std::string first = it->string();
  if (first.size() != 7 || first.rfind("drive_", 0) != 0 ||
      !std::isalpha(static_cast<unsigned char>(first[6])))
    return native.string();
  std::vector<std::string> parts;
  // Empty and '.' elements are skipped, such as the one a trailing slash leaves.
  for (++it; it != rel.end(); ++it)
    if (!it->empty() && *it != ".") parts.push_back(it->string());
  char drive[3] = {static_cast<char>(std::toupper(static_cast<unsigned char>(first[6]))), ':', 0};
  std::string out(drive);
  // The drive folder itself becomes C:\, and <root>/drive_c/Work/a.txt becomes C:\Work\a.txt.
  if (parts.empty()) out.append(1, '\\');
  for (const std::string& part : parts) out.append(1, '\\').append(part);
  return out;
}

bool FileExists(const std::string& path) {
  faults::Check("Files.Exists");
  std::error_code ec;
  auto st = stdfs::status(NativePath(path), ec);
  // A folder is not a file here, and a failed status counts as absent.
  return stdfs::exists(st) && !stdfs::is_directory(st);
}

namespace {
bool ParentMissing(const stdfs::path& p) {
  std::error_code ec;
  return !stdfs::is_directory(p.parent_path().empty() ? stdfs::path(".") : p.parent_path(), ec);
}
}  // namespace

void DeleteFile(const std::string& path) {
  faults::Check("Files.Delete");
  stdfs::path p = NativePath(path);
  std::error_code ec;
  // A folder is reported as File not found instead of being removed.
  if (stdfs::is_directory(p, ec)) throw FileError(ENOENT);   // Kill removes files only
  // ENOENT means Path not found only when the containing folder is missing too.
  if (::unlink(p.c_str()) != 0) throw FileError(errno, errno == ENOENT && ParentMissing(p));
}

void WriteTextFile(const std::string& path, const std::string& content) {
  faults::Check("Files.Write");
  stdfs::path p = NativePath(path);
  // An existing file is emptied first; a new file gets 0666 less the umask.
  int fd = ::open(p.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
  // With O_CREAT a missing final entry would be created, so ENOENT here is reported as Path not
  // found.
  if (fd < 0) throw FileError(errno, errno == ENOENT);
  // The descriptor is closed before throwing, and the error reported is the write's, not the
  // close's.
  if (const int err = detail::WriteFully(fd, content)) {
    ::close(fd);
    throw FileError(err);
  }
  if (::close(fd) != 0) throw FileError(errno);
}

std::string ReadTextFile(const std::string& path) {
  faults::Check("Files.Read");
  stdfs::path p = NativePath(path);
  int fd = ::open(p.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) throw FileError(errno, errno == ENOENT && ParentMissing(p));
  std::string out;
  // Reads go through a 64 KiB stack buffer until read returns 0 at end of file; interrupted reads
  // are retried.
  char buf[65536];
  for (;;) {
    ssize_t n = ::read(fd, buf, sizeof buf);
    if (n < 0) {
      if (errno == EINTR) continue;
      int err = errno;
      ::close(fd);
      throw FileError(err);
    }
    if (n == 0) break;
    out.append(buf, static_cast<std::size_t>(n));
  }
  ::close(fd);
  return out;
}

void SetCurrentDirectory(const std::string& path) {
  faults::Check("Files.ChDir");
  stdfs::path p = NativePath(path);
  // ENOENT becomes ENOTDIR so that a missing folder reads as Path not found rather than File not
  // found.
  if (::chdir(p.c_str()) != 0) throw FileError(errno == ENOENT ? ENOTDIR : errno);
}

std::string CurrentDirectory() {
  faults::Check("Files.CurDir");
  std::error_code ec;
  stdfs::path p = stdfs::current_path(ec);
  if (ec) throw FileError(ec.value());
  return p.string();
}

}  // namespace dvp::fs
