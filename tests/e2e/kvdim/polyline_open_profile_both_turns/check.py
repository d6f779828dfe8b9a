# An open LWPOLYLINE (R2000) drawing the L-shaped plate from (0,40) down,
# along the bottom and round to (30,40), with two rounded corners of radius
# 5: the outer one from (60,15) to (55,20) about (55,15) turning
# counter-clockwise (bulge +tan(90/4 deg)) and the inner one from (35,20) to
# (30,25) about (35,25) turning clockwise (bulge -tan(90/4 deg)). A LINE
# closes the top from (30,40) to (0,40). The width made 75: the right side
# and the outer corner move 15 to the right, the inner corner, the step and
# the line stay; both bulges keep value and sign, and the last vertex stays
# at the line's start.
import math

from e2e_check import *

saved, opened = drawings()
q = math.tan(math.radians(90) / 4)
expect_polyline(saved, "40",
                [(0, 40, 0), (0, 0, 0), (75, 0, 0), (75, 15, q), (70, 20, 0), (35, 20, -q), (30, 25, 0), (30, 40, 0)],
                False)
expect_line(saved, "20", (30, 40), (0, 40))
expect_dimension(saved, "30", 75)
done()
