// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The one exception type of the platform layer: a run-time error of a platform service
// (spreadsheet, CAD, files, processes, dialogs) with the description a user can act on.
#include <stdexcept>
#include <string>
#include <system_error>

namespace dvp {

// Error numbers that callers may test for; the description is what the user sees.
namespace errnum {
inline constexpr int kFileNotFound = 53;
inline constexpr int kPathNotFound = 76;
inline constexpr int kPermissionDenied = 70;
inline constexpr int kCannotCreateObject = 429;
inline constexpr int kNoSuchMember = 438;
inline constexpr int kOverflow = 6;
inline constexpr int kTypeMismatch = 13;
inline constexpr int kInvalidCall = 5;
inline constexpr int kObjectRequired = 424;
inline constexpr int kAutomation = 440;
}  // namespace errnum

class PlatformError : public std::runtime_error {
 public:
  explicit PlatformError(std::string description, int number = errnum::kAutomation)
      : std::runtime_error(description), description_(std::move(description)), number_(number) {}
  const std::string& description() const noexcept { return description_; }
  int number() const noexcept { return number_; }

 private:
  std::string description_;
  int number_;
};

// What a system error number means, as a user reads it: the system's own words where they say
// enough ("No space left on device", "Permission denied"), a sentence where they do not ("the
// name is too long (...)" for ENAMETOOLONG, "its symbolic links go round in a loop (...)" for
// ELOOP).
std::string SystemReason(int err);

// A failed file-system call on `path` as a sentence that names the path and says what is wrong:
// "Cannot use '/data/site.dxf': the name is too long (...)". For errors the standard library
// reports (std::filesystem::filesystem_error's path and code).
PlatformError PathError(const std::string& path, const std::error_code& code);

// The description a user reads for any exception: a PlatformError's own, a sentence for a
// std::filesystem error (see PathError), else what() says.
std::string DescriptionOf(const std::exception& e);

}  // namespace dvp
