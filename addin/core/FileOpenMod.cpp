// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/FileOpenMod.h"

#include <exception>

#include "dvp/ui.h"

namespace dv {

std::string ShowFileOpen(const std::string& filter, std::uint32_t flags, const std::string& initialDir,
                         const std::string& title) {
  dvp::ui::OpenFileName ofn;
  ofn.lStructSize = kOpenFileNameSize;
  ofn.hwndOwner = 0;
  ofn.lpstrFilter = filter;
  // The buffer holds kFileBufferSize + 1 NULs while nMaxFile tells the dialog kFileBufferSize,
  // which already counts the terminating NUL.
  ofn.lpstrFile = std::string(kFileBufferSize + 1, '\0');
  ofn.nMaxFile = kFileBufferSize;
  ofn.lpstrInitialDir = initialDir;
  ofn.lpstrTitle = title;
  ofn.Flags = flags;
  try {
    if (!dvp::ui::GetOpenFileNameA(ofn)) return "";
  } catch (const std::exception&) {
    return "";   // a failing dialog counts as cancel
  }
  // The chosen path ends at the first NUL, so the unused tail of the 257-byte buffer is dropped.
  return ofn.lpstrFile.substr(0, ofn.lpstrFile.find('\0'));
}

}  // namespace dv
