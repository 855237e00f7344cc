// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Fault injection for tests: make any member of a platform service fail with a chosen
// description. Every member of the spreadsheet, CAD and file services checks its name
// ("Range.Value", "ModelSpace.AddPoint", "Files.Delete", ...) here first.
#include <string>

namespace dvp::faults {

// The call `member` fails with `description` on its `nth` call from now (1 = the next one),
// and on every later call when `sticky` is true.
void Arm(const std::string& member, const std::string& description, int nth = 1, bool sticky = false);
void ClearAll();
// Throws PlatformError when a fault is armed for `member` and due.
void Check(const char* member);

}  // namespace dvp::faults
