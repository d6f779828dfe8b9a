# The fan's body width, 22 (dimension 82 "bodywidth", from (0, -29) to
# (0, -51) at x = -10), made 24. Neither point lies on a curve of the part
# (the side view's lines end at y = -30 and y = -50), so no curve moves: the
# dimension's first point stays and its second moves 2 down to (0, -53),
# the dimension line's point with it to (-10, -53); the text stays centred
# on the dimension line, 1 lower. The fan and plate widths stay.
from e2e_check import *

saved, opened = drawings()
body = entity(saved, "82")
expect("body width extension points", xy(body.dxf.defpoint2) + xy(body.dxf.defpoint3), (0, -29, 0, -53))
expect("body width dimension line", xy(body.dxf.defpoint), (-10, -53))
expect("body width text", xy(body.dxf.text_midpoint), (-11.875, -41))
expect_dimension(saved, "82", 24, "bodywidth")
expect_dimension(saved, "89", 20, "fanwidth")
expect_dimension(saved, "83", 2, "platewidth")

for e in opened.modelspace():
    if e.dxftype() == "LINE":
        expect_line(saved, e.dxf.handle, xy(e.dxf.start), xy(e.dxf.end))
    elif e.dxftype() in ("ARC", "CIRCLE"):
        expect_circle(saved, e.dxf.handle, xy(e.dxf.center), e.dxf.radius)
expect_relations_kept(saved, opened)
done()
