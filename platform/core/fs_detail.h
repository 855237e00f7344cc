// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Helpers shared by the file and process services.
#include <cerrno>
#include <filesystem>
#include <string>

#include "dvp/error.h"

namespace dvp::detail {

// The system's description of a file error from an errno value: "File not found" (53),
// "Path not found" (76, also for ENOENT when the folder itself is missing), "Permission
// denied" (70), "Disk full" (61), else "Path/File access error" (75).
PlatformError FileError(int err, bool parentMissing = false);

// The entry of `dir` named `name` without regard to case: the exact name when it exists, else
// the first case-insensitive match in name order, else the name as written.
std::string MatchEntry(const std::filesystem::path& dir, const std::string& name);

}  // namespace dvp::detail
