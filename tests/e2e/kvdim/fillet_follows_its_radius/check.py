# A plate 60 x 30 whose top right corner is rounded with radius 5; the
# radius made 20. The arc is a fillet: its centre moves in along the
# bisector of the corner to (40,10), 20 from both lines, and its ends, where
# it touches them, take the near ends of the right and top lines with them:
# the right line now ends at (60,10), the top line starts at (40,30). The
# bottom and left lines stay, and the radius dimension shows 20.
from e2e_check import *

saved, opened = drawings()
expect_circle(saved, "22", (40, 10), 20)
arc = entity(saved, "22")
expect("arc angles", (arc.dxf.start_angle, arc.dxf.end_angle), (0, 90))
expect_line(saved, "20", (0, 0), (60, 0))
expect_line(saved, "21", (60, 0), (60, 10))
expect_line(saved, "23", (40, 30), (0, 30))
expect_line(saved, "24", (0, 30), (0, 0))
if not tangent_to((60, 0), (60, 10), (40, 10), 20) or not tangent_to((40, 30), (0, 30), (40, 10), 20):
    fail("the arc is not tangent to its lines")
expect_dimension(saved, "32", 20, "R20")
done()
