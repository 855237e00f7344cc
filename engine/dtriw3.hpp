// SPDX-License-Identifier: GPL-3.0-or-later
// The incremental Delaunay driver.
#pragma once
#include "mesh.hpp"

namespace dv {

// Called after each point has been inserted and the flips are done (for self-checks in tests).
using InsertHook = void (*)(const Mesh& m, idx inserted, void* context);

// Builds the Delaunay tetrahedralisation of the m.numpts points m.vcl through the vertex map m.vm
// (which must hold vm[j] = j on entry and is reordered by frstet). On success the live records
// among fc(., 1 .. numfc) are exactly the faces, hull faces have field 5 < 0, numfaces, numtets
// and numbf are set, and fc(7, 1) / fc(7, 2) hold the heads of the free boundary and face record
// lists. On error the arrays hold a partial triangulation and numfaces is unchanged. The hash
// table (ht, field 6 of the live records) is as the insertions and deletions left it, unless
// m.table_on_return is false.
Err dtriw3(Mesh& m, InsertHook hook = nullptr, void* context = nullptr);

}  // namespace dv
