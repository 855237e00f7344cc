// SPDX-License-Identifier: GPL-3.0-or-later
#include "view/placement.h"

#include <algorithm>

namespace dvq {

namespace {

// Clamps the top-left so a window of `size` lies within `screen`; the upper bound never drops
// below the left or top edge, so a window larger than the screen is pinned there. E.g. screen x
// 0..1919, width 400: x is clamped to 0..1520. An empty screen leaves the point unchanged.
QPoint KeptOn(QPoint at, const QSize& size, const QRect& screen) {
  if (screen.isEmpty()) return at;
  at.setX(std::clamp(at.x(), screen.left(), std::max(screen.left(), screen.right() + 1 - size.width())));
  at.setY(std::clamp(at.y(), screen.top(), std::max(screen.top(), screen.bottom() + 1 - size.height())));
  return at;
}

// An empty screen imposes no limit, so every place fits.
bool Fits(const QRect& place, const QRect& screen) { return screen.isEmpty() || screen.contains(place); }

// Overlapping area in pixels, 0 when the rectangles do not meet.
int Covered(const QRect& a, const QRect& b) {
  const QRect r = a.intersected(b);
  return r.isEmpty() ? 0 : r.width() * r.height();
}

}  // namespace

QPoint BesideData(const QRect& host, const QRect& free, const QSize& size, const QRect& screen) {
  const int m = kPlacementMargin;
  // Needs a margin on both sides but only above. With m 12 and size 300x200, `free` must be at
  // least 324x212.
  if (free.width() >= size.width() + 2 * m && free.height() >= size.height() + m)
    return KeptOn(free.topLeft() + QPoint(m, m), size, screen);
  // With no free area the window starts an eighth of the way down the host.
  const int top = free.isEmpty() ? host.top() + host.height() / 8 : free.top() + m;
  const QRect outside(QPoint(host.right() + 1 + m, top), size);
  // An unknown screen never takes the outside place.
  if (!screen.isEmpty() && Fits(outside, screen)) return outside.topLeft();
  return KeptOn(QPoint(host.right() + 1 - size.width() - m, top), size, screen);
}

QPoint NextTo(const QRect& avoid, const QSize& size, const QRect& screen) {
  const int m = kPlacementMargin / 2;
  const QRect tries[] = {
      QRect(QPoint(avoid.right() + 1 - size.width(), avoid.bottom() + 1 + m), size),   // below, right-aligned
      QRect(QPoint(avoid.left() - m - size.width(), avoid.top()), size),                 // left
      QRect(QPoint(avoid.right() + 1 + m, avoid.top()), size),                           // right
      QRect(QPoint(avoid.right() + 1 - size.width(), avoid.top() - m - size.height()), size),  // above
  };
  for (const QRect& t : tries)
    if (Fits(t, screen)) return t.topLeft();
  // No side has room for all of it: the side that keeps most of `avoid` uncovered.
  QPoint best = KeptOn(tries[0].topLeft(), size, screen);
  int bestCover = Covered(QRect(best, size), avoid);
  for (const QRect& t : tries) {
    const QPoint p = KeptOn(t.topLeft(), size, screen);
    const int cover = Covered(QRect(p, size), avoid);
    // Strict less keeps the earlier side on ties, in the order below, left, right, above.
    if (cover < bestCover) {
      best = p;
      bestCover = cover;
    }
  }
  return best;
}

}  // namespace dvq
