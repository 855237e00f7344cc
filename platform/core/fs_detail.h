// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Helpers shared by the file and process services.
#include <cerrno>
#include <filesystem>
#include <string>
#include <string_view>

#include "dvp/document_lock.h"
#include "dvp/error.h"

struct stat;

namespace dvp::detail {

// The system's description of a file error from an errno value: "File not found" (53),
// "Path not found" (76, also for ENOENT when the folder itself is missing), "Permission
// denied" (70), "Disk full" (61), else "Path/File access error" (75).
PlatformError FileError(int err, bool parentMissing = false);

// The entry of `dir` named `name` without regard to case: the exact name when it exists, else
// the first case-insensitive match in name order, else the name as written.
std::string MatchEntry(const std::filesystem::path& dir, const std::string& name);

// Writes all of `bytes` to `fd`, again after an interrupted or partial write: 0, or the errno of
// the write that failed (ENOSPC for one that took nothing).
int WriteFully(int fd, std::string_view bytes);

// A path in single quotes, as messages name it: '/data/site.dxf'.
std::string Quoted(const std::filesystem::path& p);

// Whether the open `fd` is still the entry `path` names (not removed or replaced meanwhile).
bool SameFile(int fd, const std::filesystem::path& path);

// The stamp of the file `st` describes (device, inode, size, modification time).
fs::FileStamp StampOf(const struct stat& st);

}  // namespace dvp::detail
