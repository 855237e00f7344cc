// SPDX-License-Identifier: GPL-3.0-or-later
// Label texts: decimal rounding with halves to even and the user's decimal separator.
#include "export/Labels.h"

#include <charconv>
#include <clocale>
#include <cmath>
#include <cstdlib>
#include <langinfo.h>
#include <locale.h>
#include <string>

#include "dvp/value.h"

namespace dv {

// newlocale with "" takes the numeric locale from the environment; a null handle means it could
// not be loaded, and "." stands in.
std::string UserDecimalSeparator() {
  locale_t loc = newlocale(LC_NUMERIC_MASK, "", static_cast<locale_t>(0));
  if (loc == static_cast<locale_t>(0)) return ".";
  std::string sep;
  // The radix text is copied into `sep` before freelocale, because the pointer nl_langinfo_l
  // returns may refer to storage of the locale being freed.
  if (const char* radix = nl_langinfo_l(RADIXCHAR, loc)) sep = radix;
  freelocale(loc);
  return sep.empty() ? "." : sep;
}

std::string FormatLabelNumber(double v, int decimals, const std::string& separator) {
  // Infinities and NaN go out as dvp::FormatNumber writes them, without the separator swap used
  // below.
  if (!std::isfinite(v)) return dvp::FormatNumber(v);
  if (decimals < 0) decimals = 0;
  // Both 0 and -0 give "0" here, before to_chars could write a sign.
  if (v == 0) return "0";
  // Beyond 15 integer digits the number is written in exponent form, as the spreadsheet does.
  if (std::fabs(v) >= 1e15) {
    std::string s = dvp::FormatNumber(v);
    if (auto p = s.find('.'); p != std::string::npos) s.replace(p, 1, separator);
    return s;
  }
  // The 15 significant digits the user sees: d.dddddddddddddde±x.
  char buf[64];
  // Precision 14 in scientific form gives one digit before the point and 14 after, so 15
  // significant digits; 1234.5 becomes "1.23450000000000e+03".
  auto res = std::to_chars(buf, buf + sizeof buf, std::fabs(v), std::chars_format::scientific, 14);
  std::string sci(buf, res.ptr);
  std::size_t epos = sci.find('e');
  int exponent = std::atoi(sci.c_str() + epos + 1);
  // For "1.23450000000000e+03" this gives exponent 3 and digits "123450000000000".
  std::string digits = sci.substr(0, 1) + sci.substr(2, epos - 2);   // 15 digits
  // A leading zero absorbs a carry out of the first digit; digit k has place value 10^(exponent-k).
  digits.insert(digits.begin(), '0');
  // With the leading zero, digits[0] sits one place higher: 1234.5 becomes "0123450000000000" with
  // exponent 4.
  exponent += 1;
  // 1234.5 with 0 decimals gives keep 5: "01234" is kept and digits[5] ('5') decides the rounding.
  long keep = static_cast<long>(exponent) + decimals + 1;   // digits at places >= 10^-decimals
  // Here the value lies below a tenth of the last kept place, so it rounds to zero. For example,
  // 0.0004 with 2 decimals gives exponent -3 and keep 0.
  if (keep <= 0) return "0";
  // When keep reaches the digit count, no digit lies beyond the kept place and nothing is rounded.
  if (keep < static_cast<long>(digits.size())) {
    std::size_t k = static_cast<std::size_t>(keep);
    char first = digits[k];
    bool restNonZero = digits.find_first_not_of('0', k + 1) != std::string::npos;
    // Rounding goes up on a dropped digit above 5, or on 5 followed by any nonzero digit. An exact
    // 5 goes up only after an odd kept digit: 1234.5 gives 1234, 1235.5 gives 1236. keep is at
    // least 1, so digits[k - 1] exists.
    bool up = first > '5' || (first == '5' && (restNonZero || (digits[k - 1] - '0') % 2 == 1));
    digits.resize(k);
    if (up) {
      std::size_t i = k;
      // The carry moves left through nines. digits[0] is the inserted '0', so the carry stops
      // there at the latest.
      while (i > 0) {
        --i;
        if (digits[i] == '9') { digits[i] = '0'; continue; }
        ++digits[i];
        break;
      }
    }
  }
  // Place the decimal point: digits[0] has place value 10^exponent.
  std::string intPart, fracPart;
  // Digits at places 10^0 and above form the integer part, the rest the fraction.
  for (long i = 0; i < static_cast<long>(digits.size()); ++i) {
    long place = exponent - i;
    if (place >= 0) intPart.push_back(digits[static_cast<std::size_t>(i)]);
    else fracPart.push_back(digits[static_cast<std::size_t>(i)]);
  }
  for (long place = exponent - static_cast<long>(digits.size()); place >= 0; --place) intPart.push_back('0');
  // A first digit at 10^-2 or below needs zeros before it. For 0.006 with 2 decimals, the round-up
  // leaves "1" at place 10^-2, and one zero gives "01", so "0.01".
  if (exponent < -1) fracPart.insert(0, static_cast<std::size_t>(-1 - exponent), '0');
  std::size_t nz = intPart.find_first_not_of('0');
  // Leading zeros go, including the one inserted for the carry; no integer digit at all gives "0".
  intPart = nz == std::string::npos ? "0" : intPart.substr(nz);
  while (!fracPart.empty() && fracPart.back() == '0') fracPart.pop_back();
  // A negative value that rounds away entirely, such as -0.004 with 2 decimals, gives "0" rather
  // than "-0".
  if (intPart == "0" && fracPart.empty()) return "0";
  std::string out = v < 0 ? "-" : "";
  out += intPart;
  if (!fracPart.empty()) out += separator + fracPart;
  return out;
}

namespace {
// k counts from 1; an option shorter than k leaves part k off.
bool PartOn(const std::string& option, std::size_t k) { return option.size() >= k && option[k - 1] == '1'; }
}  // namespace

std::string ComposeLabel(const std::string& txtOption, const std::string& id, double x, double y,
                         double z, int decimals, const std::string& separator) {
  std::string label;
  if (PartOn(txtOption, 1)) label = id;
  // The two blanks go only between parts, so a label with the ID off starts directly with its
  // first number.
  auto appendPart = [&](const std::string& part) {
    if (!label.empty()) label += "  ";
    label += part;
  };
  if (PartOn(txtOption, 2)) {
    // The three coordinates make one part and are also two blanks apart.
    appendPart(FormatLabelNumber(x, decimals, separator) + "  " + FormatLabelNumber(y, decimals, separator) +
               "  " + FormatLabelNumber(z, decimals, separator));
  } else if (PartOn(txtOption, 3)) {
    appendPart(FormatLabelNumber(z, decimals, separator));
  }
  return label;
}

}  // namespace dv
