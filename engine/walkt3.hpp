// SPDX-License-Identifier: GPL-3.0-or-later
// Point location by a walk through the tetrahedra.
#pragma once
#include "mesh.hpp"

namespace dv {

// Walks from tetrahedron (locface, locvert) - the apex in field locvert (4 or 5) of face record
// locface - towards point p, steered by the signs of p's barycentric coordinates. On return
// locvert tells where p lies (see the location codes in codes.hpp) and locface names the face the
// code refers to. Errors: kFaceMissing, kDegenerateTet, kWalkLost. (The mesh is not changed,
// except that a certified run whose adjacency links fail hands its lookups over to the table.)
Err walkt3(const double* p, Mesh& m, idx& locface, idx& locvert);

}  // namespace dv
