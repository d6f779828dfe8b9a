#!/usr/bin/python3
"""Prints the model-space entities of a DXF file as ezdxf reads them: one
line each, handle, type, layer and the geometry rounded to 9 decimals
(angles in degrees). Exits 77 when ezdxf is missing."""
import sys

try:
    import ezdxf
except ImportError:
    sys.exit(77)


def num(v):
    r = round(float(v), 9)
    return "0" if r == 0 else repr(r)


def vec(v):
    return " ".join(num(c) for c in v)


doc = ezdxf.readfile(sys.argv[1])
for e in doc.modelspace():
    t = e.dxftype()
    d = e.dxf
    if t == "LINE":
        geo = f"{vec(d.start)} {vec(d.end)}"
    elif t == "CIRCLE":
        geo = f"{vec(d.center)} {num(d.radius)} {vec(d.extrusion)}"
    elif t == "ARC":
        geo = f"{vec(d.center)} {num(d.radius)} {num(d.start_angle)} {num(d.end_angle)} {vec(d.extrusion)}"
    elif t == "ELLIPSE":
        geo = f"{vec(d.center)} {vec(d.major_axis)} {num(d.ratio)} {num(d.start_param)} {num(d.end_param)}"
    else:
        geo = ""
    print(f"{d.handle} {t} {d.layer} {geo}".rstrip())
