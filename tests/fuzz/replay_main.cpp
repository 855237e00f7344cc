// SPDX-License-Identifier: GPL-3.0-or-later
// Replays a harness over saved inputs without libFuzzer, so that every build of the test suite
// (g++, and the sanitized one) runs the corpora and the kept reproducers.
//   fuzz_replay_NAME [--skip LIST] PATH...
// Each PATH is a file or a folder (its files in name order, recursively). LIST names inputs to
// leave out, one "HARNESS/FILE" a line relative to tests/fuzz ('#' starts a comment): findings
// that are known and still open, which would otherwise fail the suite.
#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <set>
#include <string>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size);
extern "C" __attribute__((weak)) int LLVMFuzzerInitialize(int* argc, char*** argv);

namespace fs = std::filesystem;

namespace {

std::set<std::string> ReadSkipList(const fs::path& list) {
  std::set<std::string> skip;
  std::ifstream in(list);
  for (std::string line; std::getline(in, line);) {
    line = line.substr(0, line.find('#'));
    while (!line.empty() && (line.back() == ' ' || line.back() == '\r' || line.back() == '\t')) line.pop_back();
    if (!line.empty()) skip.insert(line);
  }
  return skip;
}

// "HARNESS/FILE" of an input, as the skip list names it: its folder's name and its own.
std::string ListedName(const fs::path& file) {
  return file.parent_path().filename().string() + "/" + file.filename().string();
}

}  // namespace

int main(int argc, char** argv) {
  if (LLVMFuzzerInitialize) LLVMFuzzerInitialize(&argc, &argv);
  std::set<std::string> skip;
  std::vector<fs::path> files;
  for (int i = 1; i < argc; ++i) {
    const std::string a = argv[i];
    if (a == "--skip" && i + 1 < argc) {
      skip = ReadSkipList(argv[++i]);
    } else if (fs::is_directory(a)) {
      std::vector<fs::path> in;
      for (const auto& e : fs::recursive_directory_iterator(a))
        if (e.is_regular_file()) in.push_back(e.path());
      std::sort(in.begin(), in.end());
      files.insert(files.end(), in.begin(), in.end());
    } else if (fs::is_regular_file(a)) {
      files.emplace_back(a);
    } else {
      std::fprintf(stderr, "no such input: %s\n", a.c_str());
      return 2;
    }
  }
  int run = 0, skipped = 0;
  for (const fs::path& f : files) {
    if (skip.count(ListedName(f))) {
      ++skipped;
      std::printf("skipped (known, open): %s\n", f.string().c_str());
      continue;
    }
    std::ifstream in(f, std::ios::binary);
    const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    std::printf("input: %s\n", f.string().c_str());
    std::fflush(stdout);
    LLVMFuzzerTestOneInput(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size());
    ++run;
  }
  std::printf("replayed %d input(s), %d skipped\n", run, skipped);
  return run > 0 ? 0 : 1;
}
