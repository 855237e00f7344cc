// The exchange files with the triangulation program: the input it reads and the result it writes.
#include "export/ExchangeFiles.h"

#include <charconv>

#include "core/Conversions.h"
#include "export/Statement.h"

namespace dv {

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

int FaceOption(const std::string& delaunay) { return !delaunay.empty() && delaunay[0] == '1' ? 1 : 0; }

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
    if (auto at = first.find("error="); at != std::string::npos) {
      TryStatement([&] { r.errorCode = CInt(Val(first.substr(at + 6))); });
    }
  }
  return r;
}

std::vector<Triangle> ReadTriangles(const std::string& content, std::int32_t lines) {
  std::vector<Triangle> tri(static_cast<std::size_t>(lines > 0 ? lines : 0) + 1);
  std::size_t pos = 0;
  auto nextToken = [&](std::string& token) {
    const char* seps = " \t,\r\n";
    std::size_t b = content.find_first_not_of(seps, pos);
    if (b == std::string::npos) { pos = content.size(); return false; }
    std::size_t e = content.find_first_of(seps, b);
    if (e == std::string::npos) e = content.size();
    token = content.substr(b, e - b);
    pos = e;
    return true;
  };
  std::string token;
  for (std::size_t t = 1; t < tri.size(); ++t) {
    std::int16_t* fields[3] = {&tri[t].v1, &tri[t].v2, &tri[t].v3};
    for (auto* field : fields) {
      if (!nextToken(token)) return tri;
      TryStatement([&] { *field = CInt(Val(token)); });
    }
  }
  return tri;
}

std::string TriangulationFailureText(std::int16_t code) {
  std::string second;
  switch (code) {
    case 302: second = "(duplicate points detected)"; break;
    case 303: second = "(all points are on a line)"; break;
    case 304: second = "(all points are on a plane)"; break;
    default: second = "(error code: " + std::to_string(code) + " - see Help)";
  }
  return "Cannot calculate triangulation\r\n" + second;
}

}  // namespace dv
