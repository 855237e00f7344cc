// SPDX-License-Identifier: GPL-3.0-or-later
// Insertion of point i (larger than every vertex present) into the located tetrahedron, face,
// edge, or outside the hull. Each routine leaves a valid triangulation containing i and a test
// queue (m.qfront .. m.qback) of the faces opposite i that must be checked by swapes.
#pragma once
#include "mesh.hpp"

namespace dv {

// i strictly inside tetrahedron (locface, locvert): 1 tetrahedron -> 4, six new faces.
Err nwthin(idx i, idx locface, idx locvert, Mesh& m);

// i inside face locface: each tetrahedron on the face -> 3; a hull face -> 3 hull faces.
Err nwthfc(idx i, idx locface, Mesh& m);

// i inside edge `edge` (1: fields 1-2, 2: fields 2-3, 3: fields 1-3) of face locface: every
// tetrahedron around the edge -> 2.
Err nwthed(idx i, idx locface, idx edge, Mesh& m);

// Collects the hull faces visible from outside point p, starting from the visible hull face
// visiblehead: on return visiblehead heads the list of visible faces linked through field 7 (the
// start face last). A hull face is visible when p and midpt (a point strictly inside the hull) lie
// on opposite sides of its plane. Stops early, with the faces found so far, when midpt lies in
// the plane of a face it tests. hiddenhead returns the head of the (unlinked) hidden faces.
void vbfac(const double* p, const double* midpt, Mesh& m, idx& visiblehead, idx& hiddenhead);

// i outside the hull, its visible hull faces listed from m.qfront: joins i to each of them,
// making them interior faces, and builds the ring of new hull faces around them. The visible
// list becomes the test queue. hullface returns the first new hull face.
Err nwthou(idx i, Mesh& m, idx& hullface);

}  // namespace dv
