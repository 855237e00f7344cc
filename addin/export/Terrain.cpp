// SPDX-License-Identifier: GPL-3.0-or-later
// The export's terrain surface: the TIN, its faces, contours and labels, figures and LandXML.
#include "export/Terrain.h"

#include <algorithm>
#include <cmath>

#include "core/Conversions.h"
#include "core/MainMod.h"
#include "data/PointTable.h"
#include "dvp/error.h"
#include "dvp/files.h"
#include "dvp/safe_save.h"
#include "dvp/ui.h"
#include "dvt/contours.h"
#include "dvt/figures.h"
#include "dvt/labels.h"
#include "dvt/landxml.h"
#include "dvt/number_text.h"
#include "export/Layers.h"
#include "export/TerrainMesh.h"
#include "export/frmMessage.h"

namespace dv {

namespace {

// Holds the report of the last terrain step that finished drawing. RunTerrain clears it first, so
// a step that stops early leaves it empty.
SurfaceReport g_report;

// Lines of one kind shown at most; the rest are counted.
constexpr std::size_t kMaxNotesOfAKind = 50;
// Contour labels: characters about as wide as the text is high; a label every so many text
// heights along a major contour, or every fifth of the site's diagonal where that is more.
constexpr double kCharacterWidth = 0.9;
// With text height 1, labels are at least 40 units apart; a site diagonal of 500 raises that to
// 100.
constexpr double kLabelSpacingHeights = 40;
constexpr double kLabelsAcrossSite = 5;

std::string Num(double v) { return dvt::FormatDecimal(v, 3); }

// A point by its ID, or by its number in the data area when it has none.
std::string Name(const Ground& g, int point) {
  // `point` is 0-based. An index out of range (such as -1) or an empty ID falls through, so point
  // 4 without an ID is "point no. 5".
  if (point >= 0 && static_cast<std::size_t>(point) < g.ids.size() && !g.ids[static_cast<std::size_t>(point)].empty())
    return g.ids[static_cast<std::size_t>(point)];
  return "point no. " + std::to_string(point + 1);
}

// The count is taken before truncation: 73 lines keep 50 and add "... and 23 more " + `more`.
void Capped(std::vector<std::string>& notes, std::vector<std::string> lines, const std::string& more) {
  const std::size_t n = lines.size();
  if (n > kMaxNotesOfAKind) lines.resize(kMaxNotesOfAKind);
  for (auto& l : lines) notes.push_back(std::move(l));
  if (n > kMaxNotesOfAKind) notes.push_back("... and " + std::to_string(n - kMaxNotesOfAKind) + " more " + more);
}

std::string ContourProblemText(const dvt::SurfaceFigures& f, double interval) {
  return "Too many contour levels\r\n(interval " + dvt::FormatShortest(interval) + " from " + Num(f.z_min) + " to " +
         Num(f.z_max) + " gives more than " + std::to_string(dvt::kMaxContourLevels) +
         " levels; no contours were drawn)";
}

// Each 3DFACE repeats the third corner as its fourth, which makes it a triangle. Without 3D faces,
// SplitIntoMeshes keeps each mesh within its vertex and face limits.
void DrawFaces(dvp::cad::ModelSpace& space, const dvt::Surface& s, bool faces3D) {
  const auto& v = s.vertices();
  if (faces3D) {
    for (const dvt::Triangle& t : s.triangles()) {
      const dvt::Vertex &a = v[t[0]], &b = v[t[1]], &c = v[t[2]];
      space.Add3DFace({a.x, a.y, a.z, b.x, b.y, b.z, c.x, c.y, c.z, c.x, c.y, c.z});
    }
    return;
  }
  for (const MeshPiece& piece : SplitIntoMeshes(v, s.triangles())) {
    auto mesh = space.AddPolyfaceMesh(piece.vertices, piece.faces);
    // A mesh the model space did not return is skipped.
    if (mesh) mesh->Update();
  }
}

void DrawContours(dvp::cad::ModelSpace& space, const dvt::ContourSet& set, bool major, double interval,
                  double height, double spacing) {
  std::vector<double> xy;
  for (const dvt::Contour& c : set.contours) {
    // The set holds both kinds; each call draws one kind, so each kind can go on its own layer.
    if (c.major != major) continue;
    xy.clear();
    for (const dvt::PlanPoint& p : c.points) xy.insert(xy.end(), {p.x, p.y});
    // Each contour is a flat polyline at its level; only major contours get labels.
    space.AddLightWeightPolyline(xy, c.level, c.closed);
    if (!major) continue;
    const std::string text = dvt::FormatLevel(c.level, interval);
    // The width estimates the label's length: "105.5" at height 2 gives 0.9 · 2 · 5 = 9.
    const double width = kCharacterWidth * height * static_cast<double>(text.size());
    for (const dvt::LabelPlacement& l : dvt::PlaceLabels(c, spacing, width))
      space.AddMiddleText(text, {l.x, l.y, c.level}, height, l.angle);
  }
}

}  // namespace

Ground MakeGround(const Coordinates& points, const TerrainOptions& options) {
  Ground g;
  const std::size_t n = points.size();
  std::vector<double> x(n), y(n), z(n);
  g.ids.resize(n);
  g.descriptions.resize(n);
  for (std::size_t i = 0; i < n; ++i) {
    x[i] = points[i][0], y[i] = points[i][1], z[i] = points[i][2];
    // Coordinate i belongs to point-table record i + 1, since entry 0 of the table is not a point.
    // Points past the table's end keep an empty ID and description.
    if (i + 1 < Points.size()) {
      g.ids[i] = Points[i + 1].ID;
      g.descriptions[i] = Points[i + 1].Description;
    }
  }
  // Without breakline codes, no breaklines are formed and the surface is built from the points
  // alone.
  if (!options.breaklineCodes.empty()) g.breaklines = dvt::GroupBreaklines(g.descriptions, options.breaklineCodes);
  dvt::SurfaceOptions so;
  so.breaklines = g.breaklines;
  so.max_edge = options.maxEdge;
  // The surface is always set here, so later code dereferences g.surface without a check.
  g.surface = dvt::Surface::Build({x, y, z}, so);
  return g;
}

std::string GroundFailureText(dvt::SurfaceProblem problem) {
  std::string why;
  switch (problem) {
    case dvt::SurfaceProblem::kTooFewPoints: why = "fewer than three points at different plan positions"; break;
    case dvt::SurfaceProblem::kAllOnOneLine: why = "all points lie on one line in plan"; break;
    case dvt::SurfaceProblem::kInvalidMaxEdge: why = "the maximum edge is not a positive number"; break;
    case dvt::SurfaceProblem::kNone: break;
  }
  return "Cannot make the terrain surface\r\n(" + why + ")";
}

std::vector<std::string> GroundNotes(const Ground& g, const TerrainOptions& options) {
  std::vector<std::string> notes;
  const dvt::Surface& s = *g.surface;
  const dvt::SurfaceReport& r = s.report();
  const auto& v = s.vertices();
  std::vector<std::string> lines;
  // The note gives the plan position of the point kept, which is where both points lie.
  for (const dvt::DuplicatePoint& d : r.duplicates)
    lines.push_back(Name(g, d.point) + " lies at the plan position of " + Name(g, d.kept) + " (" +
                    Num(v[d.kept].x) + ", " + Num(v[d.kept].y) + "): " + Name(g, d.kept) + " is used");
  Capped(notes, std::move(lines), "points at the plan position of an earlier point");
  lines.clear();
  for (int p : r.unusable_points) lines.push_back(Name(g, p) + " has a coordinate that is not a number: left out");
  Capped(notes, std::move(lines), "points left out");
  // These notes are not capped. A breakline with no points is named by index -1, which Name writes
  // as "point no. 0".
  for (int b : r.short_breaklines) {
    const dvt::Breakline& bl = g.breaklines[static_cast<std::size_t>(b)];
    notes.push_back("breakline " + bl.code + " at " + Name(g, bl.points.empty() ? -1 : bl.points.front()) +
                    " has fewer than two positions: not used");
  }
  lines.clear();
  for (const dvt::BreaklineCrossing& c : r.crossings) {
    std::string which, heights;
    for (std::size_t k = 0; k < c.lines.size(); ++k) {
      const dvt::CrossingLine& l = c.lines[k];
      const std::string code = g.breaklines[static_cast<std::size_t>(l.breakline)].code;
      // The first code stands alone, the last follows " and ", and the others follow ", ": "A
      // (..), B (..) and C (..)".
      which += (k == 0 ? "" : k + 1 == c.lines.size() ? " and " : ", ") + code + " (" + Name(g, l.from) + " to " +
               Name(g, l.to) + ")";
      heights += (k == 0 ? "" : ", ") + code + " " + Num(l.z);
    }
    lines.push_back("breaklines " + which + " cross at " + Num(c.x) + ", " + Num(c.y) +
                    ": the surface takes the crossing at elevation " + Num(c.z) + ", the mean of " + heights);
  }
  Capped(notes, std::move(lines), "breakline crossings");
  if (r.dropped_triangles > 0) {
    std::string line = "maximum edge " + dvt::FormatShortest(*options.maxEdge) + ": " +
                       std::to_string(r.dropped_triangles) + " triangles left out";
    if (!r.dropped_points.empty()) {
      line += ", " + std::to_string(r.dropped_points.size()) + " points outside the surface: ";
      // At most 20 points left out are named; more are marked with ", ...".
      const std::size_t shown = std::min<std::size_t>(r.dropped_points.size(), 20);
      for (std::size_t k = 0; k < shown; ++k) line += (k ? ", " : "") + Name(g, r.dropped_points[k]);
      if (shown < r.dropped_points.size()) line += ", ...";
    }
    notes.push_back(line);
  }
  return notes;
}

// The writer's notes are added only after the file is saved. On failure, a platform error shows
// its own description, and any other error shows the path.
bool SaveLandXml(const Ground& g, const std::string& path, std::vector<std::string>& notes) {
  try {
    const dvt::LandXmlDocument doc = dvt::WriteLandXml(*g.surface, g.ids, g.descriptions, g.breaklines);
    dvp::fs::SaveOptions how;
    how.what = "the LandXML file";
    dvp::fs::SaveFile(dvp::fs::NativePath(path), doc.text, how);
    std::vector<std::string> lines;
    for (const auto& r : doc.renamed)
      lines.push_back("LandXML: " + Name(g, r.point) + " has the ID of an earlier point: written as \"" + r.name + "\"");
    for (int p : doc.altered_texts)
      lines.push_back("LandXML: the ID or description of " + Name(g, p) +
                      " holds characters XML cannot hold: written as U+FFFD");
    Capped(notes, std::move(lines), "LandXML notes");
    notes.push_back("LandXML 1.2 written: " + path);
    return true;
  } catch (const dvp::PlatformError& e) {
    dvp::ui::MsgBox(e.description(), dvp::ui::vbExclamation, "Dorvane");
  } catch (const std::exception& e) {
    dvp::ui::MsgBox(std::string("Cannot save the LandXML file '") + path + "': " + e.what(), dvp::ui::vbExclamation,
                    "Dorvane");
  }
  return false;
}

void RunTerrain(const std::shared_ptr<dvp::cad::Application>& app, const Coordinates& points) {
  // Cleared first, so that an early return below leaves no report of an earlier step.
  g_report = {};
  frmMessage& form = MessageForm();
  form.SetStep("Calculating terrain surface ...");
  TerrainOptions options;
  std::string problem;
  // Problems with the options or the data end the step with a message and raise nothing.
  if (!ReadTerrainOptions(options, problem)) {
    dvp::ui::MsgBox("Cannot make the terrain surface\r\n(" + problem + ")", dvp::ui::vbInformation, "Dorvane");
    return;
  }
  const Ground g = MakeGround(points, options);
  const dvt::Surface& s = *g.surface;
  if (s.problem() != dvt::SurfaceProblem::kNone) {
    dvp::ui::MsgBox(GroundFailureText(s.problem()), dvp::ui::vbInformation, "Dorvane");
    return;
  }
  SurfaceReport report;
  report.notes = GroundNotes(g, options);
  const dvt::SurfaceFigures figures = dvt::ComputeFigures(s);
  std::optional<dvt::ContourSet> contours;
  if (options.interval) {
    contours = dvt::TraceContours(s, {*options.interval, options.majorEvery});
    // A contour problem drops only the contours; the faces are still drawn.
    if (contours->problem != dvt::ContourProblem::kNone) {
      dvp::ui::MsgBox(ContourProblemText(figures, *options.interval), dvp::ui::vbInformation, "Dorvane");
      contours.reset();
    }
  }
  // A step that got this far always has a figures line, so TakePart can recognise a new report by
  // its contents.
  report.figures.push_back(dvt::FormatFigures(figures));
  if (options.datum) report.figures.push_back(dvt::FormatVolumes(*options.datum, dvt::ComputeVolumes(s, *options.datum)));

  // Drawing: errors from here on end the export.
  auto doc = app->ActiveDocument();
  // Only this throw and errors from drawing reach the caller. AddNumberedLayer shows its own
  // errors, so drawing then goes on the layer that was active before.
  if (!doc) throw dvp::PlatformError("Object variable or With block variable not set", 91);
  AddNumberedLayer(app, kSurfaceLayerPrefix, kSurfaceColor);
  form.SetStep("Drawing surface faces ...");
  DrawFaces(*doc->GetModelSpace(), s, options.faces3D);
  if (contours) {
    const bool anyMinor = std::any_of(contours->contours.begin(), contours->contours.end(), [](const auto& c) { return !c.major; });
    const bool anyMajor = std::any_of(contours->contours.begin(), contours->contours.end(), [](const auto& c) { return c.major; });
    double height = Val(PDSize);
    // The negated test also catches NaN, so any height that is not a positive number becomes 1.
    if (!(height > 0)) height = 1;
    // The extent is taken over the vertices of the triangles, the same way SplitIntoMeshes takes
    // it.
    double x0 = s.vertices()[s.triangles()[0][0]].x, x1 = x0, y0 = s.vertices()[s.triangles()[0][0]].y, y1 = y0;
    for (const dvt::Triangle& t : s.triangles())
      for (int v : t) {
        const dvt::Vertex& p = s.vertices()[v];
        x0 = std::min(x0, p.x), x1 = std::max(x1, p.x), y0 = std::min(y0, p.y), y1 = std::max(y1, p.y);
      }
    const double spacing = std::max(kLabelSpacingHeights * height, std::hypot(x1 - x0, y1 - y0) / kLabelsAcrossSite);
    form.SetStep("Drawing contours ...");
    // A layer is added only for a kind that has contours, so no empty contour layer is made.
    if (anyMinor) {
      AddNumberedLayer(app, kContourLayerPrefix, kContourColor);
      DrawContours(*doc->GetModelSpace(), *contours, false, *options.interval, height, spacing);
    }
    if (anyMajor) {
      AddNumberedLayer(app, kMajorLayerPrefix, kMajorColor);
      DrawContours(*doc->GetModelSpace(), *contours, true, *options.interval, height, spacing);
    }
  }
  if (!options.landXmlFile.empty()) {
    form.SetStep("Writing LandXML ...");
    SaveLandXml(g, options.landXmlFile, report.notes);
  }
  // The report is published only once drawing has finished; an exception above leaves g_report
  // empty.
  g_report = std::move(report);
}

SurfaceReport TakeSurfaceReport() {
  // Moving out and then resetting leaves g_report empty for certain, whatever the moved-from state
  // holds.
  SurfaceReport r = std::move(g_report);
  g_report = {};
  return r;
}

}  // namespace dv

