#!/usr/bin/python3
# SPDX-License-Identifier: GPL-3.0-or-later
"""Small drawings for the drawing window's picture tests, one per entity type, made with ezdxf
(an independent DXF library) the way other programs write them, and what their pictures must
show: probes in drawing units where a colour must be (or must not be) drawn.

Usage: entity_cases.py FOLDER
Writes FOLDER/NAME.dxf for every case and FOLDER/cases.json:
  [{"name": ..., "probes": [...], "extent": [x0, y0, x1, y1] (optional), "fills_view": true
    (optional: what is drawn spans the picture, up to the margin, one way or the other)}, ...]
A probe: {"x": .., "y": .., "rgb": "ff0000" (or "ink": anything but the background), "on": true
(the colour must be within "radius" pixels) or false (must not), "what": ..., and optionally
"dx", "dy" (pixels added after placing the point), "zoom" (of the picture about its middle,
after zooming to the extents), "lineweights" (drawn with lineweights shown)}.
"""
import json
import math
import os
import struct
import sys

import ezdxf
from ezdxf.math import Vec2, Vec3
from ezdxf.render.mleader import ConnectionSide

RED, YELLOW, GREEN, CYAN, BLUE, MAGENTA = 1, 2, 3, 4, 5, 6
RGB = {RED: "ff0000", YELLOW: "ffff00", GREEN: "00ff00", CYAN: "00ffff", BLUE: "0000ff", MAGENTA: "ff00ff"}

cases = []


def case(name, version="R2018"):
    """Decorator: the function fills a new drawing's model space and returns its probes."""

    def wrap(build):
        doc = ezdxf.new(version, setup=True)
        result = build(doc, doc.modelspace())
        probes, extra = (result, {}) if isinstance(result, list) else result
        doc.saveas(os.path.join(folder, name + ".dxf"))
        cases.append({"name": name, "probes": probes, **extra})
        return build

    return wrap


def on(x, y, colour, what, radius=1, **more):
    return {"x": x, "y": y, "rgb": RGB.get(colour, colour), "on": True, "radius": radius, "what": what, **more}


def off(x, y, colour, what, radius=1, **more):
    return {"x": x, "y": y, "rgb": RGB.get(colour, colour), "on": False, "radius": radius, "what": what, **more}


def frame(msp, x0, y0, x1, y1):
    """A magenta frame that fixes the extents, so that probes land on known pixels."""
    msp.add_lwpolyline([(x0, y0), (x1, y0), (x1, y1), (x0, y1)], close=True, dxfattribs={"color": MAGENTA})


folder = sys.argv[1]
os.makedirs(folder, exist_ok=True)


@case("spline_control_points")
def _(doc, msp):
    frame(msp, -5, -25, 35, 25)
    s = msp.add_open_spline([(0, 0), (10, 20), (20, -20), (30, 0)], degree=3, dxfattribs={"color": RED})
    curve = s.construction_tool()
    probes = [on(*p.vec2, RED, "the B-spline at parameter %g" % t) for t, p in
              zip((0.2, 0.4, 0.5, 0.6, 0.8), (curve.point(t * curve.max_t) for t in (0.2, 0.4, 0.5, 0.6, 0.8)))]
    return probes + [off(10, 20, RED, "a control point off the curve", 3)]


@case("spline_rational")
def _(doc, msp):
    # A quarter circle of radius 20 as a NURBS: the weights pull the curve onto the circle.
    frame(msp, -5, -5, 25, 25)
    msp.add_rational_spline([(20, 0), (20, 20), (0, 20)], weights=[1, math.sqrt(0.5), 1], degree=2,
                            dxfattribs={"color": GREEN})
    c = 20 * math.sqrt(0.5)
    return [on(c, c, GREEN, "the circle at 45 degrees"), off(15, 15, GREEN, "where the curve without weights runs", 1)]


@case("spline_fit_points")
def _(doc, msp):
    frame(msp, -5, -15, 45, 15)
    fit = [(0, 0), (10, 8), (20, 0), (30, -8), (40, 0)]
    s = msp.add_spline(fit, dxfattribs={"color": CYAN})
    s.control_points = []   # as writers that keep only the fit points leave it
    s.knots = []
    return [on(x, y, CYAN, "fit point (%g, %g)" % (x, y)) for x, y in fit] + [off(20, 8, CYAN, "off the curve", 2)]


