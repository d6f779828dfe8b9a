# An L-shaped plate drawn as one closed LWPOLYLINE (R2000) counter-clockwise
# from the origin: 60 wide along the bottom, 40 high on the left, stepped
# down to 20 from x = 30, its outer right corner rounded with radius 5 (a
# quarter circle from (60,15) to (55,20) about (55,15): bulge tan(90/4 deg)).
# The width made 75: the right side moves 15 to the right with its rounded
# corner (now about (70,15)); the step and the left side stay, and the arc
# keeps its quarter turn counter-clockwise.
import math

from e2e_check import *

saved, opened = drawings()
q = math.tan(math.radians(90) / 4)
expect_polyline(saved, "40", [(0, 0, 0), (75, 0, 0), (75, 15, q), (70, 20, 0), (30, 20, 0), (30, 40, 0), (0, 40, 0)],
                True)
expect_dimension(saved, "30", 75)
done()
