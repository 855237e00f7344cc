# SPDX-License-Identifier: GPL-3.0-or-later
"""Independent view of DXF drawings through ezdxf, for the drawing layer's tests.

usage:
  ezdxf_probe.py inspect FILE          audit result, header variables, layers and model-space
                                       entities, one line each
  ezdxf_probe.py make FILE             writes a drawing with blocks, inserts, hatches, MTEXT,
                                       xdata and a non-ASCII layer name
  ezdxf_probe.py compare BEFORE AFTER  every object of BEFORE is in AFTER with the same tags
                                       (the LAYER table head aside); lists what AFTER adds
  ezdxf_probe.py linediff BEFORE AFTER lines of BEFORE that AFTER does not keep as they were
  ezdxf_probe.py twins DIR VERSION     writes DIR/VERSION.dxf and its binary twin
                                       DIR/VERSION-bin.dxf (R12 or R2000): blocks, attributes,
                                       polylines, xdata of every kind, and from R2000 on MTEXT,
                                       a hatch and an XRECORD holding every kind of value
  ezdxf_probe.py strict FILE           "strict ok" when ezdxf reads FILE without its recover mode
"""
import difflib
import sys

import ezdxf
from ezdxf.lldxf.tagwriter import TagCollector


def fmt(v):
    return repr(float(v))


def text(s):
    # Drawings before AC1021 escape characters outside their code page as \\U+XXXX, which the
    # CAD program shows as the character; ezdxf leaves the escape in the string.
    return ezdxf.decode_dxf_unicode(s)


def vec(v):
    return ",".join(fmt(c) for c in v)


def inspect(path):
    doc = ezdxf.readfile(path)
    auditor = doc.audit()
    print(f"version {doc.dxfversion}")
    print(f"audit errors={len(auditor.errors)} fixes={len(auditor.fixes)}")
    for e in auditor.errors:
        print(f"audit-error {e.code} {e.message}")
    for name in ("$PDMODE", "$PDSIZE", "$REGENMODE", "$CLAYER", "$HANDSEED", "$DWGCODEPAGE"):
        if name in doc.header:
            print(f"var {name[1:]} {doc.header[name]}")
    for layer in doc.layers:
        tc = layer.dxf.get("true_color")
        true = f"{tc:06X}" if tc is not None else "none"
        print(f"layer {text(layer.dxf.name)} handle={layer.dxf.handle} color={layer.dxf.color} true={true}")
    for e in doc.modelspace():
        t = e.dxftype()
        head = f"entity {t} handle={e.dxf.handle} layer={e.dxf.layer}"
        if t == "POINT":
            print(f"{head} at={vec(e.dxf.location)}")
        elif t == "TEXT":
            line = f"{head} at={vec(e.dxf.insert)} height={fmt(e.dxf.height)} text={text(e.dxf.text)}"
            if e.dxf.halign or e.dxf.valign:
                line += (f" align={e.dxf.halign},{e.dxf.valign} align-at={vec(e.dxf.align_point)}"
                         f" rotation={fmt(e.dxf.rotation)}")
            print(line)
        elif t == "3DFACE":
            print(f"{head} corners=" + ";".join(vec(e.dxf.get(f"vtx{k}")) for k in range(4)))
        elif t == "LWPOLYLINE":
            print(f"{head} elevation={fmt(e.dxf.elevation)} closed={int(e.closed)} points="
                  + ";".join(vec(p[:2]) for p in e.get_points("xy")))
        elif t == "POLYLINE":
            vflags = sorted({v.dxf.flags for v in e.vertices})
            line = f"{head} flags={e.dxf.flags} vertex-flags={vflags}"
            if e.is_poly_face_mesh:
                vertices = [v for v in e.vertices if v.is_poly_face_mesh_vertex]
                faces = [v for v in e.vertices if v.is_face_record]
                idx = [tuple(f.get_dxf_attrib(n, 0) for n in ("vtx0", "vtx1", "vtx2", "vtx3")) for f in faces]
                line += f" m={e.dxf.m_count} n={e.dxf.n_count} vertices={len(vertices)} faces={len(faces)}"
                line += f" first-face={idx[0] if idx else None} last-face={idx[-1] if idx else None}"
                line += f" first-vertex={vec(vertices[0].dxf.location) if vertices else None}"
                line += f" last-vertex={vec(vertices[-1].dxf.location) if vertices else None}"
                line += f" index-sum={sum(sum(abs(i) for i in f) for f in idx)}"
            else:
                if e.is_2d_polyline:
                    line += f" elevation={fmt(e.dxf.elevation[2])} closed={int(e.is_closed)}"
                line += " points=" + ";".join(vec(p) for p in e.points())
            print(line)
        else:
            print(head)


