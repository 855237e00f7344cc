#!/usr/bin/python3
# SPDX-License-Identifier: GPL-3.0-or-later
"""Checks a terrain export against independent results: the drawing read with ezdxf, the TIN of
the points made by scipy (plain Delaunay in plan), volumes clipped by the datum here, the LandXML
read with Python's own XML parser. One fact a line:

    form ascii|binary
    audit ERRORS
    faces N meshes K 3dfaces K          (the faces on DvSurface layers)
    faces-match yes|no DETAIL           (against scipy's Delaunay triangles of the points)
    contours minor N major M
    contours-ok yes|no DETAIL           (levels multiples of the interval, majors of interval x major,
                                         each on its layer, every vertex on the TIN at its level)
    labels N upright yes|no on-majors yes|no DETAIL
    figures-match yes|no DETAIL         (with --figures LINE: the export's line against ours)
    volumes-match yes|no DETAIL         (with --volumes LINE and --datum Z)
    landxml points N faces M faces-match yes|no order-ok yes|no

Usage: terrain_check.py DRAWING.dxf POINTS.csv --interval I --major M [--figures LINE]
           [--volumes LINE --datum Z] [--landxml FILE]
"""
import csv
import math
import re
import sys
import xml.etree.ElementTree as ET

import ezdxf
import numpy as np
from scipy.spatial import Delaunay


def key(tri):
    return tuple(sorted(tuple(round(c, 9) for c in p) for p in tri))


def plane_z(tri, x, y):
    (ax, ay, az), (bx, by, bz), (cx, cy, cz) = tri
    d = (bx - ax) * (cy - ay) - (by - ay) * (cx - ax)
    u = ((x - ax) * (cy - ay) - (y - ay) * (cx - ax)) / d
    w = ((bx - ax) * (y - ay) - (by - ay) * (x - ax)) / d
    return az + u * (bz - az) + w * (cz - az), u, w


def above_volume(tri, datum):
    """Volume of the part of the prism under the triangle that lies above the datum (exact:
    the triangle is clipped by the plane, and the part is summed as fans of prisms)."""
    pts = [(x, y, z - datum) for x, y, z in tri]
    out = []
    for i in range(3):
        p, q = pts[i - 1], pts[i]
        if q[2] >= 0:
            if p[2] < 0:
                t = p[2] / (p[2] - q[2])
                out.append(tuple(p[k] + t * (q[k] - p[k]) for k in range(3)))
            out.append(q)
        elif p[2] >= 0:
            t = p[2] / (p[2] - q[2])
            out.append(tuple(p[k] + t * (q[k] - p[k]) for k in range(3)))
    vol = 0.0
    for i in range(1, len(out) - 1):
        a, b, c = out[0], out[i], out[i + 1]
        area = abs((b[0] - a[0]) * (c[1] - a[1]) - (b[1] - a[1]) * (c[0] - a[0])) / 2
        vol += area * (a[2] + b[2] + c[2]) / 3
    return vol


def numbers(line):
    return [float(v) for v in re.findall(r"-?\d+\.\d+|-?\d+", line)]


