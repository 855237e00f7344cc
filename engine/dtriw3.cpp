// SPDX-License-Identifier: GPL-3.0-or-later
#include "dtriw3.hpp"

#include <bit>

#include "certify.hpp"
#include "face_table.hpp"
#include "frstet.hpp"
#include "insertion.hpp"
#include "predicates.hpp"
#include "structure.hpp"
#include "swapes.hpp"
#include "walkt3.hpp"

namespace dv {

namespace {

// Insertion stamps are 32 bits: a run hands over to the table after 2^31 insertions (checked after
// each point, which leaves room for far more insertions than one point can cause).
constexpr int kMaxStampBits = 31;

// Internal outcome of a run: the walk met a vertex that does not coincide with the point, i.e.
// the tolerance band took a point near a thin tetrahedron for one of its corners.
constexpr Err kFalseCoincidence = static_cast<Err>(-302);

// A vertex of the located simplex that coincides with point i (within the tolerance), or kNone.
idx coinciding_vertex(const Mesh& m, idx i, idx locface, idx locvert) {
  const idx* r = m.rec(locface);
  idx corners[4] = {r[kV1], r[kV2], r[kV3], kNone};
  if (locvert == kApex1 || locvert == kApex2) corners[3] = r[locvert];
  for (const idx v : corners)
    if (v > 0 && coincide(m.point(v), m.point(i))) return v;
  return kNone;
}

Err triangulate(Mesh& m, InsertHook hook, void* context, idx* exchanged) {
  if (Err err = frstet(m.numpts, m.vcl, m.vm, m.exact, exchanged)) return err;

  for (idx j = 1; j <= m.numpts; ++j) {
    const double* p = m.point(j);
    double* v = m.verts + 4 * j;
    v[0] = p[0], v[1] = p[1], v[2] = p[2], v[3] = size(p);
  }

  double midpt[3];
  for (int c = 0; c < 3; ++c)
    midpt[c] = (m.point(1)[c] + m.point(2)[c] + m.point(3)[c] + m.point(4)[c]) * 0.25;

  htclear(m);
  // Lookups follow the adjacency links while every decision is confirmed exact (the robust run
  // uses the table throughout).
  m.certified = m.adjacency && !m.exact && first_tet_certain(m, midpt);
  m.stamp = 0;
  m.bffree = m.fcfree = kNone;
  m.qfront = m.qback = kNone;
  m.numbf = 4;
  m.numfc = 4;
  m.numtets = 1;

  // The first tetrahedron: four hull faces, each with its own boundary record.
  static constexpr idx first[4][7] = {
      {1, 2, 3, 4, 4, 3, 2}, {1, 2, 4, 3, 4, 3, 1}, {1, 3, 4, 2, 4, 2, 1}, {2, 3, 4, 1, 3, 2, 1}};
  for (idx f = 1; f <= 4; ++f) {
    const idx* r = first[f - 1];
    htins(m, f, r[0], r[1], r[2], r[3], -f);
    m.bf(1, f) = r[4];
    m.bf(2, f) = r[5];
    m.bf(3, f) = r[6];
  }
  link_tet(m, {1, 2, 3, 4}, {4, 3, 2, 1});
  // The hook sees the table as the insertions and deletions left it.
  auto call_hook = [&](idx inserted) {
    if (!hook) return;
    if (m.certified) rebuild_table(m, false);
    hook(m, inserted, context);
  };
  call_hook(4);

  idx locface = 4;
  for (idx i = 5; i <= m.numpts; ++i) {
    idx locvert = m.fc(kApex2, locface) == i - 1 ? kApex2 : kApex1;
    if (Err err = walkt3(m.point(i), m, locface, locvert)) return err;
    if (m.certified && locvert >= 0 && !location_certain(m, m.point(i), locface, locvert)) decertify(m);

    Err err = kOk;
    if (m.exact && locvert >= 0 && coinciding_vertex(m, i, locface, locvert) != kNone) {
      err = kDuplicatePoint;
    } else if (locvert == kLocInFace) {
      err = nwthfc(i, locface, m);
    } else if (locvert == kApex1 || locvert == kApex2) {
      err = nwthin(i, locface, locvert, m);
    } else if (locvert > 0) {
      err = nwthed(i, locface, locvert, m);
    } else if (locvert == kLocOutside) {
      idx visible = locface, hidden = kNone, hullface = kNone;
      vbfac(m.point(i), midpt, m, visible, hidden);
      m.qfront = visible;
      err = nwthou(i, m, hullface);
    } else if (m.exact || coincide(m.point(m.fc(-locvert, locface)), m.point(i))) {
      err = kDuplicatePoint;
    } else {
      err = kFalseCoincidence;
    }
    if (err) return err;

    idx lasttested;
    if (Err e = swapes(i, m, lasttested)) return e;
    if (lasttested != kNone) locface = lasttested;
    call_hook(i);
    if (std::bit_width(m.stamp) > kMaxStampBits) decertify(m);
  }

  idx nfree = 0;
  for (idx f = m.fcfree; f != kNone; f = -m.fc(kV1, f)) ++nfree;
  m.numfaces = m.numfc - nfree;
  m.fc(kLink, 1) = m.bffree;
  m.fc(kLink, 2) = m.fcfree;
  return kOk;
}

}  // namespace

// The run with the tolerance band decides every case of ordinary data. On points that are nearly
// coplanar or cospherical everywhere (integer lattices with stepped heights, gridded models) its
// rounded decisions can contradict each other and lead it into an inconsistent structure: a flat
// tetrahedron (301), a walk that circles (307), a missing face (300), overlapping tetrahedra
// (309), a thin tetrahedron taken for a vertex (302 without two coinciding points), or, on clouds
// that mix wildly different scales, a structure broken without any error code (the check at the
// end finds it). Such a run is repeated from the start with exact decisions, which cannot
// contradict each other; every set that the first run triangulates keeps that run's result.
Err dtriw3(Mesh& m, InsertHook hook, void* context) {
  m.exact = m.certified = false;
  idx exchanged[2] = {0, 0};
  Err err = triangulate(m, hook, context, exchanged);
  // A run certified throughout made a proper tetrahedralisation; any other success is checked
  // (its table is kept) and a broken structure is made again exactly.
  const bool certain = m.certified;
  // The table as the run left it, kept from now on (unless the caller has no use for it).
  if (m.table_on_return)
    decertify(m);
  else
    m.certified = false;
  if (err == kOk && !certain && !structure_sound(m)) err = kFaceMissing;
  if (err == kOk || err == kFaceArrayFull || err == kBoundaryArrayFull || err == kCollinear || err == kCoplanar ||
      err == kDuplicatePoint)
    return err;
  // Undo the first tetrahedron's exchanges: vm is as on entry.
  if (exchanged[1] > 4) i_swap(m.vm[4], m.vm[exchanged[1]]);
  if (exchanged[0] > 3) i_swap(m.vm[3], m.vm[exchanged[0]]);
  m.exact = true;
  err = triangulate(m, hook, context, nullptr);
  m.exact = false;
  // Exact signs fail only where the coordinates span too many orders of magnitude for them (the
  // floating-point decision stands in); a structure broken that way is no result.
  if (err == kOk && !structure_sound(m)) err = kFaceMissing;
  return err;
}

}  // namespace dv
