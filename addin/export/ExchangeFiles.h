// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The exchange files with the triangulation program: "datadvn" (the points), "resdvn" (faces or
// an error line).
#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "export/ACADMod.h"

namespace dv {

using Coordinates = std::vector<std::array<double, 3>>;   // record i at index i-1

// A coordinate as the exchange file holds it: "." as separator, at most 15 significant digits,
// exponent form ("1.5E-07") only where the magnitude needs it.
std::string FormatExchangeNumber(double v);
// 1 for all faces (first character of the face choice "1"), else 0.
int FaceOption(const std::string& delaunay);
// The first line and one "x,y,z" line per point, each ended by CR LF.
std::string ExchangeHeader(std::size_t count, int faceOption);
std::string ExchangePointLine(const std::array<double, 3>& p);

// First pass over the result: its number of lines, and the code after "error=" on the first line.
struct ResultSummary {
  std::int32_t lines = 0;
  std::int16_t errorCode = 0;
};
ResultSummary SummarizeResult(const std::string& content);
// Second pass: the three vertex numbers of every face line; entry 0 is the placeholder. Only a
// result that is whole and belongs to the points sent is read: every line holds three numbers
// and ends with its line end, and every number is a point sent (1 to `pointCount`). Otherwise
// `problem` says what is wrong ("line 3512 is cut short", "line 17 names point 12345, but 3000
// points were sent") and no triangle is returned.
std::vector<Triangle> ReadTriangles(const std::string& content, std::int32_t pointCount, std::string& problem);

// The code the program writes instead of faces when it could not write its result whole: this
// base plus the system's error number (428: no space left on the device).
inline constexpr int kResultNotWrittenBase = 400;
// Whether `code` is such a code (the system's error numbers are below 200).
constexpr bool ResultNotWritten(int code) {
  return code > kResultNotWrittenBase && code < kResultNotWrittenBase + 200;
}
// The message for a result without faces: "Cannot calculate triangulation" and its second line.
std::string TriangulationFailureText(std::int16_t code);
// The same first line, and what went wrong in the run itself as the second: "(" + why + ")".
std::string TriangulationFailureText(const std::string& why);

}  // namespace dv
