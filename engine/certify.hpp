// SPDX-License-Identifier: GPL-3.0-or-later
// Confirmation of the tolerance-band decisions that change the structure.
//
// The ordinary run decides with the tolerance band. As long as every decision that changes the
// structure (where a point lies when it is inserted, which hull faces it sees, which flip is made)
// agrees with the exact sign, the structure is a proper tetrahedralisation: each face exists once,
// and the adjacency links name exactly the faces the hash table would find, so the walk and the
// flips may follow the links instead of searching the table. Each test below says whether one
// such decision agrees with the exact signs; the floating-point value decides where its rounding
// error bound allows, exact arithmetic where it does not.
#pragma once
#include "mesh.hpp"

namespace dv {

// The first tetrahedron (internal vertices 1..4) is not flat and midpt lies strictly inside it.
bool first_tet_certain(const Mesh& m, const double* midpt);

// The location that walkt3 returned for point p (locvert 0, 1..3, 4, 5 or 6 with locface) is the
// exact one: strictly inside the tetrahedron, in the interior of the face or edge, or strictly
// beyond the hull face.
bool location_certain(const Mesh& m, const double* p, idx locface, idx locvert);

// opside(a, b, c, d, e) returned `side`, and so would the exact signs.
bool side_certain(const double* a, const double* b, const double* c, const double* d, const double* e, int side);

// The flip about to be made on the face (a, b, c) between apexes d and e relies on the signs of
// bary (baryth_sized of e in (a, b, c, d), which gave det and the error bounds err): bary[0..2]
// have the signs of the exact values and e lies strictly on the other side of (a, b, c) from d.
bool flip_certain(const double* a, const double* b, const double* c, const double* d, const double* e,
                  const double bary[4], double det, const double err[2]);

}  // namespace dv
