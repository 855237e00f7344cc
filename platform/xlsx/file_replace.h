// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Writing a file so that a failure never destroys the file that was there before.
#include <functional>
#include <string>
#include <string_view>

namespace dvp::xl {

// Calls write(tempPath) for a new file in the folder of `path` and saves it as `path` with
// dvp::fs::SaveFileWith (dvp/safe_save.h): durable, renamed into place, the old file's mode and
// owner kept, written through a symbolic link; a read-only file, a folder, a missing folder or
// a file with other hard links is refused. When write throws, or the save fails, the temporary
// file is removed, `path` is untouched and the error propagates (a PlatformError).
void ReplaceFile(const std::string& path, const std::function<void(const std::string& tempPath)>& write);

// Writes `bytes` as the whole content of `temp`, the temporary file of a save of `path`;
// PlatformError "Cannot write 'path': REASON" (the system's reason, such as "No space left on
// device") when they cannot all be written.
void WriteWholeFile(const std::string& temp, std::string_view bytes, const std::string& path);

// The whole content of a file; PlatformError when it cannot be read.
std::string ReadWholeFile(const std::string& path);

}  // namespace dvp::xl
