// SPDX-License-Identifier: GPL-3.0-or-later
#include "dialogs/KeyFilters.h"

#include "dvp/forms.h"

namespace dv {

void FilterDecimalKey(const std::string& text, int& keyAscii) {
  // The whole text is searched, not the unselected part, so typing '.' over a selected '.' is also
  // refused.
  if (keyAscii == '.') {
    if (text.find('.') != std::string::npos) keyAscii = 0;
    return;
  }
  if ((keyAscii >= '0' && keyAscii <= '9') || keyAscii == dvp::ui::kKeyBackspace ||
      keyAscii == dvp::ui::kKeyTab || keyAscii == dvp::ui::kKeyEnter)
    return;
  keyAscii = 0;
}

}  // namespace dv
