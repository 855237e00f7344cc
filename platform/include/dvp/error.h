#pragma once
// The one exception type of the platform layer: a run-time error of a platform service
// (spreadsheet, CAD, files, processes, dialogs) with the description a user can act on.
#include <stdexcept>
#include <string>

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

}  // namespace dvp
