# The plate 60 x 30 with its corner at the origin made 75 wide, then 40 high:
# the right and top edges move, the left and bottom edges stay, the hole
# (15,15) r5 is dimensioned from neither and stays, and each dimension
# follows its edge, keeping its dimension line 12 off the part.
from e2e_check import *

saved, opened = drawings()
expect_plate(saved, 75, 40)
expect_circle(saved, "24", (15, 15), 5)

width = entity(saved, "30")
expect("width extension points", xy(width.dxf.defpoint2) + xy(width.dxf.defpoint3), (0, 0, 75, 0))
expect("width dimension line", width.dxf.defpoint[1], -12)
expect_dimension(saved, "30", 75, "75")

height = entity(saved, "31")
expect("height extension points", xy(height.dxf.defpoint2) + xy(height.dxf.defpoint3), (75, 0, 75, 40))
expect("height dimension line", height.dxf.defpoint[0], 87)
expect_dimension(saved, "31", 40, "40")
expect_dimension(saved, "32", 10, "%%c10")
done()
