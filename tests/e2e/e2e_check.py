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


def _curves(doc):
    """The lines, arcs and circles of the model space by handle: a line as
    ("line", start, end), an arc or circle as ("arc", centre, radius, ends)."""
    out = {}
    for e in doc.modelspace():
        kind = e.dxftype()
        if kind == "LINE":
            out[e.dxf.handle] = ("line", xy(e.dxf.start), xy(e.dxf.end))
        elif kind in ("ARC", "CIRCLE"):
            ends = ()
            if kind == "ARC":
                ends = (xy(e.start_point), xy(e.end_point))
            out[e.dxf.handle] = ("arc", xy(e.dxf.center), e.dxf.radius, ends)
    return out


def _ends(curve):
    return (curve[1], curve[2]) if curve[0] == "line" else curve[3]


def _touch(a, b, tol):
    """Whether the curves touch: a line and a circle at the distance of its
    radius from the line, two circles at the sum or difference of radii."""
    if a[0] == "line" and b[0] == "line":
        return False
    if a[0] == "arc" and b[0] == "line":
        a, b = b, a
    if a[0] == "line":
        if math.dist(a[1], a[2]) <= tol:
            return False
        return tangent_to(a[1], a[2], b[1], b[2], tol)
    d = math.dist(a[1], b[1])
    if d <= tol:
        return False
    return math.isclose(d, a[2] + b[2], abs_tol=tol) or math.isclose(d, abs(a[2] - b[2]), abs_tol=tol)


def expect_relations_kept(saved, opened, tol=1e-5, near=1e-9, excused=()):
    """Every pair of curves that shared an end point in the opened drawing
    still shares it, and every line and circle, or two circles, that touched
    still touch, within `tol` (the module's lower length tolerance), for the
    curves present in both drawings. A relation counts when it held within
    `near` in the opened drawing. Pairs of handles in `excused` are not
    checked (the case says why). Returns the numbers of end pairs and
    touching pairs checked."""
    before, after = _curves(opened), _curves(saved)
    excused = {frozenset(p) for p in excused}
    handles = sorted(h for h in before if h in after)
    ends, touching = 0, 0
    for i, h in enumerate(handles):
        for k in handles[i + 1:]:
            if frozenset((h, k)) in excused:
                continue
            for m, p in enumerate(_ends(before[h])):
                for n, q in enumerate(_ends(before[k])):
                    if math.dist(p, q) <= near:
                        ends += 1
                        p2, q2 = _ends(after[h])[m], _ends(after[k])[n]
                        if math.dist(p2, q2) > tol:
                            fail(f"ends of {h} and {k} met at {p} and are now {p2}, {q2} apart")
            if _touch(before[h], before[k], near):
                touching += 1
                if not _touch(after[h], after[k], tol):
                    fail(f"{h} and {k} touched and no longer do")
    return ends, touching


def polyline_vertices(doc, handle):
    """The vertices of an LWPOLYLINE or POLYLINE as (x, y, bulge, flags)
    (flags 0 for an LWPOLYLINE) and whether it is closed; None when the
    entity is missing."""
    e = entity(doc, handle)
    if e is None:
        return None, False
    if e.dxftype() == "LWPOLYLINE":
        return [(x, y, b, 0) for x, y, b in e.get_points("xyb")], e.closed
    return [(v.dxf.location.x, v.dxf.location.y, v.dxf.bulge, v.dxf.flags) for v in e.vertices], e.is_closed


def expect_polyline(doc, handle, vertices, closed, tol=TOL):
    """The polyline's vertices, in order, are the (x, y, bulge) given, and it
    is closed or open as given."""
    have, is_closed = polyline_vertices(doc, handle)
    if have is None:
        return
    expect_equal(f"polyline {handle} closed", is_closed, closed)
    if len(have) != len(vertices):
        fail(f"polyline {handle}: {len(have)} vertices, expected {len(vertices)}")
        return
    for k, (h, w) in enumerate(zip(have, vertices), start=1):
        expect(f"polyline {handle} vertex {k}", h[:3], tuple(w), tol)


def raw_groups(path, handle):
    """The (code, text) groups of the entity with that handle, as the file
    holds them, from its group 0 to the next."""
    with open(path, encoding="utf-8", errors="replace") as f:
        lines = [line.strip() for line in f.read().splitlines()]
    groups = [(int(lines[i]), lines[i + 1]) for i in range(0, len(lines) - 1, 2)]
    for i, (code, text) in enumerate(groups):
        if code == 5 and text.upper() == handle.upper() and i > 0 and groups[i - 1][0] == 0:
            end = next((k for k in range(i + 1, len(groups)) if groups[k][0] == 0), len(groups))
            return groups[i - 1:end]
    return []


def style_overrides(groups):
    """The DSTYLE override list of a dimension's "ACAD" extended data, as
    (code, value) pairs."""
    out, inside = [], False
    for code, text in groups:
        if code == 1000 and text == "DSTYLE":
            inside = True
        elif inside and code == 1002 and text == "}":
            break
        elif inside and code != 1002:
            out.append((code, text))
    return out


def expect_radial_dimension_written(saved, opened, handle, measurement):
    """A radius or diameter dimension measures `measurement`, holds the same
    groups as the opened one (each once, in the same order; the measurement
    group 42 may be added) and the same style overrides."""
    expect_dimension(saved, handle, measurement)
    before, after = raw_groups(sys.argv[2], handle), raw_groups(sys.argv[1], handle)
    codes = lambda groups: [c for c, _ in groups if c < 1000 and c != 42]
    expect_equal(f"dimension {handle} group codes", codes(after), codes(before))
    expect_equal(f"dimension {handle} style overrides", style_overrides(after), style_overrides(before))


def fail(text):
    _failures.append(text)


def done():
    for f in _failures:
        print(f)
    sys.exit(1 if _failures else 0)
