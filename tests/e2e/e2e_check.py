"""Measures of a saved drawing for the check.py of an end-to-end case.

A check reads the saved drawing (and the opened one) with ezdxf, states the
values computed by hand with `expect_*`, and ends with `done()`, which prints
every difference and ends with status 1 when there was one.
"""
import math
import sys

import ezdxf

TOL = 1e-9
_failures = []


def drawings():
    """The saved and the opened drawing, as the runner passes them."""
    return ezdxf.readfile(sys.argv[1]), ezdxf.readfile(sys.argv[2])


def entity(doc, handle):
    e = doc.entitydb.get(handle)
    if e is None or not e.is_alive:
        _failures.append(f"no entity {handle}")
    return e


def xy(v):
    return (float(v[0]), float(v[1]))


def expect(label, have, want, tol=TOL):
    """have and want: numbers, or tuples of numbers, compared within tol."""
    hs = have if isinstance(have, (tuple, list)) else (have,)
    ws = want if isinstance(want, (tuple, list)) else (want,)
    if len(hs) != len(ws) or any(not math.isclose(h, w, rel_tol=0.0, abs_tol=tol) for h, w in zip(hs, ws)):
        _failures.append(f"{label}: {have}, expected {want}")


def expect_equal(label, have, want):
    if have != want:
        _failures.append(f"{label}: {have!r}, expected {want!r}")


def expect_line(doc, handle, start, end, tol=TOL):
    e = entity(doc, handle)
    if e is not None:
        expect(f"line {handle}", xy(e.dxf.start) + xy(e.dxf.end), tuple(start) + tuple(end), tol)


def expect_circle(doc, handle, centre, radius, tol=TOL):
    e = entity(doc, handle)
    if e is not None:
        expect(f"{e.dxftype().lower()} {handle} centre", xy(e.dxf.center), tuple(centre), tol)
        expect(f"{e.dxftype().lower()} {handle} radius", e.dxf.radius, radius, tol)


def expect_plate(doc, width, height, handles=("20", "21", "22", "23")):
    """The four edges of a plate with its corner at the origin, drawn
    bottom, right, top, left, each from the end of the one before."""
    corners = [(0, 0), (width, 0), (width, height), (0, height)]
    for i, handle in enumerate(handles):
        expect_line(doc, handle, corners[i], corners[(i + 1) % 4])


def block_texts(doc, dimension):
    """The texts the dimension's block shows."""
    block = doc.blocks.get(dimension.dxf.geometry)
    if block is None:
        return []
    return [t.dxf.text for t in block if t.dxftype() in ("TEXT", "MTEXT")]


def expect_dimension(doc, handle, measurement, text=None, tol=TOL):
    """The dimension measures `measurement` from its own definition points,
    and its block shows `text` (when given)."""
    e = entity(doc, handle)
    if e is None:
        return
    expect(f"dimension {handle} measurement", e.get_measurement(), measurement, tol)
    if text is not None:
        expect_equal(f"dimension {handle} text", block_texts(doc, e), [text])


def tangent_to(line_start, line_end, centre, radius, tol=TOL):
    """Whether the line through the two points touches the circle."""
    (x1, y1), (x2, y2), (cx, cy) = line_start, line_end, centre
    length = math.hypot(x2 - x1, y2 - y1)
    distance = abs((x2 - x1) * (y1 - cy) - (y2 - y1) * (x1 - cx)) / length
    return math.isclose(distance, radius, abs_tol=tol)


def fail(text):
    _failures.append(text)


def done():
    for f in _failures:
        print(f)
    sys.exit(1 if _failures else 0)
