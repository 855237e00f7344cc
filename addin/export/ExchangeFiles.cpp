// SPDX-License-Identifier: GPL-3.0-or-later
// The exchange files with the triangulation program: the input it reads and the result it writes.
#include "export/ExchangeFiles.h"

#include <charconv>
#include <cstring>
#include <system_error>

#include "core/Conversions.h"
#include "export/Statement.h"

namespace dv {

// Writes the number in at most 15 significant digits, in fixed or exponent form as shorter, with
// an uppercase "E" and the exponent's sign kept (1.5e-07 becomes "1.5E-07"). Zero is tested first,
// so a negative zero is also written "0".
std::string FormatExchangeNumber(double v) {
  if (v == 0) return "0";
  char buf[64];
  auto res = std::to_chars(buf, buf + sizeof buf, v, std::chars_format::general, 15);
  std::string s(buf, res.ptr);
  if (auto e = s.find('e'); e != std::string::npos) {
    std::string mant = s.substr(0, e);
    char sign = s[e + 1];
    std::string digits = s.substr(e + 2);
    while (digits.size() > 2 && digits[0] == '0') digits.erase(0, 1);
    s = mant + "E" + sign + digits;
  }
  return s;
}

// Only a first character '1' asks for faces; an empty or other setting gives 0.
int FaceOption(const std::string& delaunay) { return !delaunay.empty() && delaunay[0] == '1' ? 1 : 0; }

// The count of points, then the face option: 120 points with faces give "120,1" and CR LF.
std::string ExchangeHeader(std::size_t count, int faceOption) {
  return std::to_string(count) + "," + std::to_string(faceOption) + "\r\n";
}

std::string ExchangePointLine(const std::array<double, 3>& p) {
  return FormatExchangeNumber(p[0]) + "," + FormatExchangeNumber(p[1]) + "," + FormatExchangeNumber(p[2]) +
         "\r\n";
}

namespace {

// Lines of a text file as a sequential reader sees them: CR LF or LF ends a line, and a last
// line without an end still counts.
std::vector<std::string> SplitLines(const std::string& content) {
  std::vector<std::string> lines;
  std::size_t start = 0;
  // Empty content gives no lines, and a content ending in a line end adds no empty last line:
  // "a\r\nb" and "a\r\nb\n" both give "a" and "b".
  while (start < content.size()) {
    std::size_t nl = content.find('\n', start);
    std::size_t end = nl == std::string::npos ? content.size() : nl;
    std::string line = content.substr(start, end - start);
    if (!line.empty() && line.back() == '\r') line.pop_back();
    lines.push_back(std::move(line));
    if (nl == std::string::npos) break;
    start = nl + 1;
  }
  return lines;
}

}  // namespace

ResultSummary SummarizeResult(const std::string& content) {
  ResultSummary r;
  auto lines = SplitLines(content);
  r.lines = static_cast<std::int32_t>(lines.size());
  if (!lines.empty()) {
    const std::string& first = lines.front();
    // The code is the number read after "error=" on the first line only; when it cannot be
    // converted, errorCode keeps its default.
    if (auto at = first.find("error="); at != std::string::npos) {
      TryStatement([&] { r.errorCode = CInt(Val(first.substr(at + 6))); });
    }
  }
  return r;
}

namespace {

// A decimal number of at most 10 digits at `p` (blanks before it skipped); advances `p`.
bool ReadNumber(const char*& p, const char* end, long& value) {
  while (p < end && *p == ' ') ++p;
  const char* start = p;
  value = 0;
  for (; p < end && *p >= '0' && *p <= '9' && p - start < 10; ++p) value = value * 10 + (*p - '0');
  // At least one digit must be read, and the next character must not be a digit, so a number of
  // eleven or more digits fails instead of being cut.
  return p > start && (p == end || *p < '0' || *p > '9');
}

}  // namespace

std::vector<Triangle> ReadTriangles(const std::string& content, std::int32_t pointCount, std::string& problem) {
  problem.clear();
  // Entry 0 is the placeholder, so triangle k lands at index k; every refusal returns just that
  // entry and sets `problem`.
  std::vector<Triangle> tri(1);
  tri.reserve(content.size() / 19 + 1);   // a face line is 19 characters and its line end
  const char* p = content.data();
  const char* const end = p + content.size();
  // Empty content gives only the placeholder and no problem.
  for (std::size_t line = 1; p < end; ++line) {
    const char* lineEnd = static_cast<const char*>(std::memchr(p, '\n', static_cast<std::size_t>(end - p)));
    const std::string where = "line " + std::to_string(line);
    // Each line, the last included, must end in LF; a result without a final line end is taken as
    // cut short.
    if (!lineEnd) {
      problem = where + " is cut short";
      return std::vector<Triangle>(1);
    }
    const char* stop = lineEnd > p && lineEnd[-1] == '\r' ? lineEnd - 1 : lineEnd;
    long v[3] = {0, 0, 0};
    bool whole = true;
    for (long& number : v) whole = whole && ReadNumber(p, stop, number);
    while (whole && p < stop && *p == ' ') ++p;
    if (!whole || p != stop) {
      problem = where + " is no face line of three point numbers";
      return std::vector<Triangle>(1);
    }
    for (long number : v) {
      // A point number outside 1..pointCount is refused before it is stored.
      if (number < 1 || number > pointCount) {
        problem = where + " names point " + std::to_string(number) + ", but " + std::to_string(pointCount) +
                  (pointCount == 1 ? " point was" : " points were") + " sent";
        return std::vector<Triangle>(1);
      }
    }
    tri.push_back({static_cast<std::int16_t>(v[0]), static_cast<std::int16_t>(v[1]), static_cast<std::int16_t>(v[2])});
    p = lineEnd + 1;
  }
  return tri;
}

std::string TriangulationFailureText(std::int16_t code) {
  std::string second;
  switch (code) {
    case 302: second = "(duplicate points detected)"; break;
    case 303: second = "(all points are on a line)"; break;
    case 304: second = "(all points are on a plane)"; break;
    default:
      // Codes of a result that was not written carry a system error number above
      // kResultNotWrittenBase, and that number's system message is shown.
      if (ResultNotWritten(code))
        return TriangulationFailureText("the triangulation program could not write its result: " +
                                        std::generic_category().message(code - kResultNotWrittenBase));
      // Any other code is shown as it is: code 17 gives "(error code: 17 - see Help)".
      second = "(error code: " + std::to_string(code) + " - see Help)";
  }
  return "Cannot calculate triangulation\r\n" + second;
}

std::string TriangulationFailureText(const std::string& why) {
  // The reason is put on its own line in parentheses, after the same first line as the coded
  // failures.
  return "Cannot calculate triangulation\r\n(" + why + ")";
}

}  // namespace dv
