#!/usr/bin/python3
# SPDX-License-Identifier: GPL-3.0-or-later
"""Times the peers of bench_terrain on the same points: scipy's Delaunay (qhull) for the plan
triangulation and matplotlib's tricontour on that triangulation at the same levels.

  peers.py POINTS_FILE INTERVAL RUNS

POINTS_FILE holds one "x y z" line per point. Prints "delaunay MS" and "contours MS": medians of CPU time.
"""
import statistics
import sys
import time

import numpy as np
import matplotlib
matplotlib.use("Agg")
import matplotlib.pyplot as plt
import matplotlib.tri as mtri
from scipy.spatial import Delaunay


def main():
    pts = np.loadtxt(sys.argv[1])
    interval, runs = float(sys.argv[2]), int(sys.argv[3])
    xy = pts[:, :2] - pts[:, :2].min(axis=0)  # qhull is more reliable near its origin
    z = pts[:, 2]
    levels = np.arange(np.ceil(z.min() / interval), np.floor(z.max() / interval) + 1) * interval
    tri_ms, con_ms = [], []
    for _ in range(runs):
        t0 = time.process_time()
        d = Delaunay(xy)
        t1 = time.process_time()
        tri = mtri.Triangulation(xy[:, 0], xy[:, 1], d.simplices)
        _, ax = plt.subplots()
        t2 = time.process_time()
        ax.tricontour(tri, z, levels=levels)
        t3 = time.process_time()
        plt.close("all")
        tri_ms.append((t1 - t0) * 1e3)
        con_ms.append((t3 - t2) * 1e3)
    print("delaunay %.3f" % statistics.median(tri_ms))
    print("contours %.3f" % statistics.median(con_ms))


if __name__ == "__main__":
    main()
