# The flange's lug radius, R5 (dimension 10F0 on arc 10F8 at (30, 0)),
# made 6. The other lug (arc 1109 at (-30, 0)) keeps the same radius and
# follows; both lugs keep their centres, and the hub (circle 1103, radius 21
# at the origin) stays. Each outline line stays tangent to its lug and the
# hub: its normal at angle t from the x axis touches the lug at
# (30, 0) + 6 (cos t, sin t) and the hub at 21 (cos t, sin t), so
# 30 cos t = 21 - 6, cos t = 1/2, t = 60 degrees: the line 10F6 runs from
# (33, 3 sqrt 3) to (10.5, 10.5 sqrt 3), the others mirrored about the axes;
# the lug arcs now end at 60 degrees from the line of centres (they ended at
# acos(16/30) = 57.77). The slots, the holes and the bore stay.
# The three-quarter view below (lugs 1121 and 1133 at y = -80) is not
# checked: the load takes its left lug and hub for a belt drive (its fourth
# outline line is cut away, so it is no flange), and on this change that
# view's right lug moves 1.18 up while its left lug keeps radius 5.
import math

from e2e_check import *

saved, opened = drawings()
r3 = math.sqrt(3)
expect_circle(saved, "10F8", (30, 0), 6)
expect_circle(saved, "1109", (-30, 0), 6)
expect_circle(saved, "1103", (0, 0), 21)
lug = entity(saved, "10F8")
expect("lug arc angles", (lug.dxf.start_angle, lug.dxf.end_angle), (300, 60), 1e-7)
for handle, sx, sy in (("10F6", 1, 1), ("10F7", 1, -1), ("110E", -1, 1), ("1110", -1, -1)):
    expect_line(saved, handle, (sx * 33, sy * 3 * r3), (sx * 10.5, sy * 10.5 * r3), 1e-7)
    line = entity(saved, handle)
    if not tangent_to(xy(line.dxf.start), xy(line.dxf.end), (0, 0), 21, 1e-7):
        fail(f"{handle} no longer touches the hub")

for handle, centre, radius in (("1107", (30, 2), 1), ("1108", (30, -2), 1), ("10F1", (0, 0), 14),
                               ("10F9", (-12.374368670764582, 12.374368670764582), 1)):
    expect_circle(saved, handle, centre, radius, 1e-6)
expect_dimension(saved, "10F0", 6, "R6")
expect_dimension(saved, "10EC", 42)
expect_dimension(saved, "10EF", 6)
expect_dimension(saved, "1193", 28)
expect_relations_kept(saved, opened)
done()
