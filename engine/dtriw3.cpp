#include "dtriw3.hpp"

#include "face_table.hpp"
#include "frstet.hpp"
#include "insertion.hpp"
#include "swapes.hpp"
#include "walkt3.hpp"

namespace dv {

Err dtriw3(Mesh& m, InsertHook hook, void* context) {
  if (Err err = frstet(m.numpts, m.vcl, m.vm)) return err;

  double midpt[3];
  for (int c = 0; c < 3; ++c)
    midpt[c] = (m.point(1)[c] + m.point(2)[c] + m.point(3)[c] + m.point(4)[c]) * 0.25;

  htclear(m);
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
  if (hook) hook(m, 4, context);

  idx locface = 4;
  for (idx i = 5; i <= m.numpts; ++i) {
    idx locvert = m.fc(kApex2, locface) == i - 1 ? kApex2 : kApex1;
    if (Err err = walkt3(m.point(i), m, locface, locvert)) return err;

    Err err = kOk;
    if (locvert == kLocInFace) {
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
    } else {
      err = kDuplicatePoint;
    }
    if (err) return err;

    idx lasttested;
    if (Err e = swapes(i, m, lasttested)) return e;
    if (lasttested != kNone) locface = lasttested;
    if (hook) hook(m, i, context);
  }

  idx nfree = 0;
  for (idx f = m.fcfree; f != kNone; f = -m.fc(kV1, f)) ++nfree;
  m.numfaces = m.numfc - nfree;
  m.fc(kLink, 1) = m.bffree;
  m.fc(kLink, 2) = m.fcfree;
  return kOk;
}

}  // namespace dv
