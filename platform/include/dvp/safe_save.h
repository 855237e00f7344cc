// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Saving a file that a user hands us (a drawing, a workbook, a registry file) so that it is
// never left half written and keeps what the user set on it.
//
// A save writes the new content to a temporary file in the folder of the file, makes it durable
// (fsync), gives it the old file's mode and, where the process may, its owner and group, renames
// it over the file and makes the rename durable (fsync of the folder). A process killed at any
// moment leaves the old file or the new one, never a mix; a temporary file of a killed save stays
// behind (named "." + file name + ".saving-" + the process number and a suffix) until the next
// save of the file, which removes those whose process has ended.
//
// What a save does with files that are not plain:
// - a symbolic link is followed to its final target, which gets the new content; the link stays
//   a link (a link to a missing file creates that file);
// - a read-only file, a folder, a path in a missing folder, and anything that is not an ordinary
//   file (a pipe or a terminal, also behind /dev/stdout) are refused;
// - a file with other hard links is refused: a rename would give this name the new content and
//   leave the other names with the old one, and writing in place could leave a mix after a
//   crash. The message says so and asks for a file of its own.
// Refusals and failures throw dvp::PlatformError whose description names the path and says what
// is wrong ("Cannot save '/data/site.dxf': the file is read-only"); the file is then untouched
// and no temporary file stays behind.
//
// Fault injection: "Files.Save" fails a save after the temporary file was written, before the
// rename.
#include <sys/types.h>

#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

namespace dvp::fs {

struct SaveOptions {
  // What the file is to the user, for messages ("the drawing": "Cannot save the drawing '...'").
  std::string what;
  // Mode for the saved file instead of the old file's mode (or, for a new file, 0666 less the
  // umask): an installed program wants 0755 whatever was there.
  std::optional<mode_t> mode;
};

// Where a save of `path` writes: `path`, or the final target of the symbolic links it names.
// Throws PlatformError for a loop of links.
std::filesystem::path SaveTarget(const std::filesystem::path& path);

// Checks, before a long operation, that a save of `path` would be accepted: throws the same
// PlatformError the save would give for a missing folder, a folder, a file that is not an
// ordinary file, a read-only file, a file with other hard links, or a folder that does not take
// the temporary file.
void CheckSavable(const std::filesystem::path& path, const SaveOptions& options = {});

// Saves `content` as the whole content of `path`.
void SaveFile(const std::filesystem::path& path, std::string_view content, const SaveOptions& options = {});

// Saves what `write` puts into the temporary file whose path it is given (for writers that
// take a file name). When `write` throws, the temporary file is removed, `path` is untouched and
// the exception propagates.
void SaveFileWith(const std::filesystem::path& path,
                  const std::function<void(const std::filesystem::path& temporary)>& write,
                  const SaveOptions& options = {});

// Removes temporary files that killed saves of `path` left behind. Only for a caller that knows
// no other save of `path` is running (it holds a lock that every writer takes).
void RemoveLeftoverSaves(const std::filesystem::path& path);

}  // namespace dvp::fs
