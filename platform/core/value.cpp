// SPDX-License-Identifier: GPL-3.0-or-later
// Conversions of values: text and number as the spreadsheet's automation does them.
#include "dvp/value.h"

#include <cmath>
#include <charconv>
#include <system_error>
#include <string>

#include "dvp/error.h"

namespace dvp {

// Zero is handled first, so -0.0 also gives "0" and not the "-0" that to_chars would write.
std::string FormatNumber(double v) {
  if (v == 0) return "0";
  if (!std::isfinite(v)) return std::isnan(v) ? "NaN" : (v > 0 ? "Infinity" : "-Infinity");
  // At most 15 significant digits, no trailing zeros; "." whatever the process locale.
  char buf[64];
  // General format with precision 15 picks fixed or exponent form as %g does and drops trailing
  // zeros, so 0.1 + 0.2 gives "0.3" and 1e20 gives "1e+20".
  auto res = std::to_chars(buf, buf + sizeof buf, v, std::chars_format::general, 15);
  std::string s(buf, res.ptr);
  // Exponent form as the spreadsheet writes it: 1E+20, 1.5E-07.
  if (auto e = s.find('e'); e != std::string::npos) {
    // Trace for "1.5e-07": mant "1.5", sign '-', digits "07", which stays because only zeros
    // beyond two digits are dropped, giving "1.5E-07"; "1e+20" becomes "1E+20".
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

// Empty text, text with anything after the number, "inf", "nan" and out-of-range values all give
// nullopt; only one leading '+' is taken, so "++1" fails.
std::optional<double> ParseDecimal(std::string_view text) {
  if (!text.empty() && text.front() == '+') text.remove_prefix(1);   // from_chars takes no "+"
  double d = 0;
  auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), d, std::chars_format::general);
  if (ec != std::errc() || end != text.data() + text.size() || !std::isfinite(d)) return std::nullopt;
  return d;
}

double ToDouble(const Value& v) {
  switch (v.kind()) {
    case Value::Kind::Empty: return 0;
    case Value::Kind::Number: return v.number();
    // True converts to -1, the automation's value for True.
    case Value::Kind::Boolean: return v.boolean() ? -1 : 0;
    case Value::Kind::Text: {
      const std::string& t = v.text();
      // Only spaces and tabs are trimmed: " 12\t" parses as 12, while blank or empty text falls
      // through to Type mismatch.
      std::size_t b = t.find_first_not_of(" \t");
      std::size_t e = t.find_last_not_of(" \t");
      if (b == std::string::npos) break;
      if (std::optional<double> d = ParseDecimal(std::string_view(t).substr(b, e - b + 1))) return *d;
      break;
    }
  }
  throw PlatformError("Type mismatch", errnum::kTypeMismatch);
}

}  // namespace dvp