def marked(version, walls):
    """A new drawing with the layers Böschung and Walls (`walls`: its colour attributes), the
    application DORVANE_TEST, and three references of the block MARKER with an attribute each."""
    doc = ezdxf.new(version)
    doc.layers.add("Böschung", color=3)
    doc.layers.add("Walls", **walls)
    doc.appids.add("DORVANE_TEST")
    blk = doc.blocks.new("MARKER")
    blk.add_circle((0, 0), 0.5, dxfattribs={"layer": "Walls"})
    blk.add_attdef("ID", (0.6, 0), dxfattribs={"height": 0.25})
    msp = doc.modelspace()
    for i in range(3):
        ins = msp.add_blockref("MARKER", (i * 10, 5), dxfattribs={"layer": "Böschung"})
        ins.add_attrib("ID", f"P{i}", (i * 10 + 0.6, 5))
    return doc, msp


def make(path):
    doc, msp = marked("R2004", {"true_color": ezdxf.rgb2int((10, 20, 30))})
    hatch = msp.add_hatch(color=2, dxfattribs={"layer": "Böschung"})
    hatch.paths.add_polyline_path([(0, 0), (10, 0), (10, 10), (0, 10)], is_closed=True)
    edge = hatch.paths.add_edge_path()
    edge.add_arc((5, 5), 2, 0, 360)
    msp.add_mtext("Höhenlinie\\Pzweite Zeile", dxfattribs={"layer": "Böschung", "char_height": 0.5})
    line = msp.add_line((0, 0, 0), (1.0 / 3.0, 2.0 / 3.0, 1e-9), dxfattribs={"layer": "Walls"})
    line.set_xdata("DORVANE_TEST", [(1000, "kept"), (1040, 3.14159), (1070, 42)])
    msp.add_lwpolyline([(0, 0), (3, 4), (6, 0)], dxfattribs={"layer": "Böschung"})
    doc.objects.add_dictionary_var(doc.rootdict.dxf.handle, "kept-value").dxf.value = "x"
    doc.header["$CLAYER"] = "Walls"
    doc.saveas(path)


def twins(folder, version):
    ezdxf.options.write_fixed_meta_data_for_testing = True   # no time stamps: twins agree
    doc, msp = marked(version, {"color": 5})
    line = msp.add_line((0, 0, 0), (1.0 / 3.0, 2.0 / 3.0, 1e-9), dxfattribs={"layer": "Walls"})
    line.set_xdata("DORVANE_TEST", [(1000, "kept"), (1002, "{"), (1003, "0"), (1004, b"\x00\x01\xfe\xff"),
                                    (1005, "1F"), (1010, (1.5, -2.25, 1e300)), (1040, 3.14159), (1041, 2.0),
                                    (1042, 0.5), (1070, -7), (1071, 70000), (1002, "}")])
    msp.add_polyline3d([(0, 0, 0), (1, 2, 3), (4, 5, 6)], dxfattribs={"layer": "Walls"})
    msp.add_text("Höhe 12.5", dxfattribs={"layer": "Böschung", "height": 0.5, "rotation": 30})
    msp.add_point((1e-300, -0.0, 123456789.123456789))
    if version != "R12":
        msp.add_mtext("Höhenlinie\\Pzweite Zeile", dxfattribs={"layer": "Böschung", "char_height": 0.5})
        hatch = msp.add_hatch(color=2, dxfattribs={"layer": "Böschung"})
        hatch.paths.add_polyline_path([(0, 0), (10, 0), (10, 10), (0, 10)], is_closed=True)
        msp.add_lwpolyline([(0, 0), (3, 4), (6, 0)], dxfattribs={"layer": "Böschung"})
        x = doc.objects.add_xrecord(doc.rootdict.dxf.handle)
        x.reset([(1, "text"), (70, -5), (90, -123456), (160, 2 ** 40 + 1), (280, 3), (290, 1),
                 (310, b"\xde\xad\xbe\xef"), (370, -3), (420, 16711680), (440, 33), (1071, 99), (170, 9),
                 (270, 8), (380, 4), (400, 2), (450, 7), (460, 1.25), (1004, b"\x00")])
    doc.header["$CLAYER"] = "Walls"
    doc.saveas(f"{folder}/{version}.dxf")
    doc.saveas(f"{folder}/{version}-bin.dxf", fmt="bin")


