#!/usr/bin/python3
# SPDX-License-Identifier: GPL-3.0-or-later
"""Reads a DXF drawing with ezdxf (an independent reader) and prints what it holds, one fact a line:

    audit ERRORS FIXES
    entities TYPE LAYER COUNT          (model space, a polyface mesh as POLYFACE)
    layer NAME RRGGBB|-                (its true colour)
    header NAME VALUE                  ($PDMODE, $PDSIZE)
    mesh LAYER VERTICES FACES
    mesh-faces-match yes|no DETAIL     (with --engine RESDVN: faces against the program's result)
    text X Y TEXT                      (with --texts N: the first N texts)
    point X Y Z                        (with --points N: the first N points)

Usage: test_export_check_drawing.py DRAWING.dxf [--engine RESDVN] [--texts N] [--points N]
"""
import sys
from collections import Counter

import ezdxf


def main():
    args = sys.argv[1:]
    path = args[0]
    opts = {args[i]: args[i + 1] for i in range(1, len(args) - 1, 2)}
    doc = ezdxf.readfile(path)
    auditor = doc.audit()
    print("audit", len(auditor.errors), len(auditor.fixes))
    msp = doc.modelspace()
    counts = Counter()
    mesh_faces = None
    for e in msp:
        kind = e.dxftype()
        if kind == "POLYLINE" and e.is_poly_face_mesh:
            kind = "POLYFACE"
            verts = [v for v in e.vertices if v.is_poly_face_mesh_vertex]
            faces = [v for v in e.vertices if v.is_face_record]
            print("mesh", e.dxf.layer, len(verts), len(faces))
            mesh_faces = [tuple(abs(f.dxf.get(k, 0)) for k in ("vtx0", "vtx1", "vtx2", "vtx3")) for f in faces]
        counts[(kind, e.dxf.layer)] += 1
    for (kind, layer), n in sorted(counts.items()):
        print("entities", kind, layer, n)
    for layer in doc.layers:
        rgb = layer.rgb
        print("layer", layer.dxf.name, "%02X%02X%02X" % rgb if rgb is not None else "-")
    for name in ("$PDMODE", "$PDSIZE"):
        print("header", name[1:], doc.header.get(name))
    if "--engine" in opts:
        expected = []
        with open(opts["--engine"]) as f:
            for line in f:
                parts = line.split()
                if len(parts) == 3:
                    a, b, c = (int(p) for p in parts)
                    expected.append((a, b, c, c))
        if mesh_faces is None:
            print("mesh-faces-match no no-mesh")
        elif mesh_faces == expected:
            print("mesh-faces-match yes", len(expected))
        else:
            print("mesh-faces-match no drawing=%d engine=%d" % (len(mesh_faces), len(expected)))
    for t in list(msp.query("TEXT"))[: int(opts.get("--texts", 0))]:
        print("text %.6g %.6g %s" % (t.dxf.insert.x, t.dxf.insert.y, t.dxf.text))
    for p in list(msp.query("POINT"))[: int(opts.get("--points", 0))]:
        print("point %.10g %.10g %.10g" % tuple(p.dxf.location))


if __name__ == "__main__":
    main()
