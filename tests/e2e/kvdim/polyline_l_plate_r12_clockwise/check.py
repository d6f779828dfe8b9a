# The L-shaped plate of polyline_l_plate_lwpolyline as an R12 POLYLINE drawn
# clockwise from the origin: up the left side, along the top, down the step,
# then right to the rounded corner, whose quarter circle from (55,20) to
# (60,15) about (55,15) now turns clockwise (bulge -tan(90/4 deg), on the
# VERTEX at (55,20)). The width made 75: the right side and the corner move
# 15 to the right, the bulge keeps its value and sign.
import math

from e2e_check import *

saved, opened = drawings()
q = math.tan(math.radians(90) / 4)
expect_polyline(saved, "40", [(0, 0, 0), (0, 40, 0), (30, 40, 0), (30, 20, 0), (70, 20, -q), (75, 15, 0), (75, 0, 0)],
                True)
expect_dimension(saved, "30", 75)
done()
