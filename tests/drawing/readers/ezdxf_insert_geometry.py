#!/usr/bin/python3
"""Prints the geometry every INSERT of a DXF file's model space places, as
ezdxf's virtual entities give it (nested inserts and lightweight polylines
exploded too), one line per curve in world coordinates rounded to 6
decimals: LINE start end; CIRCLE centre radius; ARC centre radius, the two
ends in ascending order and the middle of the sweep; ELLIPSE centre and
both radii. Exits 77 when ezdxf is missing."""
import math
import sys

try:
    import ezdxf
except ImportError:
    sys.exit(77)


def num(v):
    r = round(float(v), 6)
    return "0" if r == 0 else f"{r:.6f}"


def pt(v):
    return " ".join(num(c) for c in (v[0], v[1]))


def ends(a, b):
    return " ".join(sorted([pt(a), pt(b)]))


def flatten(entity, out):
    for e in entity.virtual_entities():
        t = e.dxftype()
        if t in ("INSERT", "LWPOLYLINE", "POLYLINE"):
            flatten(e, out)
        else:
            out.append(e)


def describe(e):
    t = e.dxftype()
    if t == "LINE":
        return f"LINE {pt(e.dxf.start)} {pt(e.dxf.end)}"
    if t == "CIRCLE":
        c = e.ocs().to_wcs(e.dxf.center)
        return f"CIRCLE {pt(c)} {num(e.dxf.radius)}"
    if t == "ARC":
        ocs = e.ocs()
        c = e.dxf.center
        r = e.dxf.radius
        s, f = e.dxf.start_angle, e.dxf.end_angle
        sweep = (f - s) % 360.0
        m = math.radians(s + sweep / 2.0)
        mid = ocs.to_wcs((c[0] + r * math.cos(m), c[1] + r * math.sin(m), c[2]))
        # The ends ezdxf gives are in world coordinates already.
        start = e.start_point
        end = e.end_point
        return f"ARC {pt(ocs.to_wcs(c))} {num(r)} {ends(start, end)} {pt(mid)}"
    if t == "ELLIPSE":
        major = e.dxf.major_axis.magnitude
        return f"ELLIPSE {pt(e.dxf.center)} {num(major)} {num(major * e.dxf.ratio)}"
    return t


doc = ezdxf.readfile(sys.argv[1])
for insert in doc.modelspace().query("INSERT"):
    found = []
    flatten(insert, found)
    for e in found:
        print(describe(e))