@case("hatch_solid_with_island")
def _(doc, msp):
    frame(msp, -5, -5, 45, 45)
    h = msp.add_hatch(color=GREEN)
    h.paths.add_polyline_path([(0, 0), (40, 0), (40, 40), (0, 40)], is_closed=True, flags=1)
    h.paths.add_polyline_path([(10, 10), (30, 10), (30, 30), (10, 30)], is_closed=True, flags=16)
    h.paths.add_polyline_path([(17, 17), (23, 17), (23, 23), (17, 23)], is_closed=True, flags=0)
    return [on(5, 5, GREEN, "inside the outer ring", 0), off(13, 13, GREEN, "inside the island", 1),
            on(20, 20, GREEN, "inside the island's island", 0), off(42, 20, GREEN, "outside")]


@case("hatch_pattern_lines")
def _(doc, msp):
    frame(msp, -5, -5, 45, 45)
    h = msp.add_hatch(color=YELLOW)
    h.set_pattern_fill("ANSI31", color=YELLOW, scale=2)   # lines at 45 degrees, 3.175 * 2 apart
    h.paths.add_polyline_path([(0, 0), (40, 0), (40, 40), (0, 40)], is_closed=True)
    line = h.pattern.lines[0]
    base, offset = Vec2(line.base_point), Vec2(line.offset)
    d = Vec2.from_deg_angle(line.angle)
    probes = []
    for k in (2, 5, 8):
        p = base + offset * k
        t = (Vec2(20, 20) - p).dot(d)   # the point of line k nearest the middle
        q = p + d * t
        if 2 < q.x < 38 and 2 < q.y < 38:
            probes.append(on(q.x, q.y, YELLOW, "pattern line %d" % k))
    mid = base + offset * 5.5   # half way between two lines
    q = mid + d * (Vec2(20, 20) - mid).dot(d)
    probes.append(off(q.x, q.y, YELLOW, "between two pattern lines", 1))
    probes.append(off(45, 20, YELLOW, "outside the boundary"))
    return probes


@case("hatch_edge_path")
def _(doc, msp):
    # Lines, an arc, an elliptic arc and a spline bound a solid hatch.
    frame(msp, -25, -25, 45, 45)
    h = msp.add_hatch(color=BLUE)
    ep = h.paths.add_edge_path()
    ep.add_line((0, 0), (20, 0))
    ep.add_arc((20, 10), 10, -90, 90)                  # bulges out to x = 30
    ep.add_line((20, 20), (0, 20))
    ep.add_ellipse((0, 10), (0, 10), 0.5, 0, 180)      # from (0, 20) round x = -5 to (0, 0)
    ep.add_line((0, 0), (0, 0))
    h2 = msp.add_hatch(color=RED)
    sp = h2.paths.add_edge_path()
    sp.add_spline(control_points=[(0, -20), (10, -10), (20, -20)], degree=2, knot_values=[0, 0, 0, 1, 1, 1])
    sp.add_line((20, -20), (0, -20))
    return [on(28, 10, BLUE, "inside the arc edge", 0), off(32, 10, BLUE, "beyond the arc edge"),
            on(-4, 10, BLUE, "inside the elliptic edge", 0), off(-7, 10, BLUE, "beyond the elliptic edge"),
            on(10, -16, RED, "under the spline edge", 0), off(10, -13, RED, "above the spline edge's top")]


@case("leader_with_arrowhead")
def _(doc, msp):
    frame(msp, -5, -5, 45, 25)
    doc.dimstyles.get("Standard").dxf.dimasz = 4
    msp.add_leader([(0, 0), (20, 20), (40, 20)], dimstyle="Standard", dxfattribs={"color": RED})
    # The closed filled arrow, 4 long and 4/3 wide at its end, lies along the first segment from
    # its tip: 3.5 along the line it is 0.58 wide on either side.
    along, across = Vec2(1, 1).normalize(), Vec2(1, -1).normalize()
    beside = along * 3.5 + across * 0.4
    other = along * 3.5 - across * 0.4
    return [on(30, 20, RED, "the leader's second segment"), on(10, 10, RED, "the first segment"),
            on(beside.x, beside.y, RED, "the arrowhead beside the line", 0),
            on(other.x, other.y, RED, "the arrowhead's other side", 0),
            off(along.x * 3.5 + across.x, along.y * 3.5 + across.y, RED, "beyond the arrowhead's side", 0)]


@case("multileader_text")
def _(doc, msp):
    frame(msp, -5, -5, 60, 30)
    ml = msp.add_multileader_mtext("Standard", dxfattribs={"color": CYAN})
    ml.set_content("NOTE", char_height=4)
    ml.set_arrow_properties(size=4)
    ml.add_leader_line(ConnectionSide.left, [Vec2(0, 0)])
    ml.build(insert=Vec2(30, 20))
    return [on(0, 0, CYAN, "the arrow's tip"), on(1.5, 1.0, CYAN, "the arrowhead", 1), {**on(38, 20, "ink", "the text", 6)}]


