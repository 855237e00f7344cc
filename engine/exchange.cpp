// SPDX-License-Identifier: GPL-3.0-or-later
#include "exchange.hpp"

#include <charconv>
#include <cmath>
#include <cstring>

namespace dv {

namespace {

bool is_blank(char ch) { return ch == ' ' || ch == '\t' || ch == '\r'; }

// Sequential reader of free-format records.
class Reader {
 public:
  explicit Reader(std::string_view text) : p_(text.data()), end_(text.data() + text.size()) {}

  // Next value of the current record, crossing line ends; false at end of file or where a comma
  // stands with no value before it.
  bool next(std::string_view& value) {
    // A record's first value may not follow a comma, so ",1" fails, while after a value one comma
    // may separate the next; the comma state carries across line ends, so "1,\n,2" also fails.
    bool comma = first_;
    first_ = false;
    for (; p_ < end_; ++p_) {
      if (*p_ == ',') {
        if (comma) return false;
        comma = true;
      } else if (!is_blank(*p_) && *p_ != '\n') {
        break;
      }
    }
    // Only separators were left: value is untouched and the caller sees end of file.
    if (p_ == end_) return false;
    const char* b = p_;
    while (p_ < end_ && *p_ != ',' && *p_ != '\n' && !is_blank(*p_)) ++p_;
    value = {b, static_cast<std::size_t>(p_ - b)};
    return true;
  }

  // The next record begins on a new line.
  void end_record() {
    while (p_ < end_ && *p_ != '\n') ++p_;
    // Steps past the newline so the next value is read from the following line; anything left on
    // the current line, such as surplus values, is dropped.
    if (p_ < end_) ++p_;
    first_ = true;
  }

 private:
  const char* p_;
  const char* end_;
  bool first_ = true;
};

bool parse_int(std::string_view s, idx& v) {
  if (!s.empty() && s[0] == '+') s.remove_prefix(1);
  // One '+' is removed because std::from_chars does not accept it for integers; a second one, as
  // in "++5", fails here.
  if (s.empty() || s[0] == '+') return false;
  const auto [ptr, ec] = std::from_chars(s.data(), s.data() + s.size(), v);
  // The whole token must be a number within the range of idx, so "12x" and overflowing values
  // fail.
  return ec == std::errc() && ptr == s.data() + s.size();
}

// A decimal number: [sign] digits [. digits] [exponent], at least one digit in the mantissa,
// the exponent introduced by E, e, D or d.
bool parse_real(std::string_view s, double& v) {
  // Every character copied into buf comes from one character of s, so n never exceeds s.size() and
  // the length check keeps buf in bounds.
  constexpr std::size_t kMaxLength = 128;
  if (s.size() > kMaxLength) return false;
  char buf[kMaxLength];
  std::size_t n = 0, i = 0;
  auto digits = [&] {
    const std::size_t start = i;
    while (i < s.size() && s[i] >= '0' && s[i] <= '9') buf[n++] = s[i++];
    return i - start;
  };
  // '-' is copied but '+' is dropped, since std::from_chars rejects a leading '+'.
  if (i < s.size() && (s[i] == '+' || s[i] == '-')) {
    if (s[i] == '-') buf[n++] = '-';
    ++i;
  }
  // Digits on either side of the point count, so "5." and ".5" pass but "." and "-" fail.
  std::size_t mantissa = digits();
  if (i < s.size() && s[i] == '.') {
    buf[n++] = s[i++];
    mantissa += digits();
  }
  if (mantissa == 0) return false;
  // The exponent letter is rewritten as 'e' for std::from_chars: "1.5D3" becomes "1.5e3", that is
  // 1500.
  if (i < s.size() && (s[i] == 'e' || s[i] == 'E' || s[i] == 'd' || s[i] == 'D')) {
    buf[n++] = 'e';
    ++i;
    if (i < s.size() && (s[i] == '+' || s[i] == '-')) buf[n++] = s[i++];
    if (digits() == 0) return false;
  }
  if (i != s.size()) return false;
  const auto [ptr, ec] = std::from_chars(buf, buf + n, v);
  // Values beyond the double range, such as "1e400", fail.
  return ec == std::errc() && ptr == buf + n && std::isfinite(v);
}

}  // namespace

bool read_input(std::string_view text, idx max_points, double* vcl, idx& numpts, idx& faceopt) {
  Reader in(text);
  std::string_view v1, v2;
  if (!in.next(v1) || !parse_int(v1, numpts) || !in.next(v2) || !parse_int(v2, faceopt)) return false;
  // Checked before any coordinate is stored, so vcl needs room up to index 3 * max_points + 2.
  if (numpts > max_points) return false;
  for (idx k = 1; k <= numpts; ++k) {
    // On the first pass this also skips whatever follows faceopt on the header line.
    in.end_record();
    for (int c = 0; c < 3; ++c) {
      std::string_view v;
      if (!in.next(v) || !parse_real(v, vcl[3 * k + c])) return false;
    }
  }
  return true;
}

std::size_t face_line(char* out, idx a, idx b, idx c) {
  out[0] = ' ';
  const idx v[3] = {a, b, c};
  for (int k = 0; k < 3; ++k) {
    // Field k spans out[1 + 6k .. 6 + 6k]: the three fields end at out[18], CR LF take 19 and 20,
    // 21 bytes in all; 42 is written as four blanks and "42".
    char* field = out + 1 + 6 * k;
    std::memset(field, ' ', 6);
    char digits[12];
    const auto [end, ec] = std::to_chars(digits, digits + sizeof digits, v[k]);
    const std::size_t len = static_cast<std::size_t>(end - digits);
    if (ec != std::errc() || len > 6)
      std::memset(field, '*', 6);  // does not fit the field
    else
      std::memcpy(field + 6 - len, digits, len);
  }
  out[19] = '\r';
  out[20] = '\n';
  return kFaceLineSize;
}

std::size_t error_line(char* out, idx code) {
  constexpr std::string_view kHead = " error=  ";
  std::memcpy(out, kHead.data(), kHead.size());
  // The digits are bounded so that the last two of the kErrorLineMax bytes stay free for CR LF.
  char* p = std::to_chars(out + kHead.size(), out + kErrorLineMax - 2, code).ptr;
  *p++ = '\r';
  *p++ = '\n';
  return static_cast<std::size_t>(p - out);
}

}  // namespace dv
