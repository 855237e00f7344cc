// SPDX-License-Identifier: GPL-3.0-or-later
// A full consistency check of the face structure, for tests and debugging.
#pragma once
#include <string>

#include "mesh.hpp"

namespace dv {

// Verifies the structure after vertices 1 .. inserted are in (outside an insertion): records are
// live or on the free list, hash chains hold exactly the live faces, every tetrahedron is closed
// by four faces that name each other, boundary records link hull faces across their edges both
// ways, the counts agree, apexes lie on opposite sides of interior faces, every interior face
// passes the engine's own sphere test, and (when `hull_convexity`) no vertex lies beyond a hull
// face. Without `geometry` only the structure is checked (not the sides, the sphere test or the
// hull's convexity). Returns an empty string when all holds, otherwise what is wrong.
std::string selfcheck(const Mesh& m, idx inserted, bool hull_convexity = false, bool geometry = true);

}  // namespace dv
