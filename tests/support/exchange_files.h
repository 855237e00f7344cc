// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Whether the runs of the triangulation program left nothing behind in an installation folder.
#include <filesystem>
#include <string>

namespace dvtest {

// No exchange file (datadvn, resdvn, finished) is left in the installation folder `install`, and
// the runs' exchange folders there ("exchange-...") are empty.
inline bool NoExchangeFilesIn(const std::filesystem::path& install) {
  for (const auto& e : std::filesystem::directory_iterator(install)) {
    const std::string name = e.path().filename().string();
    if (name == "datadvn" || name == "resdvn" || name == "finished") return false;
    if (name.rfind("exchange-", 0) == 0 && !std::filesystem::is_empty(e.path())) return false;
  }
  return true;
}

}  // namespace dvtest
