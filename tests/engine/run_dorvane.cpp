// SPDX-License-Identifier: GPL-3.0-or-later
#include "run_dorvane.hpp"

#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>

namespace dv::test {

// DV_BINARY_DIR overrides the built-in path.
std::string dorvane_binary() {
  if (const char* dir = std::getenv("DV_BINARY_DIR")) return std::string(dir) + "/engine/dorvane";
  return DV_DORVANE_PATH;
}

// nullopt means the file could not be opened, which keeps a missing file apart from an empty one.
std::optional<std::string> read_file(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return std::nullopt;
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

// Binary mode, so "\r\n" is written unchanged.
void write_file(const std::string& path, const std::string& text) {
  std::ofstream out(path, std::ios::binary);
  out << text;
}

// The other Setup fields keep their defaults: no size limit and no folder in place of the result.
Run run_dorvane(const std::optional<std::string>& datadvn, const std::string& stale_resdvn) {
  return run_dorvane(datadvn, Setup{stale_resdvn});
}

Run run_dorvane(const std::optional<std::string>& datadvn, const Setup& setup) {
  const char* tmp = std::getenv("TMPDIR");
  std::string templ = std::string(tmp ? tmp : "/tmp") + "/dorvane-test-XXXXXX";
  // mkdtemp replaces XXXXXX in templ in place, so templ becomes the folder's path.
  if (!::mkdtemp(templ.data())) throw std::runtime_error("cannot create a scratch folder");
  Run r;
  r.dir = templ;
  if (datadvn) write_file(r.dir + "/datadvn", *datadvn);
  if (!setup.stale_resdvn.empty()) write_file(r.dir + "/resdvn", setup.stale_resdvn);
  if (setup.resdvn_is_folder) std::filesystem::create_directory(r.dir + "/resdvn");
  const std::string program = dorvane_binary();
  const pid_t pid = ::fork();
  if (pid == 0) {
    // A failing step in the child exits with 127, which the caller sees as status.
    if (::chdir(r.dir.c_str()) != 0) ::_exit(127);
    if (setup.file_size_limit >= 0) {
      // A write past the limit then fails with EFBIG instead of ending the program.
      ::signal(SIGXFSZ, SIG_IGN);
      // The soft and hard limits are the same, so the program cannot raise its own.
      const rlimit limit{static_cast<rlim_t>(setup.file_size_limit), static_cast<rlim_t>(setup.file_size_limit)};
      if (::setrlimit(RLIMIT_FSIZE, &limit) != 0) ::_exit(127);
    }
    ::execl(program.c_str(), "dorvane", static_cast<char*>(nullptr));
    ::_exit(127);
  }
  int status = 0;
  struct rusage usage {};
  ::wait4(pid, &status, 0, &usage);
  // -1 when the child did not exit normally, such as when killed by a signal.
  r.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  // On Linux, ru_maxrss is the child's peak resident size in kilobytes.
  r.max_rss_kb = usage.ru_maxrss;
  r.resdvn = read_file(r.dir + "/resdvn");
  r.finished = read_file(r.dir + "/finished");
  // Names are taken before the folder is removed, and sorted so the comparison does not depend on
  // directory order.
  for (const auto& entry : std::filesystem::directory_iterator(r.dir)) r.files.push_back(entry.path().filename());
  std::sort(r.files.begin(), r.files.end());
  std::filesystem::remove_all(r.dir);
  return r;
}

}  // namespace dv::test
