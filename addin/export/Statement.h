// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Running a statement whose failure is skipped: the error is caught, its description returned,
// and the caller goes on with the next statement.
#include <exception>
#include <string>

#include "dvp/error.h"

namespace dv {

// "" when the statement ran, otherwise the error's description.
template <class F>
std::string TryStatement(F&& statement) {
  try {
    statement();
    return {};
  } catch (const dvp::PlatformError& e) {
    return e.description();
  } catch (const std::exception& e) {
    return e.what();
  }
}

}  // namespace dv
