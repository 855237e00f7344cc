#pragma once
// Writing a file so that a failure never destroys the file that was there before.
#include <functional>
#include <string>

namespace dvp::xl {

// Calls write(tempPath) for a new file in the folder of `path`, makes it durable and then puts
// it in place of `path` (keeping the old file's permissions). When write throws, or the
// replacement fails, the temporary file is removed, `path` is untouched and the error propagates
// (a PlatformError).
void ReplaceFile(const std::string& path, const std::function<void(const std::string& tempPath)>& write);

// The whole content of a file; PlatformError when it cannot be read.
std::string ReadWholeFile(const std::string& path);

}  // namespace dvp::xl
