// SPDX-License-Identifier: GPL-3.0-or-later
#include "dvt/breaklines.h"

#include <algorithm>

namespace dvt {

std::vector<Breakline> GroupBreaklines(std::span<const std::string> descriptions,
                                       std::span<const std::string> codes) {
  std::vector<Breakline> lines;
  bool open = false;  // the previous row extended lines.back()
  for (std::size_t row = 0; row < descriptions.size(); ++row) {
    const std::string& d = descriptions[row];
    // A row whose description is not an exact member of `codes` closes any open run, so the next
    // matching row starts a fresh breakline.
    if (std::find(codes.begin(), codes.end(), d) == codes.end()) {
      open = false;
      continue;
    }
    // Adjacent matching rows with different codes, such as "KERB" then "DITCH", still split into
    // two breaklines.
    if (!open || lines.back().code != d) lines.push_back({d, {}});
    lines.back().points.push_back(static_cast<int>(row));
    open = true;
  }
  return lines;
}

}  // namespace dvt