@case("mline_with_style")
def _(doc, msp):
    frame(msp, -5, -10, 45, 10)
    style = doc.mline_styles.new("TWOCOLOURS")
    style.elements.append(2, RED)
    style.elements.append(-2, GREEN)
    style.dxf.flags = 256   # a square cap at the end
    msp.add_mline([(0, 0), (40, 0)], dxfattribs={"style_name": "TWOCOLOURS", "justification": 1})
    return [on(20, 2, RED, "the upper element"), on(20, -2, GREEN, "the lower element"),
            off(20, 0, RED, "no line on the middle"), on(40, 0, RED, "the end cap", 1)]


@case("rays_and_xlines")
def _(doc, msp):
    frame(msp, -10, -10, 10, 10)
    msp.add_ray((0, 0), (1, 0), dxfattribs={"color": RED})
    msp.add_xline((0, 5), (0, 1), dxfattribs={"color": GREEN})
    # The extents come from the frame; the lines run on to the picture's edges.
    return [on(9.5, 0, RED, "the ray towards the right"), off(-9, 0, RED, "nothing behind the ray's start"),
            on(0, 9.5, GREEN, "the xline upwards"), on(0, -9.5, GREEN, "the xline downwards"),
            on(60, 0, RED, "the ray far beyond the extents", zoom=0.1),
            on(0, -80, GREEN, "the xline far beyond the extents", zoom=0.1)]


@case("dimension_from_its_block")
def _(doc, msp):
    frame(msp, -5, -5, 45, 20)
    msp.add_linear_dim(base=(0, 10), p1=(0, 0), p2=(40, 0), dimstyle="Standard", dxfattribs={"color": YELLOW}).render()
    return [on(10, 10, YELLOW, "the dimension line"), on(0, 5, YELLOW, "the first extension line"),
            {**on(20, 10, "ink", "the measurement", 3)}]


def without_block(doc, dim):
    """As writers that leave out the dimension's picture: no block, only definition points."""
    name = dim.dxf.geometry
    doc.blocks.delete_block(name, safe=False)
    dim.dxf.geometry = "*D999"


@case("dimensions_without_blocks")
def _(doc, msp):
    frame(msp, -5, -25, 95, 25)
    ds = doc.dimstyles.get("Standard")
    ds.dxf.dimasz, ds.dxf.dimtxt, ds.dxf.dimtad, ds.dxf.dimexo = 2, 2, 1, 0.5
    dim = msp.add_linear_dim(base=(0, 10), p1=(0, 0), p2=(40, 0), dimstyle="Standard", dxfattribs={"color": YELLOW})
    dim.render()
    without_block(doc, dim.dimension)
    arc = msp.add_arc_dim_3p(base=(70, 15), center=(70, 0), p1=(80, 0), p2=(60, 0), dimstyle="Standard",
                             dxfattribs={"color": GREEN})
    arc.render()
    without_block(doc, arc.dimension)
    msp.add_arc((70, 0), 10, 0, 180, dxfattribs={"color": RED})
    return [on(20, 10, YELLOW, "the linear dimension line"), on(0, 5, YELLOW, "its first extension line"),
            on(40, 5, YELLOW, "its second extension line"), on(1.0, 10.2, YELLOW, "its first arrowhead", 1),
            {**on(20, 12.5, "ink", "its measurement above the line", 3)},
            on(70, 15, GREEN, "the arc length's dimension arc"), on(85, 0.6, GREEN, "its extension line", 1)]


@case("mesh_edges")
def _(doc, msp):
    frame(msp, -5, -5, 25, 25)
    mesh = msp.add_mesh(dxfattribs={"color": RED})
    with mesh.edit_data() as md:
        md.vertices = [(0, 0, 0), (20, 0, 0), (20, 20, 0), (0, 20, 0)]
        md.faces = [[0, 1, 2], [0, 2, 3]]
    return [on(10, 0, RED, "a boundary edge"), on(10, 10, RED, "the shared diagonal"), off(15, 5, RED, "inside a face", 1)]


