// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The open-file dialog: the path the user chose, or an empty text on cancel.
#include <cstdint>
#include <string>

namespace dv {

inline constexpr std::uint32_t kOpenFileNameSize = 76;
inline constexpr std::uint32_t kFileBufferSize = 256;   // counts the terminating NUL

// filter: pairs of description and pattern, NUL-separated, ended by an extra NUL.
std::string ShowFileOpen(const std::string& filter, std::uint32_t flags, const std::string& initialDir,
                         const std::string& title);

}  // namespace dv
