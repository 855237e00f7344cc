// SPDX-License-Identifier: GPL-3.0-or-later
// LEADER and MULTILEADER. A LEADER holds its vertices in world coordinates, takes its arrowhead
// and sizes from its dimension style (with the entity's overrides) and leaves its text to an
// MTEXT of its own. A MULTILEADER carries everything in its context data: leaders of leader
// lines with a dog-leg each, the arrowhead size, and the text or block content.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

#include "drawing/curves.h"
#include "drawing/entity_decoders.h"
#include "dvp/ascii.h"

namespace dvq::drawing {

// DrawLeader reads the arrow block name, arrow size, scale, text gap and the text-above setting
// from the returned style.
DimStyle DimStyleOf(const Fields& f, const DrawingTables& t);   // dxf_dimensions.cpp

namespace {

// The line through `v` (straight, or a smooth curve through them), with the arrowhead at the
// first vertex pointing at it.
void LeaderPath(EntityOutput& out, const Style& s, const Context& ctx, std::vector<Vec3> v, bool spline,
                Vec3 end_tangent, bool arrow, const std::string& arrow_name, double arrow_size) {
  // With fewer than two vertices there is neither a line nor a direction for an arrowhead, so
  // nothing is drawn.
  if (v.size() < 2) return;
  Batch& b = out.BatchOf(s, ctx);
  // Two vertices give a straight segment even when a curve is asked for. With more, the curve
  // starts along the first segment and ends along end_tangent, which the caller supplies.
  if (spline && v.size() > 2) {
    out.PolylineOut(b, ctx.m, FitPointCurve(v, Sub(v[1], v[0]), end_tangent), false);
  } else {
    out.PolylineOut(b, ctx.m, v, false);
  }
  if (!arrow) return;
  // The arrowhead points along the first segment that has a length.
  for (size_t i = 1; i < v.size(); ++i) {
    // d runs from a later vertex back to v[0], so the arrowhead points at the first vertex. With v
    // = (0,0), (0,0), (3,0), step i = 1 has zero length and i = 2 gives d = (-3,0). If every
    // vertex equals v[0], no arrowhead is drawn.
    const Vec3 d = Sub(v[0], v[i]);
    if (Length(d) > 0) return DrawArrowhead(out, s, ctx, ctx.m, arrow_name, v[0], d, arrow_size);
  }
}

}  // namespace

void DrawLeader(const Fields& f, const Context& ctx, EntityOutput& out) {
  std::vector<Vec3> v;
  // Only group 10 tags are collected, in file order. On those tags c.Point() is the only advance,
  // so it must move the cursor past the point it reads.
  for (TagCursor c(f); !c.Done();) {
    if (c.Code() == 10) v.push_back(c.Point());
    else c.Next();
  }
  if (v.size() < 2) return;
  const DimStyle ds = DimStyleOf(f, out.tables);
  // A text annotation with a hook line: the leader ends in a short horizontal line under the text.
  const double text_width = f.Num(41);
  // The hook is added only when group 73 is 0, group 75 is 1, the style puts text above the line
  // and group 41 gives a positive text width. Any other leader keeps its vertices as read.
  if (f.Int(73) == 0 && f.Int(75) == 1 && ds.text_above != 0 && text_width > 0) {
    // Group 211 gives the hook's direction, the x axis when absent. It is made unit length; a zero
    // vector stays zero, which gives a hook of no length. Group 74 equal to 1 turns it round.
    Vec3 hook = f.Point(211, {1, 0, 0});
    if (Length(hook) > 0) hook = Mul(hook, 1 / Length(hook));
    if (f.Int(74) == 1) hook = Mul(hook, -1);
    // The hook runs from the last vertex for the scaled text gap plus the text width. For example,
    // gap 0.09, scale 2 and width 5 give a hook 5.18 long.
    v.push_back(Add(v.back(), Mul(hook, ds.text_gap * ds.scale + text_width)));
  }
  // The end tangent is taken after the hook is appended, so a curved leader ends along the hook.
  // Group 72 = 1 asks for a curve and group 71 (default 1) for the arrowhead. The arrowhead's size
  // is the style's arrow size times its scale.
  LeaderPath(out, out.StyleOf(f, ctx), ctx, v, f.Int(72) == 1, Sub(v.back(), v[v.size() - 2]), f.Int(71, 1) != 0,
             ds.leader_arrow_block, ds.arrow_size * ds.scale);
}

void DrawMultiLeader(const Fields& f, const Context& ctx, EntityOutput& out) {
  // One leader line: its vertices from the arrow end, and its colour from group 92. The default is
  // the raw "by block" value that the drawing loop tests for.
  struct Line {
    std::vector<Vec3> vertices;
    long long colour = 0xC1000000;   // by block
  };
  // last is the landing point (group 10), dogleg the dog-leg direction (group 11) and
  // dogleg_length its length (group 40). horizontal holds group 271 == 0.
  struct Leader {
    Vec3 last, dogleg{1, 0, 0};
    double dogleg_length = 0;
    bool horizontal = true;
    std::vector<Line> lines;
  };
  std::vector<Leader> leaders;
  std::string text;
  bool has_text = false, has_block = false;
  Vec3 text_normal{0, 0, 1}, text_insert, text_direction{1, 0, 0}, block_normal{0, 0, 1}, block_insert,
      block_scale{1, 1, 1};
  double scale = 1, char_height = 0, arrow_size = 0, text_width = 0, spacing = 1, block_rotation = 0;
  long long alignment = 1, text_colour = 0xC1000000, block_colour = 0xC1000000, leader_type = 1,
            leader_colour = 0xC1000000;
  bool has_dogleg = true;
  std::string block_handle, arrow_handle;
  // where tracks the brace nesting. 300 opens the context data and 301 closes it; 302 opens a
  // leader inside the context and 303 closes it; a 304 of "LEADER_LINE{" opens a line inside a
  // leader and 305 closes it. The same group code is read differently at each level.
  enum { kTop, kContext, kLeader, kLine } where = kTop;
  // Branches that read a value consume the tag themselves and continue. Brace tags, unread tags
  // and the break cases fall through to the c.Next() at the end of the loop.
  for (TagCursor c(f); !c.Done();) {
    const int code = c.Code();
    const std::string_view value = dvp::dxf::Trim(c.Tag().value);
    if (code == 300) where = kContext;
    else if (code == 301) where = kTop;
    else if (code == 302 && where == kContext) leaders.emplace_back(), where = kLeader;
    else if (code == 303 && where == kLeader) where = kContext;
    else if (code == 304 && value == "LEADER_LINE{" && where == kLeader) leaders.back().lines.emplace_back(), where = kLine;
    else if (code == 305 && where == kLine) where = kLeader;
    else if (where == kLine && code == 10) { leaders.back().lines.back().vertices.push_back(c.Point()); continue; }
    else if (where == kLine && code == 92) { leaders.back().lines.back().colour = c.Integer(); continue; }
    else if (where == kLeader && code == 10) { leaders.back().last = c.Point(); continue; }
    else if (where == kLeader && code == 11) { leaders.back().dogleg = c.Point(); continue; }
    else if (where == kLeader && code == 40) { leaders.back().dogleg_length = c.Number(); continue; }
    else if (where == kLeader && code == 271) { leaders.back().horizontal = c.Integer() == 0; continue; }
    else if (where == kContext) {
      switch (code) {
        case 40: scale = c.Number(); continue;
        case 41: char_height = c.Number(); continue;
        case 140: arrow_size = c.Number(); continue;
        case 290: has_text = c.Integer() != 0; continue;
        case 296: has_block = c.Integer() != 0; continue;
        // Tag().value only reads, so break leads on to c.Next(). Successive 304 values are
        // appended untrimmed, in order.
        case 304: text += c.Tag().value; break;
        case 11: text_normal = c.Point(); continue;
        case 12: text_insert = c.Point(); continue;
        case 13: text_direction = c.Point(); continue;
        case 43: text_width = c.Number(); continue;
        case 45: spacing = c.Number(); continue;
        case 171: alignment = c.Integer(); continue;
        case 90: text_colour = c.Integer(); continue;
        // Upper-cased to match the upper-cased handle keys of block_names.
        case 341: block_handle = dvp::AsciiUpper(value); break;
        case 14: block_normal = c.Point(); continue;
        case 15: block_insert = c.Point(); continue;
        case 16: block_scale = c.Point(); continue;
        case 46: block_rotation = c.Number(); continue;
        case 93: block_colour = c.Integer(); continue;
        default: break;
      }
    } else if (where == kTop) {
      switch (code) {
        case 170: leader_type = c.Integer(); continue;
        case 91: leader_colour = c.Integer(); continue;
        case 291: has_dogleg = c.Integer() != 0; continue;
        case 342: arrow_handle = dvp::AsciiUpper(value); break;
        // Group 42 outside the context is a fallback. It sets the arrow size only while that is
        // still 0: a context 140 read earlier wins, and one read later replaces it. The skip
        // branch advances the cursor itself, because continue bypasses c.Next().
        case 42: if (arrow_size == 0) arrow_size = c.Number(); else c.Next(); continue;
        default: break;
      }
    }
    c.Next();
  }
  const Style s = out.StyleOf(f, ctx);
  // At a scale of (nearly) zero, neither the content nor the leader lines are drawn. Otherwise the
  // scale only widens the text box.
  if (std::fabs(scale) < 1e-9) return;   // scaled down to nothing

  // Text wins: a block is drawn only when there is no non-empty text.
  if (has_text && !text.empty()) {
    const Style ts = out.WithRawColour(s, text_colour, ctx);
    // The text width is scaled, but the character height is used as stored. Alignment is clamped
    // to 1..3, so 0 becomes 1 and 5 becomes 3.
    out.MTextOut(out.BatchOf(ts, ctx), ctx.m, out.Decode(text), text_insert, text_direction, text_normal, char_height,
                 text_width * scale, std::clamp<long long>(alignment, 1, 3), spacing);
  } else if (has_block) {
    auto it = out.tables.block_names.find(block_handle);
    if (it != out.tables.block_names.end()) {
      // Applied right to left: the block is scaled, rotated about z, put into the plane of
      // block_normal, moved to block_insert, then taken through ctx.m. Because from_base is true,
      // DrawBlock first moves the block's base point to the origin.
      const Affine place = ctx.m * Affine::Translation(block_insert) * Affine::Ocs(block_normal) *
                           Affine::RotationZ(block_rotation) * Affine::Scale(block_scale);
      out.DrawBlock(it->second, place, true, out.WithRawColour(s, block_colour, ctx), ctx);
    }
  }
  // Leader type 0 draws no leader lines, but the content above is still drawn.
  if (leader_type == 0) return;
  std::string arrow_name;
  if (auto it = out.tables.block_names.find(arrow_handle); it != out.tables.block_names.end()) arrow_name = it->second;
  for (const Leader& leader : leaders) {
    Vec3 dogleg = leader.dogleg;
    // The dog-leg is the stored direction scaled to dogleg_length: direction (0,2,0) with length 3
    // gives (0,3,0). A zero direction falls back to the x axis.
    dogleg = Length(dogleg) > 0 ? Mul(dogleg, leader.dogleg_length / Length(dogleg)) : Vec3{leader.dogleg_length, 0, 0};
    for (const Line& line : leader.lines) {
      std::vector<Vec3> v = line.vertices;
      if (leader.horizontal) {
        // A horizontal leader runs to the landing point, then to the far end of the dog-leg. The
        // landing vertex is left out when the entity has no dog-leg or the leader is a curve (type
        // 2). A vertical leader only ends at the landing point.
        if (has_dogleg && leader_type != 2) v.push_back(leader.last);
        v.push_back(Add(leader.last, dogleg));
      } else {
        v.push_back(leader.last);
      }
      // A line's own colour, unless it is "by block", overrides the leaders' colour.
      const bool by_block = static_cast<std::uint32_t>(line.colour) == 0xC1000000u;
      const Style ls = out.WithRawColour(s, by_block ? leader_colour : line.colour, ctx);
      // A horizontal leader ends along its dog-leg, any other along its last segment. With a
      // single vertex the zero vector is passed, and LeaderPath then draws nothing.
      const Vec3 end = leader.horizontal ? dogleg : (v.size() > 1 ? Sub(v.back(), v[v.size() - 2]) : Vec3{});
      // Type 2 draws a curve. The arrowhead is always asked for, at the line's first vertex.
      LeaderPath(out, ls, ctx, v, leader_type == 2, end, true, arrow_name, arrow_size);
    }
  }
}

}  // namespace dvq::drawing
