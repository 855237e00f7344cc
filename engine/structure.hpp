// SPDX-License-Identifier: GPL-3.0-or-later
// A check of the face structure that a run which was not certified throughout leaves behind.
//
// Decisions that contradict each other (clouds whose coordinates differ by many orders of
// magnitude) can lead a run of the tolerance band past a fault without any error code: a face
// held twice, a tetrahedron that its faces do not close, a hull that does not close. Such a result
// must never be handed out as a triangulation. The check reads the records and the hash table
// only (no memory of its own) and costs a few lookups per face.
#pragma once
#include "mesh.hpp"

namespace dv {

// True when every live face is the one its vertices find in the table, each tetrahedron on a face
// is closed by three more faces that have the same apex, the tetrahedra counted agree with the
// faces, and each hull face's boundary record names the hull faces across its edges and is named
// back. Valid outside an insertion, with the table kept (a run that is not certified).
bool structure_sound(const Mesh& m);

}  // namespace dv
