#!/usr/bin/python3
# SPDX-License-Identifier: GPL-3.0-or-later
"""Checks dorvane's result on a point set in exact arithmetic.

  exact_delaunay.py DATADVN RESDVN

The coordinates are the doubles the program reads ("datadvn" parsed as correctly rounded
doubles), taken exactly (as integers under one power of two). The faces in "resdvn" must form a
valid tetrahedralisation of the convex hull: every point is a vertex, no tetrahedron is flat, a
face lies in one tetrahedron (then no point is beyond it) or in two on opposite sides. And it
must be Delaunay: no point lies strictly inside the circumsphere of any tetrahedron (a floating
bounding test picks the candidates, each is decided exactly). Prints what is wrong, or "ok" and
the counts; exits 1 on any fault.
"""
import sys
from collections import defaultdict
from fractions import Fraction

import numpy as np


def read_points(path):
    with open(path) as f:
        n = int(f.readline().replace(",", " ").split()[0])
        pts = []
        for _ in range(n):
            x, y, z = f.readline().replace(",", " ").split()[:3]
            pts.append((float(x), float(y), float(z)))
    return pts


def exact_integers(pts):
    """The doubles as integers under one common power of two."""
    fr = [[Fraction(v) for v in p] for p in pts]
    scale = max(max(v.denominator for v in p) for p in fr)
    return [tuple(int(v * scale) for v in p) for p in fr]


def sub(p, q):
    return (p[0] - q[0], p[1] - q[1], p[2] - q[2])


def det3(u, v, w):
    return (u[0] * (v[1] * w[2] - v[2] * w[1]) - u[1] * (v[0] * w[2] - v[2] * w[0])
            + u[2] * (v[0] * w[1] - v[1] * w[0]))


def orient(a, b, c, d):
    return det3(sub(a, d), sub(b, d), sub(c, d))


def insphere(a, b, c, d, e):
    """Positive when e is inside the sphere through a, b, c, d for orient(a, b, c, d) > 0."""
    q = [sub(a, e), sub(b, e), sub(c, e), sub(d, e)]
    lift = [v[0] * v[0] + v[1] * v[1] + v[2] * v[2] for v in q]
    return (-lift[0] * det3(q[1], q[2], q[3]) + lift[1] * det3(q[0], q[2], q[3])
            - lift[2] * det3(q[0], q[1], q[3]) + lift[3] * det3(q[0], q[1], q[2]))


def main():
    pts = read_points(sys.argv[1])
    n = len(pts)
    P = exact_integers(pts)
    with open(sys.argv[2], "rb") as f:
        text = f.read().decode()
    if "error" in text or "invalid" in text:
        print("no triangulation: " + text.strip())
        return 1
    faces = set()
    for line in text.split("\r\n"):
        if line.strip():
            faces.add(tuple(sorted(int(v) - 1 for v in line.split())))
    neighbours = defaultdict(set)
    for a, b, c in faces:
        neighbours[a] |= {b, c}
        neighbours[b] |= {a, c}
        neighbours[c] |= {a, b}
    faults = []
    if len(neighbours) != n:
        faults.append("%d of %d points are vertices" % (len(neighbours), n))
    # Tetrahedra: four vertices whose four faces are all present.
    tets = set()
    for a, b, c in faces:
        for d in neighbours[a] & neighbours[b] & neighbours[c]:
            t = tuple(sorted((a, b, c, d)))
            if all(tuple(sorted(s)) in faces for s in ((t[0], t[1], t[2]), (t[0], t[1], t[3]),
                                                       (t[0], t[2], t[3]), (t[1], t[2], t[3]))):
                tets.add(t)
    on_face = defaultdict(list)
    for t in tets:
        if orient(*(P[v] for v in t)) == 0:
            faults.append("flat tetrahedron %s" % (t,))
        for k in range(4):
            f = tuple(v for j, v in enumerate(t) if j != k)
            on_face[f].append(t[k])
    hull = 0
    for f in faces:
        apexes = on_face.get(f, [])
        a, b, c = (P[v] for v in f)
        if len(apexes) == 2:
            if orient(a, b, c, P[apexes[0]]) * orient(a, b, c, P[apexes[1]]) >= 0:
                faults.append("face %s: its tetrahedra are not on opposite sides" % (f,))
        elif len(apexes) == 1:
            hull += 1
            inner = orient(a, b, c, P[apexes[0]])
            for v in range(n):
                if orient(a, b, c, P[v]) * inner < 0:
                    faults.append("hull face %s: point %d lies beyond it" % (f, v + 1))
                    break
        else:
            faults.append("face %s lies in %d tetrahedra" % (f, len(apexes)))
    # Empty spheres: floating circumspheres pick the candidates, exact tests decide.
    X = np.array(pts)
    centre = X.mean(axis=0)
    Xc = X - centre
    violations = 0
    for t in tets:
        q = Xc[list(t)]
        A = 2 * (q[1:] - q[0])
        rhs = (q[1:] ** 2).sum(axis=1) - (q[0] ** 2).sum()
        try:
            cc = np.linalg.solve(A, rhs)
            r2 = ((q[0] - cc) ** 2).sum()
            d2 = ((Xc - cc) ** 2).sum(axis=1)
            cand = np.nonzero(d2 <= r2 * (1 + 1e-6) + 1e-9 * (1 + r2))[0]
        except np.linalg.LinAlgError:
            cand = range(n)
        a, b, c, d = (P[v] for v in t)
        o = orient(a, b, c, d)
        for v in cand:
            if v in t:
                continue
            s = insphere(a, b, c, d, P[v])
            if s != 0 and (s > 0) == (o > 0):
                violations += 1
                if violations <= 5:
                    faults.append("point %d inside the circumsphere of %s" % (v + 1, tuple(x + 1 for x in t)))
                break
    if violations:
        faults.append("%d tetrahedra with a point inside their circumsphere" % violations)
    if faults:
        print("\n".join(faults[:20]))
        return 1
    print("ok: %d points, %d faces, %d tetrahedra, %d hull faces" % (n, len(faces), len(tets), hull))
    return 0


if __name__ == "__main__":
    sys.exit(main())