@case("polyline_widths")
def _(doc, msp):
    frame(msp, -5, -5, 45, 45)
    msp.add_lwpolyline([(0, 0), (40, 0), (40, 40)], dxfattribs={"const_width": 4, "color": RED})
    msp.add_lwpolyline([(0, 20, 8, 0), (30, 20, 0, 0)], format="xyse", dxfattribs={"color": GREEN})
    old = msp.add_polyline2d([(0, 35), (20, 35)], dxfattribs={"color": YELLOW, "default_start_width": 2,
                                                               "default_end_width": 2})
    return [on(20, 1.8, RED, "inside the band, off the centre line", 0), off(20, 2.8, RED, "beyond the band"),
            on(41.8, -1.8, RED, "the mitred outer corner", 0), on(1, 23.6, GREEN, "the wide start of the taper", 0),
            off(28, 23.6, GREEN, "the narrow end of the taper"), on(10, 35.8, YELLOW, "the old-style polyline's band", 0)]


@case("attribute_definitions")
def _(doc, msp):
    frame(msp, -5, -5, 45, 25)
    msp.add_attdef("TAGOUTSIDE", insert=(0, 15), dxfattribs={"height": 3, "color": GREEN})
    blk = doc.blocks.new("WITHATT")
    blk.add_attdef("TAGINSIDE", insert=(0, 0), dxfattribs={"height": 3, "color": RED})
    blk.add_line((0, -1), (10, -1), dxfattribs={"color": YELLOW})
    msp.add_blockref("WITHATT", (0, 0))
    return [{**on(5, 16.5, GREEN, "the tag of a definition in model space", 3)},
            off(5, 1.5, RED, "no tag of the definition inside the reference", 4), on(5, -1, YELLOW, "the block's line")]


@case("attributes_follow_their_reference")
def _(doc, msp):
    # A reference on a layer that is off hides its attributes, whatever their own layer.
    frame(msp, -5, -5, 45, 25)
    doc.layers.add("HIDDEN", color=RED).off()
    doc.layers.add("NOTES", color=GREEN)
    blk = doc.blocks.new("MARK")
    blk.add_attdef("NO", insert=(0, 0), dxfattribs={"height": 3})
    blk.add_line((0, -1), (10, -1))
    for x, layer in ((0, "HIDDEN"), (25, "0")):
        ref = msp.add_blockref("MARK", (x, 10), dxfattribs={"layer": layer})
        ref.add_attrib("NO", "P%d" % x, insert=(x, 10), dxfattribs={"layer": "NOTES", "height": 3})
    return [off(2, 11.5, GREEN, "the attribute of the hidden reference", 3),
            {**on(27, 11.5, GREEN, "the attribute of the shown reference", 3)}]


@case("mtext_turned_by_its_angle")
def _(doc, msp):
    frame(msp, -10, -5, 30, 35)
    msp.add_mtext("UPWARDS", dxfattribs={"char_height": 3, "insert": (0, 0), "rotation": 90, "color": YELLOW,
                                         "attachment_point": 7})
    # Bottom left at the insertion point, turned a quarter: the letters run up the page.
    return [{**on(-1.5, 10, YELLOW, "the text above its insertion point", 2)},
            off(10, 1.5, YELLOW, "nothing where the text would run unturned", 4)]


@case("dimensions_of_circles_and_angles")
def _(doc, msp):
    frame(msp, -25, -25, 95, 25)
    ds = doc.dimstyles.get("Standard")
    ds.dxf.dimasz, ds.dxf.dimtxt = 2, 2
    msp.add_circle((0, 0), 10, dxfattribs={"color": RED})
    dims = [msp.add_radius_dim((0, 0), radius=10, angle=45, dimstyle="Standard", dxfattribs={"color": YELLOW}),
            msp.add_diameter_dim((0, 0), radius=10, angle=-60, dimstyle="Standard", dxfattribs={"color": GREEN}),
            msp.add_angular_dim_3p(base=(55, 12), center=(50, 0), p1=(70, 0), p2=(50, 20), dimstyle="Standard",
                                   dxfattribs={"color": CYAN}),
            msp.add_ordinate_x_dim(feature_location=(80, 0), offset=(0, 15), origin=(70, 0),
                                   dimstyle="Standard", dxfattribs={"color": BLUE})]
    for d in dims:
        d.render()
        without_block(doc, d.dimension)
    r45 = Vec2.from_deg_angle(45) * 10
    d60 = Vec2.from_deg_angle(-60) * 5
    arc = Vec2(50, 0) + Vec2.from_deg_angle(45) * 13
    # The radius text stands outside the circle: the line runs from it to the circle.
    return [on(r45.x * 1.05, r45.y * 1.05, YELLOW, "the radius line", 1),
            on(d60.x, d60.y, GREEN, "the diameter line", 1), on(-d60.x, -d60.y, GREEN, "its other half", 1),
            on(arc.x, arc.y, CYAN, "the angle's dimension arc", 1),
            on(80, 8, BLUE, "the ordinate's leader", 1)]


