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

// Writes `datadvn` (unless nullopt) into a new scratch folder, runs dorvane there without
// arguments and collects the files. `stale_resdvn` is written first as an old result file.
Run run_dorvane(const std::optional<std::string>& datadvn, const std::string& stale_resdvn = {});

// Path of the dorvane program under test.
std::string dorvane_binary();

std::optional<std::string> read_file(const std::string& path);
void write_file(const std::string& path, const std::string& text);

}  // namespace dv::test
