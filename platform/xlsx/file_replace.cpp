// Safe replacement of files and whole-file reads.
#include "xlsx/file_replace.h"

#include <sys/stat.h>

#include <cerrno>
#include <cstring>
#include <fstream>
#include <sstream>

#include "dvp/error.h"
#include "dvp/safe_save.h"

namespace dvp::xl {

namespace {

[[noreturn]] void ThrowFileError(const std::string& what, const std::string& path, int err) {
  int number = err == ENOENT ? errnum::kPathNotFound
               : (err == EACCES || err == EPERM || err == EROFS) ? errnum::kPermissionDenied
                                                                  : errnum::kAutomation;
  throw PlatformError(what + " '" + path + "': " + std::strerror(err), number);
}

}  // namespace

void ReplaceFile(const std::string& path, const std::function<void(const std::string&)>& write) {
  fs::SaveFileWith(path, [&](const std::filesystem::path& temp) { write(temp.string()); });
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
