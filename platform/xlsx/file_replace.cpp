// SPDX-License-Identifier: GPL-3.0-or-later
// Safe replacement of files and whole-file reads.
#include "xlsx/file_replace.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <fstream>
#include <sstream>

#include "core/fs_detail.h"
#include "dvp/error.h"
#include "dvp/safe_save.h"

namespace dvp::xl {

namespace {

// Maps a system error code to the platform's error numbers. ENOENT becomes kPathNotFound; EACCES,
// EPERM and EROFS become kPermissionDenied; any other code becomes kAutomation. The message names
// the path and gives the system's reason text.
[[noreturn]] void ThrowFileError(const std::string& what, const std::string& path, int err) {
  int number = err == ENOENT ? errnum::kPathNotFound
               : (err == EACCES || err == EPERM || err == EROFS) ? errnum::kPermissionDenied
                                                                  : errnum::kAutomation;
  throw PlatformError(what + " '" + path + "': " + SystemReason(err), number);
}

}  // namespace

void ReplaceFile(const std::string& path, const std::function<void(const std::string&)>& write) {
  fs::SaveFileWith(path, [&](const std::filesystem::path& temp) { write(temp.string()); });
}

void WriteWholeFile(const std::string& temp, std::string_view bytes, const std::string& path) {
  // O_TRUNC makes the bytes written the whole content, even when `temp` already holds data. The
  // mode 0666 is further narrowed by the process umask.
  const int fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
  if (fd < 0) ThrowFileError("Cannot write", path, errno);
  // WriteFully returns 0 on success or an error number. On failure the descriptor is closed before
  // throwing so it does not leak. The write error is reported, not any error from that close.
  if (const int err = dvp::detail::WriteFully(fd, bytes)) {
    ::close(fd);
    ThrowFileError("Cannot write", path, err);
  }
  // Some file systems report a full disk only when the file is closed.
  if (::close(fd) != 0) ThrowFileError("Cannot write", path, errno);
}

std::string ReadWholeFile(const std::string& path) {
  struct stat st {};
  // The path is checked with stat before any stream is opened, so a missing path gets its own
  // message. ENOENT or ENOTDIR throws "File not found" with kFileNotFound, and a folder is
  // reported as EISDIR.
  if (::stat(path.c_str(), &st) != 0) {
    if (errno == ENOENT || errno == ENOTDIR)
      throw PlatformError("File not found: '" + path + "'", errnum::kFileNotFound);
    ThrowFileError("Cannot open", path, errno);
  }
  if (S_ISDIR(st.st_mode)) ThrowFileError("Cannot open", path, EISDIR);
  std::ifstream in(path, std::ios::binary);
  // When the stream fails without errno set, EACCES stands in as the reason.
  if (!in) ThrowFileError("Cannot open", path, errno ? errno : EACCES);
  std::ostringstream s;
  s << in.rdbuf();
  // bad() marks a read error only; an empty file yields an empty string.
  if (in.bad()) ThrowFileError("Cannot read", path, EIO);
  return s.str();
}

}  // namespace dvp::xl
