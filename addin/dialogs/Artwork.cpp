// SPDX-License-Identifier: GPL-3.0-or-later
// Pictures drawn from rules: point figures as the CAD program draws its point display modes,
// and framed glyphs for the buttons.
#include "dialogs/Artwork.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdlib>
#include <cstdio>
#include <map>
#include <sstream>

namespace dv::art {

namespace {

// The plus arms reach 7 pixels from the centre and the surrounds 6, so every figure fits inside
// the 21 pixels with room to spare.
constexpr int kFigureSize = 21;    // pixels; the centre is (10, 10)
// The frame takes the outermost pixels 0 and 23, and Button centres the 10-pixel glyph at offset
// (24 - 10) / 2 = 7.
constexpr int kButtonSize = 24;
constexpr const char* kBlack = "#000000";
constexpr const char* kWhite = "#FFFFFF";
// Paper colour of highlighted figures and hovered buttons, both drawn with white ink.
constexpr const char* kSelected = "#000080";

// Every pixel starts as background '.', and rows are indexed rows[y][x].
Image Blank(int size, const char* ink, const char* paper) {
  Image im;
  im.width = im.height = size;
  im.rows.assign(size, std::string(size, '.'));
  im.ink = ink;
  im.paper = paper;
  return im;
}

// Coordinates outside the image are ignored, so shapes near an edge can be drawn without checks
// and are simply clipped.
void Set(Image& im, int x, int y) {
  if (x >= 0 && y >= 0 && x < im.width && y < im.height) im.rows[y][x] = '#';
}

// Steps along the larger of the two axis distances, n + 1 points in all, and rounds the other
// coordinate. For (4,4) to (16,10), n = 12, so y advances half a pixel per step. When n is 0 a
// single pixel is set, with no division by zero.
void Line(Image& im, int x0, int y0, int x1, int y1) {
  int n = std::max(std::abs(x1 - x0), std::abs(y1 - y0));
  for (int i = 0; i <= n; ++i) {
    double t = n == 0 ? 0 : static_cast<double>(i) / n;
    Set(im, static_cast<int>(std::lround(x0 + t * (x1 - x0))), static_cast<int>(std::lround(y0 + t * (y1 - y0))));
  }
}

// Samples 120 angles 3 degrees apart and rounds each one. At radius 6 the ring is about 38 pixels
// long, so many samples land on the same pixel and the ring has no gaps.
void Circle(Image& im, int cx, int cy, int r) {
  for (int a = 0; a < 360; a += 3) {
    double rad = a * 3.14159265358979 / 180;
    Set(im, static_cast<int>(std::lround(cx + r * std::cos(rad))), static_cast<int>(std::lround(cy + r * std::sin(rad))));
  }
}

// Four lines from corner to corner; each corner pixel is set twice, which is harmless.
void Square(Image& im, int x0, int y0, int x1, int y1) {
  Line(im, x0, y0, x1, y0);
  Line(im, x1, y0, x1, y1);
  Line(im, x1, y1, x0, y1);
  Line(im, x0, y1, x0, y0);
}

// Figure: 0 dot, 1 nothing, 2 plus, 3 cross, 4 short vertical stroke upwards;
// surround: 0 none, 1 circle, 2 square, 3 circle and square.
Image Figure(int index, bool highlighted) {
  // A highlighted figure swaps the colours: white ink on the selected colour instead of black on
  // white.
  Image im = Blank(kFigureSize, highlighted ? kWhite : kBlack, highlighted ? kSelected : kWhite);
  const int c = kFigureSize / 2;
  // The remainder by 5 picks the figure and the quotient picks the surround. For example, 17 gives
  // figure 2 (plus) and surround 3 (circle and square). An index of 20 or more gives a surround
  // above 3 and so draws none.
  switch (index % 5) {
    // The dot is a 2x2 block at (10,10)-(11,11), so it sits one pixel right of and below the exact
    // centre.
    case 0: Set(im, c, c); Set(im, c + 1, c); Set(im, c, c + 1); Set(im, c + 1, c + 1); break;
    case 1: break;
    case 2: Line(im, c - 7, c, c + 7, c); Line(im, c, c - 7, c, c + 7); break;
    case 3: Line(im, c - 6, c - 6, c + 6, c + 6); Line(im, c - 6, c + 6, c + 6, c - 6); break;
    // y grows downwards, so the stroke runs from (10,10) up to (10,5).
    case 4: Line(im, c, c, c, c - 5); break;
  }
  int surround = index / 5;
  // The circle of radius 6 and the square from c - 6 to c + 6 share the same extent, so with
  // surround 3 the square encloses the circle.
  if (surround == 1 || surround == 3) Circle(im, c, c, 6);
  if (surround == 2 || surround == 3) Square(im, c - 6, c - 6, c + 6, c + 6);
  return im;
}

// 10x10 glyphs drawn inside the button frame.
const std::map<std::string, std::vector<std::string>>& Glyphs() {
  // Built once, on the first call. The map keeps its keys sorted, and Find walks it in that order.
  static const std::map<std::string, std::vector<std::string>> g = {
      {"ok", {"..........", ".........#", "........#.", ".......#..", "#.....#...", ".#...#....", "..#.#.....", "...#......", "..........", ".........."}},
      {"cancel", {"#........#", ".#......#.", "..#....#..", "...#..#...", "....##....", "....##....", "...#..#...", "..#....#..", ".#......#.", "#........#"}},
      {"set", {"##########", "#..#..#..#", "##########", "#..#..#..#", "##########", "#..#..#..#", "##########", "#..#..#..#", "##########", ".........."}},
      {"file", {"######....", "#....##...", "#....#.#..", "#....####.", "#.......#.", "#.####..#.", "#.......#.", "#.####..#.", "#.......#.", "#########."}},
      {"color", {"##########", "##########", "##......##", "##......##", "##......##", "##......##", "##......##", "##......##", "##########", "##########"}},
      {"style", {"....#.....", "....#.....", "....#.....", "....#.....", "#########.", "....#.....", "....#.....", "....#.....", "....#.....", ".........."}},
      {"text", {"##########", "##########", "....##....", "....##....", "....##....", "....##....", "....##....", "....##....", "....##....", "....##...."}},
      {"globe", {"...####...", ".##.#..##.", "#...#...#.", "#########.", "#...#...#.", "#...#...#.", "#########.", "#...#...#.", ".##.#..##.", "...####..."}},
      {"export", {"....#.....", ".....#....", "......#...", "#########.", "######.##.", "#########.", "......#...", ".....#....", "....#.....", ".........."}},
      {"surface", {"#########.", "##.#.#.##.", "#.#...#.#.", "#..#.#..#.", "#...#...#.", "#..#.#..#.", "#.#...#.#.", "##.#.#.##.", "#...#...#.", "#########."}},
      {"save", {"#########.", "#.#####.#.", "#.#####.#.", "#.......#.", "#.......#.", "#.#####.#.", "#.#...#.#.", "#.#...#.#.", "#.#...#.#.", "#########."}},
      {"help", {"..####....", ".#....#...", "......#...", ".....#....", "....#.....", "....#.....", "..........", "....#.....", "....#.....", ".........."}},
  };
  return g;
}

// Expects a glyph of at least 10 rows of at least 10 characters, since it indexes glyph[y][x]
// without checks.
Image Button(const std::vector<std::string>& glyph, bool over) {
  Image im = Blank(kButtonSize, over ? kWhite : kBlack, over ? kSelected : "#C0C0C0");
  Square(im, 0, 0, kButtonSize - 1, kButtonSize - 1);
  // With off = 7 the glyph covers pixels 7..16, which leaves 6 background pixels between it and
  // the frame on each side.
  const int off = (kButtonSize - 10) / 2;
  for (int y = 0; y < 10; ++y)
    for (int x = 0; x < 10; ++x)
      if (glyph[y][x] == '#') Set(im, off + x, off + y);
  return im;
}

}  // namespace

// %02d pads to two digits: 7 gives "figure07", or "figure07_sel" when highlighted; 12 gives
// "figure12".
std::string FigureName(int index, bool highlighted) {
  char buf[32];
  std::snprintf(buf, sizeof buf, "figure%02d%s", index, highlighted ? "_sel" : "");
  return buf;
}

std::string ButtonPictureName(const std::string& glyph, bool over) {
  return "btn_" + glyph + (over ? "_over" : "_out");
}

// sscanf reads up to two digits, then at most 7 suffix characters, which fit the 8-byte buffer.
// Rebuilding the name with FigureName and comparing it rejects near misses. For example, "figure7"
// reads index 7, but "figure07" differs, so it falls through and ends as nullopt.
std::optional<Image> Find(const std::string& name) {
  int index = 0;
  char sel[8] = {};
  if (std::sscanf(name.c_str(), "figure%2d%7s", &index, sel) >= 1 && index >= 0 && index < 20 &&
      name == FigureName(index, std::string(sel) == "_sel"))
    return Figure(index, std::string(sel) == "_sel");
  // The hover templates are the bare button frame, drawn with an all-background glyph.
  if (name == "hover_out" || name == "hover_over") return Button(std::vector<std::string>(10, std::string(10, '.')), name == "hover_over");
  // Picture 17: the plus inside both circle and square.
  if (name == "logo") return Figure(17, false);
  for (const auto& [glyph, rows] : Glyphs()) {
    if (name == ButtonPictureName(glyph, false)) return Button(rows, false);
    if (name == ButtonPictureName(glyph, true)) return Button(rows, true);
  }
  return std::nullopt;
}

// The C identifier comes from the name, with each non-alphanumeric character turned into '_'; for
// example, "a-b" becomes "a_b". The cast to unsigned char keeps isalnum defined for bytes above
// 127.
std::string ToXpm(const std::string& name, const Image& image) {
  std::string id;
  for (char ch : name) id += std::isalnum(static_cast<unsigned char>(ch)) ? ch : '_';
  std::ostringstream out;
  out << "/* XPM */\nstatic char *" << id << "[] = {\n";
  // Header values: width, height, 2 colours, 1 character per pixel. A figure gives "21 21 2 1".
  out << '"' << image.width << ' ' << image.height << " 2 1\",\n";
  out << "\". c " << image.paper << "\",\n\"# c " << image.ink << "\",\n";
  for (std::size_t i = 0; i < image.rows.size(); ++i)
    out << '"' << image.rows[i] << (i + 1 < image.rows.size() ? "\",\n" : "\"\n");
  out << "};\n";
  return out.str();
}

}  // namespace dv::art
