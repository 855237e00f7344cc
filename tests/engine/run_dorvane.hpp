// SPDX-License-Identifier: GPL-3.0-or-later
// Runs the real dorvane program in a fresh scratch folder.
#pragma once
#include <optional>
#include <string>
#include <vector>

namespace dv::test {

struct Run {
  std::string dir;
  std::optional<std::string> resdvn, finished;  // empty optional: file not written
  std::vector<std::string> files;  // names in the folder after the run, sorted
  long max_rss_kb = 0;
  int status = -1;
};

// How the scratch folder and the program's limits are set up before the run.
struct Setup {
  std::string stale_resdvn;       // written first as an old result file (unless empty)
  bool resdvn_is_folder = false;  // a folder named "resdvn" stands where the result goes
  long file_size_limit = -1;      // bytes a file of the program may reach (a disk that fills up)
};

// Writes `datadvn` (unless nullopt) into a new scratch folder, runs dorvane there without
// arguments and collects the files. `stale_resdvn` is written first as an old result file.
Run run_dorvane(const std::optional<std::string>& datadvn, const std::string& stale_resdvn = {});
Run run_dorvane(const std::optional<std::string>& datadvn, const Setup& setup);

// Path of the dorvane program under test.
std::string dorvane_binary();

std::optional<std::string> read_file(const std::string& path);
void write_file(const std::string& path, const std::string& text);

}  // namespace dv::test
