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
// Second pass: three vertex numbers per triangle; entry 0 is the placeholder.
std::vector<Triangle> ReadTriangles(const std::string& content, std::int32_t lines);
// The message for a result without faces: "Cannot calculate triangulation" and its second line.
std::string TriangulationFailureText(std::int16_t code);

}  // namespace dv
