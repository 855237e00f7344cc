// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// A process locale whose decimal separator is a comma (German), for tests of what must not
// depend on the user's locale. The system's own when it has one; otherwise one made once with
// localedef into a folder of the temporary directory shared by the test programs (LOCPATH is set
// for this process). While a CommaLocale lives, LC_ALL is German; the old locale comes back after.
#include <unistd.h>

#include <clocale>
#include <cstdlib>
#include <filesystem>
#include <string>

namespace dvtest {

class CommaLocale {
 public:
  static constexpr const char* kName = "de_DE.UTF-8";

  CommaLocale() {
    const char* old = std::setlocale(LC_ALL, nullptr);
    saved_ = old ? old : "C";
    ok_ = std::setlocale(LC_ALL, kName) || (MadeHere() && std::setlocale(LC_ALL, kName));
  }
  ~CommaLocale() { std::setlocale(LC_ALL, saved_.c_str()); }
  CommaLocale(const CommaLocale&) = delete;
  CommaLocale& operator=(const CommaLocale&) = delete;

  // False when neither the system nor localedef (with the definitions of the Debian package
  // "locales") gives one; the test then skips.
  bool ok() const { return ok_; }

 private:
  static bool MadeHere() {
    static const bool made = [] {
      namespace fs = std::filesystem;
      std::error_code ec;
      const fs::path folder = fs::temp_directory_path(ec) / ("dv-test-locales-" + std::to_string(::getuid()));
      if (!fs::is_directory(folder / kName, ec)) {
        // Made beside and renamed into place: test programs running at once never see half of one.
        const fs::path part = folder.string() + ".part-" + std::to_string(::getpid());
        fs::create_directories(part, ec);
        const std::string command = "localedef -i de_DE -f UTF-8 '" + (part / kName).string() + "' >/dev/null 2>&1";
        if (std::system(command.c_str()) != 0 && !fs::is_directory(part / kName, ec)) {
          fs::remove_all(part, ec);
          return false;
        }
        fs::rename(part, folder, ec);
        if (ec) fs::remove_all(part, ec);
      }
      ::setenv("LOCPATH", folder.c_str(), 1);
      return true;
    }();
    return made;
  }

  std::string saved_;
  bool ok_ = false;
};

}  // namespace dvtest
