#!/usr/bin/python3
# SPDX-License-Identifier: GPL-3.0-or-later
"""Independent results for the ground-surface tests.

  terrain_oracle.py scipy FILE          plan Delaunay triangles of the points (scipy / qhull)
  terrain_oracle.py check FILE          exact check of a (constrained) Delaunay triangulation
  terrain_oracle.py contours FILE L...  matplotlib's tricontour on a mesh, per level
  terrain_oracle.py volumes FILE DATUM  volumes above and below a datum, triangles clipped exactly

FILE holds "points N", then N lines "x y [z]"; "triangles M", then M lines "a b c"; optionally
"constrained K", then K lines "a b" (edges that need not be locally Delaunay). Numbers are read
as the doubles the C++ side wrote (shortest round-trip text).
"""
import sys
from fractions import Fraction


def read(path):
    pts, tris, cons = [], [], []
    with open(path) as f:
        lines = iter(f.read().split("\n"))
        for line in lines:
            head = line.split()
            if not head:
                continue
            kind, count = head[0], int(head[1])
            rows = [next(lines).split() for _ in range(count)]
            if kind == "points":
                pts = [tuple(float(v) for v in r) for r in rows]
            elif kind == "triangles":
                tris = [tuple(int(v) for v in r) for r in rows]
            elif kind == "constrained":
                cons = [tuple(int(v) for v in r) for r in rows]
    return pts, tris, cons


def exact_integers(pts):
    """Plan coordinates as integers under one common power of two (exact for doubles)."""
    fr = [(Fraction(p[0]), Fraction(p[1])) for p in pts]
    scale = max(max(x.denominator, y.denominator) for x, y in fr)
    return [(int(x * scale), int(y * scale)) for x, y in fr]


def orient(a, b, c):
    return (b[0] - a[0]) * (c[1] - a[1]) - (b[1] - a[1]) * (c[0] - a[0])


def incircle(a, b, c, d):
    """Positive when d is strictly inside the circle through the counter-clockwise a, b, c."""
    rows = []
    for p in (a, b, c):
        dx, dy = p[0] - d[0], p[1] - d[1]
        rows.append((dx, dy, dx * dx + dy * dy))
    (a1, a2, a3), (b1, b2, b3), (c1, c2, c3) = rows
    return a1 * (b2 * c3 - b3 * c2) - a2 * (b1 * c3 - b3 * c1) + a3 * (b1 * c2 - b2 * c1)


def hull_area2(q):
    """Twice the area of the convex hull (monotone chain)."""
    s = sorted(set(q))
    if len(s) < 3:
        return 0

    def half(points):
        h = []
        for p in points:
            while len(h) >= 2 and orient(h[-2], h[-1], p) <= 0:
                h.pop()
            h.append(p)
        return h

    hull = half(s)[:-1] + half(reversed(s))[:-1]
    return sum(hull[i][0] * hull[(i + 1) % len(hull)][1] - hull[(i + 1) % len(hull)][0] * hull[i][1]
               for i in range(len(hull)))


def cmd_scipy(path):
    import numpy as np
    from scipy.spatial import Delaunay
    pts, _, _ = read(path)
    d = Delaunay(np.array([p[:2] for p in pts]))
    if len(d.coplanar):
        print("coplanar points: %s" % d.coplanar.tolist())
    for t in sorted(tuple(sorted(int(v) for v in s)) for s in d.simplices):
        print("%d %d %d" % t)


def cmd_check(path):
    pts, tris, cons = read(path)
    q = exact_integers(pts)
    bad = []
    area2 = 0
    edges = {}
    for n, (a, b, c) in enumerate(tris):
        o = orient(q[a], q[b], q[c])
        if o <= 0:
            bad.append("triangle %d (%d %d %d) is not counter-clockwise" % (n, a, b, c))
        area2 += o
        for u, v, w in ((a, b, c), (b, c, a), (c, a, b)):
            if (u, v) in edges:
                bad.append("edge %d %d twice in one direction" % (u, v))
            edges[(u, v)] = w
    if area2 != hull_area2(q):
        bad.append("triangles cover %s, the convex hull %s" % (Fraction(area2, 2), Fraction(hull_area2(q), 2)))
    constrained = {(min(a, b), max(a, b)) for a, b in cons}
    used = {v for t in tris for v in t}
    positions = {q[v] for v in used}
    for i, p in enumerate(q):
        if p not in positions:
            bad.append("point %d is in no triangle" % i)
    violations = 0
    for (u, v), w in edges.items():
        if (v, u) not in edges or (min(u, v), max(u, v)) in constrained:
            continue
        if incircle(q[u], q[v], q[w], q[edges[(v, u)]]) > 0:
            violations += 1
            if violations <= 5:
                bad.append("edge %d %d is not locally Delaunay" % (u, v))
    print("\n".join(bad) if bad else "ok %d triangles" % len(tris))


def cmd_contours(path, levels):
    import numpy as np
    import matplotlib
    matplotlib.use("Agg")
    import matplotlib.pyplot as plt
    import matplotlib.tri as mtri
    pts, tris, _ = read(path)
    x = np.array([p[0] for p in pts])
    y = np.array([p[1] for p in pts])
    z = np.array([p[2] for p in pts])
    tri = mtri.Triangulation(x, y, np.array(tris))
    _, ax = plt.subplots()
    cs = ax.tricontour(tri, z, levels=levels)
    for level, lines in zip(levels, cs.allsegs):
        pieces = closed = 0
        length = 0.0
        for line in lines:
            if len(line) < 2:
                continue
            pieces += 1
            if len(line) > 2 and line[0][0] == line[-1][0] and line[0][1] == line[-1][1]:
                closed += 1
            length += float(np.sum(np.hypot(np.diff(line[:, 0]), np.diff(line[:, 1]))))
        print("%r %d %d %r" % (level, pieces, closed, length))


def cmd_volumes(path, datum):
    pts, tris, _ = read(path)
    d = Fraction(datum)
    above = below = Fraction(0)
    for t in tris:
        corners = [(Fraction(pts[v][0]), Fraction(pts[v][1]), Fraction(pts[v][2]) - d) for v in t]
        for sign in (1, -1):
            # The polygon where sign * height >= 0 (Sutherland-Hodgman against the datum).
            poly = []
            for i in range(3):
                p, n = corners[i], corners[(i + 1) % 3]
                if sign * p[2] >= 0:
                    poly.append(p)
                if (sign * p[2] > 0 > sign * n[2]) or (sign * p[2] < 0 < sign * n[2]):
                    f = p[2] / (p[2] - n[2])
                    poly.append((p[0] + f * (n[0] - p[0]), p[1] + f * (n[1] - p[1]), Fraction(0)))
            vol = Fraction(0)
            for i in range(1, len(poly) - 1):  # fan of prisms: area times mean height
                a, b, c = poly[0], poly[i], poly[i + 1]
                area = abs((b[0] - a[0]) * (c[1] - a[1]) - (b[1] - a[1]) * (c[0] - a[0])) / 2
                vol += area * (a[2] + b[2] + c[2]) / 3
            if sign > 0:
                above += vol
            else:
                below -= vol
    print("%r %r" % (float(above), float(below)))


def main():
    cmd, path = sys.argv[1], sys.argv[2]
    if cmd == "scipy":
        cmd_scipy(path)
    elif cmd == "check":
        cmd_check(path)
    elif cmd == "contours":
        cmd_contours(path, [float(v) for v in sys.argv[3:]])
    elif cmd == "volumes":
        cmd_volumes(path, float(sys.argv[3]))
    else:
        sys.exit("unknown command " + cmd)


if __name__ == "__main__":
    main()
