# Angles about one vertex, each picked at its text.
# Three lines from (0,0) at 0, 30 and 75 degrees, dimensioned 30 and 45
# (the inner angles) and 75 (the outer one): the 30 and the 75 prompt their
# own values; the 45 follows from the two others and says so. The 75 made
# 80 turns line 31 to 80 degrees at its length, 40 (line 33 follows its
# end); line 30 stays at 30, so the inner 45 becomes 50 and the inner angles
# still add up to the outer one.
# Two lines from (100,0), the base 37 and the edge 38 at 55 degrees,
# dimensioned on both sides, 55 and 125: each prompts the angle it shows.
# The 125 (the supplement, measured on the same two lines) made 120 turns
# the same edge as the 55 does, to 60 degrees; its top end slides along the
# top edge 39, and the 55 on the other side becomes 60.
# An arc about (0,-80) sweeping 0 to 40 degrees, its sweep dimensioned by
# three points with no line along the legs: made 45, the arc sweeps 0 to 45
# about the same centre at the same radius.
import math

from e2e_check import *


def direction(handle):
    line = entity(saved, handle)
    s, e = xy(line.dxf.start), xy(line.dxf.end)
    return math.degrees(math.atan2(e[1] - s[1], e[0] - s[0]))


saved, opened = drawings()
expect_line(saved, "2F", (0, 0), (60, 0))
expect("line 30 direction", direction("30"), 30)
expect("line 31 direction", direction("31"), 80)
expect_line(saved, "31", (0, 0), (40 * math.cos(math.radians(80)), 40 * math.sin(math.radians(80))))
expect("line 38 direction", direction("38"), 60)
expect("the 125 side of line 38", 180 - direction("38"), 120)
expect_line(saved, "37", (100, 0), (160, 0))
top = xy(entity(saved, "38").dxf.end)
expect("line 38 ends on the top edge", top[1], 40 * math.sin(math.radians(55)))
for handle, text in (("34", "30%%d"), ("35", "50%%d"), ("36", "80%%d"), ("3B", "60%%d"), ("3C", "120%%d")):
    expect_equal(f"dimension {handle} text", block_texts(saved, entity(saved, handle)), [text])
arc = entity(saved, "3D")
expect("arc 3D", (*xy(arc.dxf.center), arc.dxf.radius, arc.dxf.start_angle, arc.dxf.end_angle), (0, -80, 30, 0, 45), 1e-9)
expect_equal("dimension 3E text", block_texts(saved, entity(saved, "3E")), ["45%%d"])
expect_relations_kept(saved, opened)
done()
