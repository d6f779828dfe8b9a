#!/usr/bin/python3
"""Prints what ezdxf reads of a saved drawing's inserts and blocks: one line
per model-space INSERT or LINE, then each named block with its lines
(coordinates rounded to 6 decimals). Exits 77 when ezdxf is missing."""
import sys

try:
    import ezdxf
except ImportError:
    sys.exit(77)


def num(v):
    r = round(float(v), 6)
    return "0" if r == 0 else repr(r)


def xy(v):
    return f"{num(v[0])} {num(v[1])}"


def show(e, indent=""):
    t = e.dxftype()
    if t == "INSERT":
        print(f"{indent}INSERT {e.dxf.name} {xy(e.dxf.insert)}")
    elif t == "LINE":
        print(f"{indent}LINE {xy(e.dxf.start)} {xy(e.dxf.end)}")
    else:
        print(f"{indent}{t}")


doc = ezdxf.readfile(sys.argv[1])
for e in doc.modelspace():
    show(e)
for block in doc.blocks:
    if block.name.upper().startswith(("*MODEL", "*PAPER")) or block.name.startswith("*D"):
        continue
    print(f"BLOCK {block.name}")
    for e in block:
        show(e, "  ")
