# A plate 100 x 50 with a hole of diameter 20 at (30,25), dimensioned from
# the left side (30), from the bottom (25) and by its diameter; the blocks of
# the dimensions are drawn by the host at open. The hole is made 16 across,
# then moved to 40 from the left and 20 from the bottom: the plate stays, the
# hole's centre is (40,20), and the dimensions measure from the same plate
# corners to the moved centre, their dimension lines where they were.
import math
from e2e_check import *

saved, opened = drawings()
for handle in ("20", "21", "22", "23"):
    e = entity(opened, handle)
    expect_line(saved, handle, xy(e.dxf.start), xy(e.dxf.end))
expect_circle(saved, "24", (40, 20), 8)

left = entity(saved, "30")
expect("left: extension points", xy(left.dxf.defpoint2) + xy(left.dxf.defpoint3), (0, 50, 40, 20))
expect("left: dimension line", left.dxf.defpoint[1], 62)
expect_dimension(saved, "30", 40, "40")

bottom = entity(saved, "31")
expect("bottom: extension points", xy(bottom.dxf.defpoint2) + xy(bottom.dxf.defpoint3), (0, 0, 40, 20))
expect("bottom: dimension line", bottom.dxf.defpoint[0], -12)
expect_dimension(saved, "31", 20, "20")

# The diameter keeps its 45-degree direction through the moved centre.
s = 8 * math.sqrt(0.5)
diameter = entity(saved, "33")
expect("diameter: far point", xy(diameter.dxf.defpoint), (40 + s, 20 + s))
expect("diameter: near point", xy(diameter.dxf.defpoint4), (40 - s, 20 - s))
expect_dimension(saved, "33", 16, "%%c16")

width = entity(saved, "32")
expect("width: untouched", xy(width.dxf.defpoint2) + xy(width.dxf.defpoint3), (0, 0, 100, 0))
done()
