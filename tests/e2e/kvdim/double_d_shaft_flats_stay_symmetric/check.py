# A shaft R10 about (51,30) with flats at x = 47 and x = 55, their distance
# (8) and the diameter dimensioned, the centre lines drawn in CENTER (not a
# centre-line linetype of the default settings). The flats made 10 apart
# stay symmetric about the axis: nothing ties the axis to the part origin, so
# the flat nearer the origin keeps its place, the other moves to 57 and the
# axis, the arcs and the centre lines follow it to x = 52. The arcs keep
# radius 10 and meet the flats at their ends (y = 30 +- sqrt(75)).
import math
from e2e_check import *

saved, opened = drawings()
h = math.sqrt(75)
expect_line(saved, "20", (57, 30 - h), (57, 30 + h))
expect_line(saved, "22", (47, 30 + h), (47, 30 - h))
for handle in ("21", "23"):
    arc = entity(saved, handle)
    expect(handle + ": centre and radius", xy(arc.dxf.center) + (arc.dxf.radius,), (52, 30, 10))
right, left = entity(saved, "21"), entity(saved, "23")
expect("right arc: ends", (right.dxf.start_angle % 360, right.dxf.end_angle % 360), (300, 60))
expect("left arc: ends", (left.dxf.start_angle % 360, left.dxf.end_angle % 360), (120, 240))
expect_line(saved, "24", (52, 17), (52, 43))
expect_line(saved, "25", (39, 30), (65, 30))
expect_dimension(saved, "30", 10, "10")
expect_relations_kept(saved, opened)
done()
