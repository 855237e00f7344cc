// SPDX-License-Identifier: GPL-3.0-or-later
// Choice of the first tetrahedron and detection of the degenerate inputs.
#pragma once
#include "codes.hpp"

namespace dv {

// Rearranges the vertex map vm[1..numpts] so that positions 1-4 span a tetrahedron: points 1 and
// 2, the first later point off their line (exchanged into position 3) and the first point after
// that one off their plane (exchanged into position 4). All other points keep their order.
// Returns kDuplicatePoint when points 1 and 2 coincide, kCollinear when no point leaves their line
// (or there are fewer than two points), kCoplanar when no point leaves the plane; vm is then
// unchanged. vcl holds point k at vcl[3k .. 3k+2]. With `exact`, a point exactly in the plane of
// the first three also counts as in the plane. `exchanged`, when given, receives on success the
// positions exchanged into 3 and 4 (undo: exchange 4 with the second, then 3 with the first).
Err frstet(idx numpts, const double* vcl, idx* vm, bool exact = false, idx* exchanged = nullptr);

}  // namespace dv
