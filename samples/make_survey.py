#!/usr/bin/python3
# SPDX-License-Identifier: GPL-3.0-or-later
"""Writes samples/survey.xlsx: a terrain survey of a few thousand points in projected metres.

Heading row (ID, Easting, Northing, Elevation, Description), point IDs as text in column A,
coordinates with millimetre precision in B:D, a short description in E (empty for most points).
The points lie on a jittered grid over a 900 m x 700 m site with a smooth hill and a valley, so
no two points coincide and the surface is well shaped. Deterministic: the same file every run.

Usage: /usr/bin/python3 samples/make_survey.py [OUT.xlsx] [COUNT]
"""
import math
import random
import sys

from openpyxl import Workbook


def terrain(x, y):
    hill = 38.0 * math.exp(-((x - 520) ** 2 + (y - 410) ** 2) / (2 * 190.0 ** 2))
    valley = -12.0 * math.exp(-((y - 0.35 * x - 80) ** 2) / (2 * 45.0 ** 2))
    slope = 0.018 * x + 0.009 * y
    ripple = 0.8 * math.sin(x / 37.0) * math.cos(y / 53.0)
    return 212.0 + hill + valley + slope + ripple


ORIGIN_E, ORIGIN_N = 482150.0, 5411320.0


def site_points(count, rng):
    """Yields (x, y, z) of `count` points on a jittered grid over the 900 m x 700 m site, in site
    metres (add ORIGIN_E, ORIGIN_N for projected ones), drawing from `rng` point by point so that a
    caller may draw more for each point in between."""
    width, height = 900.0, 700.0
    cols = max(2, int(round(math.sqrt(count * width / height))))
    rows = (count + cols - 1) // cols
    dx, dy = width / cols, height / rows
    n = 0
    for r in range(rows):
        for c in range(cols):
            if n == count:
                return
            n += 1
            x = (c + 0.5) * dx + rng.uniform(-0.35, 0.35) * dx
            y = (r + 0.5) * dy + rng.uniform(-0.35, 0.35) * dy
            yield x, y, terrain(x, y) + rng.uniform(-0.05, 0.05)


def main():
    out = sys.argv[1] if len(sys.argv) > 1 else "samples/survey.xlsx"
    count = int(sys.argv[2]) if len(sys.argv) > 2 else 3000
    rng = random.Random(20240611)
    descriptions = ["tree", "fence post", "manhole", "kerb", "spot height", "building corner"]

    wb = Workbook()
    ws = wb.active
    ws.title = "Survey"
    ws.append(["ID", "Easting", "Northing", "Elevation", "Description"])
    n = 0
    for x, y, z in site_points(count, rng):
        n += 1
        desc = rng.choice(descriptions) if rng.random() < 0.12 else None
        ws.append(["P%04d" % n, round(ORIGIN_E + x, 3), round(ORIGIN_N + y, 3), round(z, 3), desc])
    ws.column_dimensions["A"].width = 8
    for col in "BCD":
        ws.column_dimensions[col].width = 13
    ws.column_dimensions["E"].width = 16
    wb.save(out)
    print("wrote %s with %d points" % (out, n))


if __name__ == "__main__":
    main()
