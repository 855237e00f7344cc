// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The entities the drawing window draws beyond lines, arcs, polylines, texts and block
// references, each decoded from its record into the scene through an EntityOutput.
#include "drawing/entity_output.h"

namespace dvq::drawing {

// SPLINE: from control points, knots and weights, or from fit points.
void DrawSpline(const Fields& f, const Context& ctx, EntityOutput& out);
// HATCH: solid (or gradient) fill, or the pattern lines, over the boundary paths.
void DrawHatch(const Fields& f, const Context& ctx, EntityOutput& out);
// LEADER: the line or spline through its vertices, the hook line and the arrowhead.
void DrawLeader(const Fields& f, const Context& ctx, EntityOutput& out);
// MULTILEADER: leader lines with dog-legs and arrowheads, and the text or block content.
void DrawMultiLeader(const Fields& f, const Context& ctx, EntityOutput& out);
// MLINE: the element lines of its style, fill, mitres and caps.
void DrawMLine(const Fields& f, const Context& ctx, EntityOutput& out);
// MESH: every edge of its faces once.
void DrawMesh(const Fields& f, const Context& ctx, EntityOutput& out);
// DIMENSION, ARC_DIMENSION and LARGE_RADIAL_DIMENSION without a block: the dimension drawn
// from its definition points and the dimension style.
void DrawDimensionFromPoints(const Fields& f, const Context& ctx, EntityOutput& out);
// The proxy graphics of an entity the window does not know (groups 92 or 160 and 310): false
// when it has none that could be read.
bool DrawProxyGraphics(const Fields& f, const Context& ctx, EntityOutput& out);

// An arrowhead with its tip at `tip`, pointing along `direction` (object coordinates placed by
// `m`), `size` long: the block `name` of the drawing, scaled and turned, or one of the standard
// ones ("" the closed filled arrow; _OPEN, _CLOSEDBLANK, _DOT, _DOTSMALL, _ARCHTICK, _OBLIQUE,
// _NONE, ...).
void DrawArrowhead(EntityOutput& out, const Style& s, const Context& ctx, const Affine& m, const std::string& name,
                   Vec3 tip, Vec3 direction, double size);

}  // namespace dvq::drawing
