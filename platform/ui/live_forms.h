// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The forms that exist right now: a view may outlive forms it showed, and the other way round.

namespace dvp::ui {
class Form;
}

namespace dvp::ui::detail {
bool IsLiveForm(const Form* form);
}  // namespace dvp::ui::detail
