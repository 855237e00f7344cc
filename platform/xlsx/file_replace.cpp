// Safe replacement of files and whole-file reads.
#include "xlsx/file_replace.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <fstream>
#include <sstream>
#include <vector>

#include "dvp/error.h"

namespace dvp::xl {

namespace {

[[noreturn]] void ThrowFileError(const std::string& what, const std::string& path, int err) {
  int number = err == ENOENT ? errnum::kPathNotFound
               : (err == EACCES || err == EPERM || err == EROFS) ? errnum::kPermissionDenied
                                                                  : errnum::kAutomation;
  throw PlatformError(what + " '" + path + "': " + std::strerror(err), number);
}

mode_t NewFileMode() {
  mode_t mask = ::umask(0);
  ::umask(mask);
  return 0666 & ~mask;
}

}  // namespace

void ReplaceFile(const std::string& path, const std::function<void(const std::string&)>& write) {
  std::size_t slash = path.find_last_of('/');
  std::string folder = slash == std::string::npos ? "." : (slash == 0 ? "/" : path.substr(0, slash));
  std::string base = slash == std::string::npos ? path : path.substr(slash + 1);
  std::string pattern = (folder == "/" ? "" : folder) + "/." + base + ".saving-XXXXXX";
  std::vector<char> name(pattern.begin(), pattern.end());
  name.push_back('\0');
  int fd = ::mkstemp(name.data());
  if (fd < 0) ThrowFileError("Cannot save", path, errno);
  std::string temp(name.data());
  struct stat old {};
  mode_t mode = ::stat(path.c_str(), &old) == 0 ? (old.st_mode & 07777) : NewFileMode();
  ::fchmod(fd, mode);
  ::close(fd);
  try {
    write(temp);
    int in = ::open(temp.c_str(), O_RDONLY);
    if (in < 0) ThrowFileError("Cannot save", path, errno);
    int syncErr = ::fsync(in) == 0 ? 0 : errno;
    ::close(in);
    if (syncErr) ThrowFileError("Cannot save", path, syncErr);
    if (::rename(temp.c_str(), path.c_str()) != 0) ThrowFileError("Cannot save", path, errno);
  } catch (...) {
    ::unlink(temp.c_str());
    throw;
  }
}

std::string ReadWholeFile(const std::string& path) {
  struct stat st {};
  if (::stat(path.c_str(), &st) != 0) {
    if (errno == ENOENT || errno == ENOTDIR)
      throw PlatformError("File not found: '" + path + "'", errnum::kFileNotFound);
    ThrowFileError("Cannot open", path, errno);
  }
  if (S_ISDIR(st.st_mode)) ThrowFileError("Cannot open", path, EISDIR);
  std::ifstream in(path, std::ios::binary);
  if (!in) ThrowFileError("Cannot open", path, errno ? errno : EACCES);
  std::ostringstream s;
  s << in.rdbuf();
  if (in.bad()) ThrowFileError("Cannot read", path, EIO);
  return s.str();
}

}  // namespace dvp::xl