def strict(path):
    ezdxf.readfile(path)
    print("strict ok")


def tags_of(doc, seed):
    """Exported tags of every object read from the file (ezdxf gives objects that it creates
    while loading, such as the SEQEND of an INSERT, handles from $HANDSEED on)."""
    out = {}
    for e in doc.entitydb.values():
        if int(e.dxf.handle, 16) >= seed:
            continue
        tc = TagCollector(dxfversion=doc.dxfversion)
        e.export_dxf(tc)
        out[e.dxf.handle] = (e.dxftype(), tc.tags)
    return out


def compare(before_path, after_path):
    before = ezdxf.readfile(before_path)
    after = ezdxf.readfile(after_path)
    layer_head = after.layers.head.dxf.handle
    a_tags = tags_of(after, int(after.header["$HANDSEED"], 16))
    b_tags = tags_of(before, int(before.header["$HANDSEED"], 16))
    problems = 0
    for handle, (kind, tags) in b_tags.items():
        if handle == layer_head:
            continue
        if handle not in a_tags:
            print(f"missing {kind} {handle}")
            problems += 1
        elif a_tags[handle] != (kind, tags):
            print(f"changed {kind} {handle}")
            problems += 1
    b_handles = set(b_tags.keys())
    added = sorted(a_tags[h][0] for h in a_tags if h not in b_handles)
    counts = {}
    for k in added:
        counts[k] = counts.get(k, 0) + 1
    print("added " + " ".join(f"{k}={v}" for k, v in sorted(counts.items())))
    print(f"original objects={len(b_handles)} problems={problems}")


def linediff(before_path, after_path):
    with open(before_path, "rb") as f:
        a = f.read().split(b"\n")
    with open(after_path, "rb") as f:
        b = f.read().split(b"\n")
    sm = difflib.SequenceMatcher(None, a, b, autojunk=False)
    kept = 0
    for op, i1, i2, j1, j2 in sm.get_opcodes():
        if op == "equal":
            kept += i2 - i1
        elif op in ("replace", "delete"):
            for i in range(i1, i2):
                # the line before a value line is its group code; show the context
                print(f"changed line {i + 1}: {a[i - 1].strip().decode('latin-1')} {a[i].strip().decode('latin-1')}")
    print(f"kept {kept} of {len(a)}")


if __name__ == "__main__":
    cmd = sys.argv[1]
    if cmd == "inspect":
        inspect(sys.argv[2])
    elif cmd == "make":
        make(sys.argv[2])
    elif cmd == "compare":
        compare(sys.argv[2], sys.argv[3])
    elif cmd == "linediff":
        linediff(sys.argv[2], sys.argv[3])
    elif cmd == "twins":
        twins(sys.argv[2], sys.argv[3])
    elif cmd == "strict":
        strict(sys.argv[2])
    else:
        sys.exit("unknown command " + cmd)