def main():
    a = sys.argv[1:]
    path, points_csv = a[0], a[1]
    opts = {a[i]: a[i + 1] for i in range(2, len(a) - 1, 2)}
    with open(path, "rb") as f:
        print("form", "binary" if f.read(22).startswith(b"AutoCAD Binary DXF") else "ascii")
    doc = ezdxf.readfile(path)
    print("audit", len(doc.audit().errors))
    msp = doc.modelspace()

    with open(points_csv) as f:
        rows = list(csv.DictReader(f))
    pts = np.array([[float(r["X"]), float(r["Y"]), float(r["Z"])] for r in rows])
    tin = Delaunay(pts[:, :2])
    expected = sorted(key(pts[s]) for s in tin.simplices)
    tris = [pts[s] for s in tin.simplices]

    # Faces on the surface layers.
    faces, meshes, faces3d = [], 0, 0
    for e in msp:
        if not e.dxf.layer.upper().startswith("DVSURFACE"):
            continue
        if e.dxftype() == "POLYLINE" and e.is_poly_face_mesh:
            meshes += 1
            verts = [tuple(v.dxf.location) for v in e.vertices if v.is_poly_face_mesh_vertex]
            for fr in (v for v in e.vertices if v.is_face_record):
                idx = [abs(fr.dxf.get(k, 0)) for k in ("vtx0", "vtx1", "vtx2")]
                faces.append(key([verts[i - 1] for i in idx]))
        elif e.dxftype() == "3DFACE":
            faces3d += 1
            faces.append(key([tuple(e.dxf.get("vtx%d" % k)) for k in range(3)]))
    print("faces", len(faces), "meshes", meshes, "3dfaces", faces3d)
    print("faces-match", "yes" if sorted(faces) == expected else "no", len(faces), len(expected))

    # Contours: elevation, layer and every vertex on the TIN at that level.
    interval, major = float(opts.get("--interval", 0) or 0), int(opts.get("--major", 5))
    counts = {"minor": 0, "major": 0}
    problems = []
    for e in msp:
        layer = e.dxf.layer.upper()
        if not (layer.startswith("DVCONTOUR") or layer.startswith("DVMAJOR")):
            continue
        if e.dxftype() == "LWPOLYLINE":
            level = e.dxf.elevation
            xy = [p[:2] for p in e.get_points("xy")]
        elif e.dxftype() == "POLYLINE" and e.is_2d_polyline:
            level = e.dxf.elevation[2]
            xy = [(v.dxf.location[0], v.dxf.location[1]) for v in e.vertices]
        else:
            continue
        is_major = layer.startswith("DVMAJOR")
        counts["major" if is_major else "minor"] += 1
        steps = level / interval
        if abs(steps - round(steps)) > 1e-6 or (round(steps) % major == 0) != is_major:
            problems.append("level %r on %s" % (level, e.dxf.layer))
        found = tin.find_simplex(np.array(xy), tol=1e-9)
        for (x, y), s in zip(xy, found):
            if s < 0:
                continue   # on the very edge, rounded outside
            z, _, _ = plane_z(pts[tin.simplices[s]], x, y)
            if abs(z - level) > 1e-6:
                problems.append("vertex %r,%r at %r, not %r" % (x, y, z, level))
                break
    print("contours minor", counts["minor"], "major", counts["major"])
    print("contours-ok", "no" if problems else "yes", "; ".join(problems[:3]))

    # Labels: upright, centred, on a major contour's level, the level as their text.
    labels = [t for t in msp.query("TEXT") if t.dxf.layer.upper().startswith("DVMAJOR")]
    upright = all(-90 < ((t.dxf.rotation + 180) % 360 - 180) <= 90 for t in labels)
    centred = all(t.dxf.halign == 1 and t.dxf.valign == 2 for t in labels)
    bad = [t.dxf.text for t in labels
           if abs(float(t.dxf.text) - t.dxf.align_point[2]) > 1e-9
           or abs(float(t.dxf.text) / (interval * major) - round(float(t.dxf.text) / (interval * major))) > 1e-6]
    print("labels", len(labels), "upright", "yes" if upright else "no", "centred", "yes" if centred else "no",
          "on-majors", "no" if bad else "yes", " ".join(bad[:3]))

    if "--figures" in opts:
        used = sorted({int(i) for s in tin.simplices for i in s})
        plan = sum(abs(np.cross(t[1][:2] - t[0][:2], t[2][:2] - t[0][:2])) / 2 for t in tris)
        area = sum(np.linalg.norm(np.cross(t[1] - t[0], t[2] - t[0])) / 2 for t in tris)
        mine = [len(used), len(tris), plan, area, pts[used, 2].min(), pts[used, 2].max()]
        theirs = numbers(opts["--figures"])
        ok = opts["--figures"].startswith("surface: ") and len(theirs) == 6 and all(
            abs(a - b) <= 0.0015 + 1e-12 * abs(a) for a, b in zip(mine, theirs))
        print("figures-match", "yes" if ok else "no", mine, theirs)
    if "--volumes" in opts:
        datum = float(opts["--datum"])
        up = sum(above_volume(t, datum) for t in tris)
        down = sum(above_volume([(x, y, 2 * datum - z) for x, y, z in t], datum) for t in tris)
        theirs = numbers(opts["--volumes"])
        ok = len(theirs) == 3 and abs(theirs[0] - datum) < 1e-12 and abs(theirs[1] - up) <= 0.0015 + 1e-9 * up \
            and abs(theirs[2] - down) <= 0.0015 + 1e-9 * down
        print("volumes-match", "yes" if ok else "no", datum, up, down, theirs)

    if "--landxml" in opts:
        ns = {"l": "http://www.landxml.org/schema/LandXML-1.2"}
        root = ET.parse(opts["--landxml"]).getroot()
        order = [c.tag.split("}")[1] for c in root]
        order_ok = order[:2] == ["Units", "Application"] and "CgPoints" in order and "Surfaces" in order
        cg = root.findall("l:CgPoints/l:CgPoint", ns)
        names_ok = [c.get("name") for c in cg] == [r["ID"] for r in rows]
        at = {}
        for p in root.findall(".//l:Definition/l:Pnts/l:P", ns):
            n, e, z = (float(v) for v in p.text.split())
            at[p.get("id")] = (e, n, z)   # northing before easting
        lx = sorted(key([at[i] for i in f.text.split()]) for f in root.findall(".//l:Definition/l:Faces/l:F", ns))
        print("landxml points", len(cg), "faces", len(lx), "faces-match", "yes" if lx == expected else "no",
              "order-ok", "yes" if order_ok and names_ok else "no")


if __name__ == "__main__":
    main()
