# A plate 60 x 30 whose top right corner is rounded with radius 5; the
# radius asked to become 40. The arc's ends are held where its lines end,
# and an arc of another radius through them would not be centred on its
# centre, so every other radius breaks the part: the bisection ends at 5,
# the closest good value. The arc is still 5 about (55,25), tangent to
# both lines, and the radius dimension shows 5.
from e2e_check import *

saved, opened = drawings()
expect_circle(saved, "22", (55, 25), 5)
arc = entity(saved, "22")
expect("arc angles", (arc.dxf.start_angle, arc.dxf.end_angle), (0, 90))
for handle in ("20", "21", "23", "24"):
    e = entity(opened, handle)
    expect_line(saved, handle, xy(e.dxf.start), xy(e.dxf.end))
if not tangent_to((60, 0), (60, 25), (55, 25), 5) or not tangent_to((55, 30), (0, 30), (55, 25), 5):
    fail("the arc is not tangent to its lines")
expect_dimension(saved, "32", 5, "R5")
done()
