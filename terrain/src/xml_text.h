// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Text that an XML 1.0 document can hold.
#include <string>
#include <string_view>

namespace dvt::detail {

// `text` with every byte sequence that is not UTF-8 and every character XML 1.0 forbids (control
// characters other than tab, line feed and carriage return; U+FFFE, U+FFFF) replaced by U+FFFD.
// `changed` tells whether anything was replaced.
std::string XmlSafeText(std::string_view text, bool& changed);

}  // namespace dvt::detail