def proxy_stream(commands):
    body = b"".join(struct.pack("<2L", 8 + len(data), kind) + data for kind, data in commands)
    return struct.pack("<2L", 8 + len(body), len(commands)) + body


def polyline(points):
    return struct.pack("<L", len(points)) + b"".join(struct.pack("<3d", x, y, 0) for x, y in points)


def padded(s):
    b = s.encode("ascii") + b"\0"
    return b + b"\0" * ((4 - len(b) % 4) % 4)


def add_proxy(msp, dxftype, data, colour):
    """An entity of a type the window does not know, carrying only its proxy graphics."""
    from ezdxf.entities import DXFTagStorage
    from ezdxf.lldxf.tags import Tags
    from ezdxf.lldxf.types import DXFTag, DXFBinaryTag
    tags = [DXFTag(0, dxftype), DXFTag(5, msp.doc.entitydb.next_handle()), DXFTag(330, msp.layout_key),
            DXFTag(100, "AcDbEntity"),
            DXFTag(8, "0"), DXFTag(62, colour), DXFTag(160, len(data))]
    tags += [DXFBinaryTag(310, data[i:i + 127]) for i in range(0, len(data), 127)]
    entity = DXFTagStorage.load(ezdxf.lldxf.extendedtags.ExtendedTags(Tags(tags)))
    msp.doc.entitydb.add(entity)
    msp.add_entity(entity)


@case("proxy_graphics")
def _(doc, msp):
    frame(msp, -5, -5, 45, 25)
    circle = struct.pack("<3dd3d", 10, 10, 0, 5, 0, 0, 1)
    text = struct.pack("<3d3d3d3d", 25, 15, 0, 0, 0, 1, 1, 0, 0, 3, 1, 0) + padded("PROXY")
    good = proxy_stream([(6, polyline([(0, 0), (40, 0)])), (2, circle), (14, struct.pack("<L", GREEN)),
                         (7, polyline([(25, 2), (35, 2), (35, 8)])), (10, text)])
    add_proxy(msp, "AECC_SURVEY_THING", good, RED)
    # A stream cut off inside its second command: the first is still drawn.
    cut = proxy_stream([(6, polyline([(0, 20), (40, 20)])), (6, polyline([(0, 22), (40, 22)]))])[:-20]
    cut = struct.pack("<2L", len(cut), 2) + cut[8:]
    add_proxy(msp, "AECC_SURVEY_THING", cut, YELLOW)
    return [on(20, 0, RED, "the polyline"), on(15, 10, RED, "the circle's rightmost point"),
            on(35, 5, GREEN, "the polygon in the colour the stream sets"), {**on(30, 16.5, "ink", "the text", 3)},
            on(20, 20, YELLOW, "the part before the damage")]


@case("lineweights", version="R2018")
def _(doc, msp):
    frame(msp, -5, -5, 45, 25)
    doc.layers.add("HEAVY", color=GREEN, lineweight=200)   # 2 mm: 8 pixels
    msp.add_line((0, 0), (40, 0), dxfattribs={"color": RED, "lineweight": 100})   # 1 mm: 4 pixels
    msp.add_line((0, 20), (40, 20), dxfattribs={"layer": "HEAVY"})
    probes = []
    for y, colour, pixels in ((0, RED, 4), (20, GREEN, 8)):
        what = "a line of %d pixels" % pixels
        probes += [on(20, y, colour, what + ": its edge", 0, dy=pixels // 2 - 1, lineweights=True),
                   on(20, y, colour, what + ": its other edge", 0, dy=-(pixels // 2 - 1), lineweights=True),
                   off(20, y, colour, what + ": beyond it", 0, dy=pixels // 2 + 2, lineweights=True),
                   off(20, y, colour, what + ": one pixel wide when lineweights are off", 0, dy=2)]
    return probes


@case("extents_of_a_flat_arc")
def _(doc, msp):
    # Radius 1473.7, sweeping 0.19 degrees: the view must fit the arc, not its circle.
    msp.add_arc((0, 0), 1473.7, 45, 45.19, dxfattribs={"color": RED})
    a0, a1 = math.radians(45), math.radians(45.19)
    pts = [(1473.7 * math.cos(a), 1473.7 * math.sin(a)) for a in (a0, (a0 + a1) / 2, a1)]
    xs, ys = [p[0] for p in pts], [p[1] for p in pts]
    return ([on(*pts[1], RED, "the arc's middle")], {"extent": [min(xs), min(ys), max(xs), max(ys)], "fills_view": True})


with open(os.path.join(folder, "cases.json"), "w") as f:
    json.dump(cases, f, indent=1)
