#!/usr/bin/python3
"""Prints the DIMENSION entities of a DXF file as ezdxf reads them: one line
each, the handle, the type (group 70), the points of groups 10 to 16 as the
file holds them, the measurement (42), the rotation (50, degrees), the
extrusion and the texts of the dimension's block, reals to 6 decimals.
Exits 77 when ezdxf is missing."""
import sys

try:
    import ezdxf
except ImportError:
    sys.exit(77)


def num(v):
    r = round(float(v), 6)
    return "0" if r == 0 else repr(r)


def vec(v):
    return num(v[0]) + "," + num(v[1])


POINTS = [("defpoint", 10), ("text_midpoint", 11), ("insert", 12), ("defpoint2", 13),
          ("defpoint3", 14), ("defpoint4", 15), ("defpoint5", 16)]

sys.stdout.reconfigure(encoding="utf-8")
doc = ezdxf.readfile(sys.argv[1])
for e in doc.modelspace():
    if e.dxftype() != "DIMENSION":
        continue
    d = e.dxf
    fields = [d.handle, str(d.dimtype)]
    for name, code in POINTS:
        if d.hasattr(name):
            fields.append(f"{code}={vec(d.get(name))}")
    if d.hasattr("actual_measurement"):
        fields.append(f"42={num(d.actual_measurement)}")
    if d.hasattr("angle"):
        fields.append(f"50={num(d.angle)}")
    if d.hasattr("extrusion"):
        fields.append("210=" + ",".join(num(c) for c in d.extrusion))
    texts = []
    if d.hasattr("geometry") and d.geometry in doc.blocks:
        for b in doc.blocks.get(d.geometry):
            if b.dxftype() == "TEXT":
                texts.append(b.dxf.text)
            elif b.dxftype() == "MTEXT":
                texts.append(b.plain_text())
    fields.append("text=" + "|".join(texts))
    print(" ".join(fields))
