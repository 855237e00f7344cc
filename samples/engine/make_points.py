#!/usr/bin/python3
# SPDX-License-Identifier: GPL-3.0-or-later
"""Writes a fixed-seed point set in the "datadvn" format of dorvane (and optionally qhull's input).

  make_points.py terrain N SEED OUT [--origin X,Y] [--faceopt 1] [--qhull FILE] [--node FILE]
  make_points.py cube    N SEED OUT [...]
  make_points.py lattice N SEED OUT [...]

terrain: a survey-like cloud in projected metres (X about 500000, Y about 4000000, or from the
         false origin given), a jittered 10 m grid walked row by row in alternate directions like a
         survey, smooth hills with Z between 100 and 300 m, everything rounded to the millimetre.
cube:    N points uniform in the unit cube, in random order, 17 significant digits.
lattice: the scrambled integer lattice x = 1000 + (i*37 mod 211), y = 2000 + (i*53 mod 197),
         z = 50 + 0.3*(i*7 mod 13), i = 0 .. N-1, duplicates removed, shuffled (Z to 0.1 m): a
         gridded model with stepped heights, full of coplanar and cospherical points.
"""
import argparse
import math
import random


def terrain(n, rng, origin=None):
    spacing = 10.0
    cols = max(2, int(math.ceil(math.sqrt(n * 1.3))))
    if origin is None:
        x0, y0 = 500000.0 + rng.uniform(0, 1000), 4000000.0 + rng.uniform(0, 1000)
    else:
        x0, y0 = origin
    pts = []
    row = 0
    while len(pts) < n:
        order = range(cols) if row % 2 == 0 else range(cols - 1, -1, -1)
        for col in order:
            if len(pts) == n:
                break
            u = col * spacing + rng.uniform(-0.4, 0.4) * spacing
            v = row * spacing + rng.uniform(-0.4, 0.4) * spacing
            z = (200.0 + 55.0 * math.sin(u / 170.0) * math.cos(v / 230.0) + 30.0 * math.sin((u + 2 * v) / 410.0)
                 + 8.0 * math.cos(u / 37.0 + v / 53.0) + rng.uniform(-0.05, 0.05))
            z = min(300.0, max(100.0, z))
            pts.append(("%.3f" % (x0 + u), "%.3f" % (y0 + v), "%.3f" % z))
        row += 1
    return pts


def cube(n, rng):
    return [tuple("%.17g" % rng.random() for _ in range(3)) for _ in range(n)]


def lattice(n, rng):
    seen = set()
    pts = []
    for i in range(n):
        p = ("%d" % (1000 + i * 37 % 211), "%d" % (2000 + i * 53 % 197), "%.1f" % (50 + 0.3 * (i * 7 % 13)))
        if p not in seen:
            seen.add(p)
            pts.append(p)
    rng.shuffle(pts)
    return pts


def write_datadvn(path, pts, faceopt=1):
    with open(path, "w", newline="") as f:
        f.write("%d,%d\r\n" % (len(pts), faceopt))
        f.writelines("%s,%s,%s\r\n" % tuple(p) for p in pts)


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("kind", choices=["terrain", "cube", "lattice"])
    ap.add_argument("n", type=int)
    ap.add_argument("seed", type=int)
    ap.add_argument("out")
    ap.add_argument("--origin", help="terrain: false origin X,Y of the survey")
    ap.add_argument("--faceopt", type=int, default=1)
    ap.add_argument("--qhull", help="also write qhull input (dimension, count, points)")
    ap.add_argument("--node", help="also write a TetGen .node file")
    a = ap.parse_args()
    rng = random.Random(a.seed)
    if a.kind == "terrain":
        pts = terrain(a.n, rng, tuple(float(v) for v in a.origin.split(",")) if a.origin else None)
    elif a.kind == "cube":
        pts = cube(a.n, rng)
    else:
        pts = lattice(a.n, rng)
    write_datadvn(a.out, pts, a.faceopt)
    if a.qhull:
        with open(a.qhull, "w") as f:
            f.write("3\n%d\n" % len(pts))
            f.writelines("%s %s %s\n" % tuple(p) for p in pts)
    if a.node:
        with open(a.node, "w") as f:
            f.write("%d 3 0 0\n" % len(pts))
            f.writelines("%d %s %s %s\n" % ((k + 1,) + tuple(p)) for k, p in enumerate(pts))


if __name__ == "__main__":
    main()
