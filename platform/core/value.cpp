// Conversions of values: text and number as the spreadsheet's automation does them.
#include "dvp/value.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "dvp/error.h"

namespace dvp {

std::string FormatNumber(double v) {
  if (v == 0) return "0";
  if (!std::isfinite(v)) return std::isnan(v) ? "NaN" : (v > 0 ? "Infinity" : "-Infinity");
  char buf[64];
  std::snprintf(buf, sizeof buf, "%.15g", v);   // at most 15 significant digits, no trailing zeros
  std::string s = buf;
  // Exponent form as the spreadsheet writes it: 1E+20, 1.5E-07.
  if (auto e = s.find('e'); e != std::string::npos) {
    std::string mant = s.substr(0, e);
    std::string ex = s.substr(e + 1);
    char sign = ex[0];
    std::string digits = ex.substr(1);
    while (digits.size() > 2 && digits[0] == '0') digits.erase(0, 1);
    s = mant + "E" + sign + digits;
  }
  return s;
}

std::string ToText(const Value& v) {
  switch (v.kind()) {
    case Value::Kind::Empty: return "";
    case Value::Kind::Number: return FormatNumber(v.number());
    case Value::Kind::Text: return v.text();
    case Value::Kind::Boolean: return v.boolean() ? "True" : "False";
  }
  return "";
}

double ToDouble(const Value& v) {
  switch (v.kind()) {
    case Value::Kind::Empty: return 0;
    case Value::Kind::Number: return v.number();
    case Value::Kind::Boolean: return v.boolean() ? -1 : 0;
    case Value::Kind::Text: {
      const std::string& t = v.text();
      std::size_t b = t.find_first_not_of(" \t");
      std::size_t e = t.find_last_not_of(" \t");
      if (b == std::string::npos) break;
      std::string core = t.substr(b, e - b + 1);
      char* end = nullptr;
      double d = std::strtod(core.c_str(), &end);
      if (end && *end == '\0' && std::isfinite(d)) return d;
      break;
    }
  }
  throw PlatformError("Type mismatch", errnum::kTypeMismatch);
}

}  // namespace dvp
