// SPDX-License-Identifier: GPL-3.0-or-later
// Restoration of the Delaunay property after an insertion by local transformations (flips).
#pragma once
#include "mesh.hpp"

namespace dv {

// Works through the test queue m.qfront .. m.qback. For each live queued face (a, b, c) between
// the tetrahedra with apexes d (field 4) and e (field 5), when e lies strictly inside the
// circumsphere of (a, b, c, d) the two tetrahedra are replaced by a 2-3, 3-2, 4-4 or 2-2 flip;
// the outer faces whose tetrahedra change are queued again unless they contain the new point i.
// lasttested returns the last face taken off the queue and tested (kNone if none).
// Errors: kFaceArrayFull, kFaceMissing, kDegenerateTet, kOverlap.
Err swapes(idx i, Mesh& m, idx& lasttested);

}  // namespace dv
