// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Readable values in test failure messages.
#include <ostream>

#include "dvp/value.h"

namespace dvp {
inline void PrintTo(const Value& v, std::ostream* os) {
  switch (v.kind()) {
    case Value::Kind::Empty: *os << "<empty>"; break;
    case Value::Kind::Number: *os << "number " << v.number(); break;
    case Value::Kind::Text: *os << "text \"" << v.text() << '"'; break;
    case Value::Kind::Boolean: *os << (v.boolean() ? "True" : "False"); break;
  }
}
}  // namespace dvp
