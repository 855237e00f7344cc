// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Helpers shared by the fuzz harnesses: a scratch folder for readers that take a path, a simple
// text container for inputs made of several named parts, and the way a harness reports a broken
// promise (an abort, which libFuzzer keeps as a crash with its input).
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace dvfuzz {

inline std::string_view AsText(const std::uint8_t* data, std::size_t size) {
  return {reinterpret_cast<const char*>(data), size};
}

// This process's own folder for the files a harness writes; in /dev/shm when there is one, as
// the files are rewritten for every input. Removed when the process ends normally.
inline const std::filesystem::path& Scratch() {
  struct Folder {
    std::filesystem::path path;
    Folder() {
      std::error_code ec;
      std::filesystem::path base = std::filesystem::is_directory("/dev/shm", ec)
                                       ? std::filesystem::path("/dev/shm")
                                       : std::filesystem::temp_directory_path();
      path = base / ("dv-fuzz-" + std::to_string(::getpid()));
      std::filesystem::create_directories(path);
    }
    ~Folder() {
      std::error_code ec;
      std::filesystem::remove_all(path, ec);
    }
  };
  static Folder folder;
  return folder.path;
}

// Writes `bytes` to `name` in the scratch folder, replacing what was there; returns the path.
inline std::string PutFile(const std::string& name, std::string_view bytes) {
  const std::filesystem::path p = Scratch() / name;
  std::ofstream(p, std::ios::binary | std::ios::trunc).write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  return p.string();
}

// A text of named parts: each line "@@ NAME" starts the part NAME, which runs to the next such
// line (its line break excluded); text before the first is the part "".
using Parts = std::vector<std::pair<std::string, std::string>>;
inline Parts SplitParts(std::string_view text) {
  Parts parts{{"", ""}};
  std::size_t pos = 0;
  while (pos <= text.size()) {
    std::size_t end = text.find('\n', pos);
    const bool last = end == std::string_view::npos;
    if (last) end = text.size();
    const std::string_view line = text.substr(pos, end - pos);
    if (line.substr(0, 3) == "@@ ") {
      std::string& prev = parts.back().second;
      if (!prev.empty() && prev.back() == '\n') prev.pop_back();
      parts.emplace_back(std::string(line.substr(3)), "");
    } else {
      parts.back().second.append(line);
      if (!last) parts.back().second.push_back('\n');
    }
    if (last) break;
    pos = end + 1;
  }
  return parts;
}

// A promise of the code under test was broken: say which, and stop with the input kept.
[[noreturn]] inline void Fail(const std::string& what) {
  std::fprintf(stderr, "fuzz harness: %s\n", what.c_str());
  std::fflush(stderr);
  std::abort();
}

}  // namespace dvfuzz
