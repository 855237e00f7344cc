#!/usr/bin/python3
# SPDX-License-Identifier: GPL-3.0-or-later
"""Checks the surface of a drawing against an independent Delaunay triangulation (qhull, through
scipy) of the points it was made from, face by face.

    check_surface.py [--boundary] DRAWING.dxf POINTS.csv [DRAWING.dxf POINTS.csv ...]

POINTS.csv holds a heading line and ID,X,Y,Z,... rows; the mesh's vertex k is row k. With
--boundary the mesh is to hold the faces of the convex hull only. Prints one line per drawing:
"surface ok FACES", "surface wrong ..." (what differs), or "surface none" when the drawing holds
no polyface mesh; exits 1 when a surface is wrong. The points are moved to their centroid first: a translation leaves the
triangulation as it is, and keeps qhull's rounding away from coordinates at a false origin.
"""
import csv
import sys

import ezdxf
import numpy as np
from scipy.spatial import Delaunay


def drawing_faces(path):
    doc = ezdxf.readfile(path)
    for e in doc.modelspace():
        if e.dxftype() == "POLYLINE" and e.is_poly_face_mesh:
            verts = [v for v in e.vertices if v.is_poly_face_mesh_vertex]
            faces = [tuple(sorted(abs(f.dxf.get(k, 0)) for k in ("vtx0", "vtx1", "vtx2")))
                     for f in e.vertices if f.is_face_record]
            return len(verts), faces
    return None, None


def delaunay_faces(points, mode):
    coords = np.array(points)
    tri = Delaunay(coords - coords.mean(axis=0))
    if mode == "boundary":
        return {tuple(sorted(int(v) + 1 for v in f)) for f in tri.convex_hull}
    faces = set()
    for s in tri.simplices:
        s = sorted(int(v) + 1 for v in s)
        for k in range(4):
            faces.add(tuple(s[:k] + s[k + 1:]))
    return faces


def check(drawing, points_csv, mode):
    with open(points_csv, newline="") as f:
        rows = list(csv.reader(f))[1:]
    points = [(float(r[1]), float(r[2]), float(r[3])) for r in rows]
    vertices, faces = drawing_faces(drawing)
    if faces is None:
        return "surface none"
    if vertices != len(points):
        return "surface wrong: %d vertices for %d points" % (vertices, len(points))
    expected = delaunay_faces(points, mode)
    drawn = set(faces)
    if len(drawn) != len(faces):
        return "surface wrong: %d faces drawn twice" % (len(faces) - len(drawn))
    if drawn != expected:
        return ("surface wrong: %d faces drawn, %d expected, %d not in the triangulation, %d missing"
                % (len(drawn), len(expected), len(drawn - expected), len(expected - drawn)))
    return "surface ok %d" % len(drawn)


def main():
    args = sys.argv[1:]
    mode = "all"
    if args and args[0] == "--boundary":
        mode = "boundary"
        args = args[1:]
    wrong = False
    for drawing, points_csv in zip(args[0::2], args[1::2]):
        line = check(drawing, points_csv, mode)
        wrong = wrong or line.startswith("surface wrong")
        print(line, flush=True)
    return 1 if wrong else 0


if __name__ == "__main__":
    sys.exit(main())