// For the host: the figures of the last terrain surface, one line each, and its notes (see
// dv::TakeSurfaceReport). Each call takes its part.
namespace {
// The report of a terrain step newer than the one held, else the one held, with `part` of it
// taken as its lines joined.
const char* TakePart(std::vector<std::string> dv::SurfaceReport::*part) {
  // `pending` is shared by both entry points. Each call empties only its own part, so figures and
  // notes can be fetched in either order after one step.
  static dv::SurfaceReport pending;
  dv::SurfaceReport taken = dv::TakeSurfaceReport();
  // An empty take means no new step has finished, and what is still pending stays.
  if (!taken.figures.empty() || !taken.notes.empty()) pending = std::move(taken);
  // The returned pointer stays valid only until the next call of either entry point, since both
  // write into this one string.
  static std::string text;
  text.clear();
  for (const auto& l : pending.*part) text += l + "\n";
  (pending.*part).clear();
  return text.c_str();
}
}  // namespace

// Each line of the figures ends with "\n"; a second call without a new step returns "".
extern "C" const char* DorvaneSurfaceFigures() { return TakePart(&dv::SurfaceReport::figures); }

// The notes are taken the same way, independently of the figures.
extern "C" const char* DorvaneSurfaceNotes() { return TakePart(&dv::SurfaceReport::notes); }
