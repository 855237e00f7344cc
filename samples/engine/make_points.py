#!/usr/bin/python3
"""Writes a fixed-seed point set in the "datadvn" format of dorvane (and optionally qhull's input).

  make_points.py terrain N SEED OUT [--faceopt 1] [--qhull FILE] [--node FILE]
  make_points.py cube    N SEED OUT [...]

terrain: a survey-like cloud in projected metres (X about 500000, Y about 4000000), a jittered
         10 m grid walked row by row in alternate directions like a survey, smooth hills with Z
         between 100 and 300 m, everything rounded to the millimetre.
cube:    N points uniform in the unit cube, in random order, 17 significant digits.
"""
import argparse
import math
import random


def terrain(n, rng):
    spacing = 10.0
    cols = max(2, int(math.ceil(math.sqrt(n * 1.3))))
    x0, y0 = 500000.0 + rng.uniform(0, 1000), 4000000.0 + rng.uniform(0, 1000)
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


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("kind", choices=["terrain", "cube"])
    ap.add_argument("n", type=int)
    ap.add_argument("seed", type=int)
    ap.add_argument("out")
    ap.add_argument("--faceopt", type=int, default=1)
    ap.add_argument("--qhull", help="also write qhull input (dimension, count, points)")
    ap.add_argument("--node", help="also write a TetGen .node file")
    a = ap.parse_args()
    rng = random.Random(a.seed)
    pts = terrain(a.n, rng) if a.kind == "terrain" else cube(a.n, rng)
    with open(a.out, "w", newline="") as f:
        f.write("%d,%d\r\n" % (a.n, a.faceopt))
        f.writelines("%s,%s,%s\r\n" % p for p in pts)
    if a.qhull:
        with open(a.qhull, "w") as f:
            f.write("3\n%d\n" % a.n)
            f.writelines("%s %s %s\n" % p for p in pts)
    if a.node:
        with open(a.node, "w") as f:
            f.write("%d 3 0 0\n" % a.n)
            f.writelines("%d %s %s %s\n" % ((k + 1,) + p) for k, p in enumerate(pts))


if __name__ == "__main__":
    main()
