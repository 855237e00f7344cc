// SPDX-License-Identifier: GPL-3.0-or-later
// Capacities, error codes and sentinel values shared by every routine of the engine.
#pragma once
#include <cstdint>

namespace dv {

using idx = std::int32_t;  // every index, vertex number and counter is a 32-bit signed integer

// Capacities of the program's fixed arrays.
inline constexpr idx kMaxPoints = 35000;     // points in "datadvn"
inline constexpr idx kHashSize = 50000;      // heads of the face hash chains
inline constexpr idx kMaxBoundary = 50000;   // boundary-face records
inline constexpr idx kMaxFaces = 2000000;    // face records

// Error codes reported by the engine (0 = success).
enum Err : idx {
  kOk = 0,
  kFaceArrayFull = 11,      // more than fcmax face records needed
  kBoundaryArrayFull = 12,  // more than bfmax boundary records needed
  kFaceMissing = 300,       // a face that must exist is not in the hash table
  kDegenerateTet = 301,     // flat tetrahedron met in the walk or in the sphere test
  kDuplicatePoint = 302,    // a point coincides with an existing vertex
  kCollinear = 303,         // all points on one line (also: fewer than two points)
  kCoplanar = 304,          // all points in one plane
  kWalkLost = 307,          // the walk took more steps than there are tetrahedra
  kOverlap = 309,           // the two tetrahedra on a queued face lie on the same side
};

// The result file could not be written: the code on the error line is this base plus the
// system's error number (428: no space left on the device), in place of a face list cut short.
inline constexpr idx kWriteFailedBase = 400;

// Fields of a face record fc(k, f).
enum Field : int {
  kV1 = 1,     // smallest vertex (free list: minus the next free record)
  kV2 = 2,     // middle vertex (0: deleted while still queued)
  kV3 = 3,     // largest vertex
  kApex1 = 4,  // fourth vertex of the first tetrahedron
  kApex2 = 5,  // fourth vertex of the second tetrahedron, or -j for a hull face with boundary record j
  kChain = 6,  // next record in the same hash chain
  kLink = 7,   // list link (test queue, visible/hidden hull faces)
};

inline constexpr idx kNone = 0;            // no record: end of chain, empty list, face not found
inline constexpr idx kUnlisted = -1;       // field 7 of a face that is in no list
inline constexpr idx kListEnd = 0;         // field 7 of the last element of a list
inline constexpr idx kDeletedInQueue = 0;  // field 2 of a face removed while it waits in the queue

// Location codes returned by walkt3 in locvert.
inline constexpr idx kLocOutside = 0;  // beyond hull face locface
inline constexpr idx kLocInFace = 6;   // interior of face locface
// 1, 2, 3: interior of an edge of locface (fields 1-2, 2-3, 1-3); 4, 5: inside tetrahedron
// (locface, locvert); -1, -2, -3: on the first, second or third vertex of locface.

}  // namespace dv
