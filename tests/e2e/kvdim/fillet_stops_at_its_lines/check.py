# A plate 60 x 30 whose top right corner is rounded with radius 5, asked to
# take radius 40. Past 30 the right side would turn over (its upper end
# would pass below its lower one), so the limit search settles on 30: the
# centre at (30,0), the arc from the bottom corner to the top line, which
# now starts at (30,30). The right side has shrunk to nothing and is erased
# when the command ends. The radius dimension shows 30.
from e2e_check import *

saved, opened = drawings()
expect_circle(saved, "22", (30, 0), 30)
arc = entity(saved, "22")
expect("arc angles", (arc.dxf.start_angle, arc.dxf.end_angle), (0, 90))
expect_line(saved, "20", (0, 0), (60, 0))
expect_line(saved, "23", (30, 30), (0, 30))
expect_line(saved, "24", (0, 30), (0, 0))
if saved.entitydb.get("21") is not None and saved.entitydb.get("21").is_alive:
    fail("the right side of zero length is still in the drawing")
if not tangent_to((30, 30), (0, 30), (30, 0), 30):
    fail("the arc is not tangent to the top line")
expect_dimension(saved, "32", 30, "R30")
done()
