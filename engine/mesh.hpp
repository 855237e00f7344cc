// SPDX-License-Identifier: GPL-3.0-or-later
// The engine's working storage: point coordinates, vertex map, face records, boundary records and
// hash heads, with the counters and list heads that travel with them through every routine.
#pragma once
#include <cstdint>
#include <memory>

#include "codes.hpp"

namespace dv {

// Face records are padded to sixteen integers, one cache line each: slot 0 chains the record in
// the lookup index, fields 1..7 keep their numbers, slots 8..13 link the record to the other faces
// of its two tetrahedra, and slots 14..15 hold its predecessors in its two chains (while the
// table is kept up to date) or the time of its last insertion (while it is not; see Mesh).
inline constexpr int kFaceStride = 16;
inline constexpr int kBoundaryStride = 4;
inline constexpr int kIndexNext = 0;  // next record in the same lookup-index chain
// Slots 8..10: the faces of the tetrahedron on the field-4 side opposite the face's vertices 1..3;
// slots 11..13: the same for the field-5 side (unused while that side is the outside of the hull).
inline constexpr int kAdjacent = 8;
inline constexpr int kChainPrev = 14;  // predecessor in the ht chain (kNone at the head)
inline constexpr int kIndexPrev = 15;  // predecessor in the lookup-index chain (kNone at the head)
inline constexpr int kStamp = 14;      // insertion time (32 bits) while the table is not kept
inline constexpr idx kUnlinked = -1;   // kChainPrev of a record that is in no chain
// Bits of the lookup index: 2^18 heads (1 MB) for the program's 2,000,000 records, fewer for
// small arrays.
inline constexpr int kMaxIndexBits = 18;

// Slot of the link from face f's tetrahedron on side `side` (kApex1 or kApex2) to the face
// opposite f's vertex k (1..3).
constexpr int adjacent_slot(int side, int k) { return kAdjacent + 3 * (side - 4) + k - 1; }

struct Mesh {
  // sizes
  idx numpts = 0;
  idx htsize = 0;
  idx bfmax = 0;
  idx fcmax = 0;
  // arrays (1-based; element 0 unused except in ht)
  const double* vcl = nullptr;  // x, y, z of input point k at vcl[3k], vcl[3k+1], vcl[3k+2]
  idx* vm = nullptr;            // internal vertex j -> input point vm[j]
  // Internal vertex j's x, y, z and size max(|x|, |y|, |z|) at verts[4j .. 4j+3], filled by dtriw3
  // once the vertex map is settled: what the walk and the flips read, without the map.
  double* verts = nullptr;
  idx* fcs = nullptr;           // face record f at fcs[kFaceStride*f + field]
  idx* bfs = nullptr;           // boundary record j at bfs[kBoundaryStride*j + slot]
  idx* ht = nullptr;            // hash heads ht[0 .. htsize-1]
  // A second lookup index beside ht, with many more chains so that most are one record long:
  // heads index[0 .. 2^index_bits - 1], chained through slot 0 of the face records (which field 6
  // does not use). Table lookups go through it alone; it is kept (or rebuilt) together with ht.
  idx* index = nullptr;
  int index_bits = 0;
  std::uint64_t htmagic = 0;    // 2^64 / htsize rounded up: remainders without division
  // The robust run: every geometric decision exact, no tolerance band (see dtriw3).
  bool exact = false;
  // Every decision that changed the structure in this run has been confirmed against the exact
  // sign: the structure is a proper tetrahedralisation, so each face exists once and the
  // adjacency links (slots 8..13) name exactly the faces the table would find. The walk and the
  // flips then follow the links, and the table (ht, field 6 and the lookup index) is not kept up
  // to date: htins only stamps each record with the time of its insertion, from which
  // rebuild_table restores the chains exactly as the insertions and deletions would have left
  // them (each chain holds its faces latest insertion first). Once a decision cannot be
  // confirmed, the table is rebuilt and kept from then on, and lookups go through it.
  bool certified = false;
  bool adjacency = true;           // false: the table answers every lookup (tests compare both)
  // false: the caller does not look at the table after dtriw3 (the program), which then leaves
  // ht, field 6 and the lookup index as they are instead of rebuilding them.
  bool table_on_return = true;
  std::uint64_t stamp = 0;         // insertions so far (while certified; kept below 2^32)
  std::uint64_t* order = nullptr;  // scratch of rebuild_table: 2 * (fcmax + 1) words
  // counters and list heads
  idx numbf = 0;
  idx numfc = 0;
  idx numfaces = 0;
  idx numtets = 0;
  idx bffree = kNone;
  idx fcfree = kNone;
  idx qfront = kNone;
  idx qback = kNone;

  idx& fc(int field, idx f) { return fcs[kFaceStride * f + field]; }
  idx fc(int field, idx f) const { return fcs[kFaceStride * f + field]; }
  idx* rec(idx f) { return fcs + kFaceStride * f; }
  const idx* rec(idx f) const { return fcs + kFaceStride * f; }
  idx& bf(int slot, idx j) { return bfs[kBoundaryStride * j + slot]; }
  idx bf(int slot, idx j) const { return bfs[kBoundaryStride * j + slot]; }
  // Adjacency link k (1..3) of the tetrahedron on side `side` of face f.
  idx& adj(idx f, int side, int k) { return fcs[kFaceStride * f + adjacent_slot(side, k)]; }
  idx adj(idx f, int side, int k) const { return fcs[kFaceStride * f + adjacent_slot(side, k)]; }
  // Side (kApex1 or kApex2) of face f whose fourth vertex is v.
  int side_of(idx f, idx v) const { return fc(kApex1, f) == v ? kApex1 : kApex2; }
  // Coordinates of internal vertex j.
  const double* point(idx j) const { return vcl + 3 * vm[j]; }
  // The same from verts (during dtriw3 and after it), and the vertex's size.
  const double* vert(idx j) const { return verts + 4 * j; }
  double vsize(idx j) const { return verts[4 * j + 3]; }
  // Sets the table size and the constant of the division-free remainder.
  void set_htsize(idx size) {
    htsize = size;
    htmagic = UINT64_MAX / static_cast<std::uint64_t>(size) + 1;
  }
  // x mod htsize for 0 <= x < 2^32.
  idx htmod(std::uint32_t x) const {
    const std::uint64_t low = htmagic * x;
    return static_cast<idx>((static_cast<unsigned __int128>(low) * static_cast<std::uint32_t>(htsize)) >> 64);
  }
  bool live(idx f) const { return fc(kV1, f) > 0 && fc(kV2, f) > 0; }
  bool hull(idx f) const { return fc(kApex2, f) <= 0; }
};

// Owner of the fixed arrays, allocated once (uninitialised, so untouched pages cost no memory).
class Storage {
 public:
  Storage(idx max_points, idx htsize, idx bfmax, idx fcmax);
  double* coords() { return vcl_.get(); }  // point k at [3k .. 3k+2], k = 1 .. max_points
  idx max_points() const { return max_points_; }
  // A view of the arrays for a run on numpts points (numpts <= max_points).
  Mesh mesh(idx numpts);

 private:
  idx max_points_, htsize_, bfmax_, fcmax_;
  int index_bits_;
  std::unique_ptr<double[]> vcl_, verts_;
  struct Release {
    void operator()(idx* p) const;
  };
  std::unique_ptr<idx[]> vm_, bf_, ht_;
  std::unique_ptr<idx[]> index_;
  std::unique_ptr<std::uint64_t[]> order_;
  std::unique_ptr<idx[], Release> fc_;  // the large one, on huge pages where the system has them
};

}  // namespace dv
