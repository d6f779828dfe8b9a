# The turned part's 42.43 (dimension A1) follows from the part's other
# dimensions: picked at its dimension line or at its extension line it says
# so and offers nothing, where it used to offer the position of the part's
# origin plane (shown as 0; a new value shifted the whole part). The value
# typed after the refused pick is not run as a command. The 45-degree angle
# (99) picked on its arc offers its own angle alone (Esc leaves it).
# Every line and arc stays where it was.
from e2e_check import *

saved, opened = drawings()
for e in opened.modelspace().query("LINE ARC"):
    s = entity(saved, e.dxf.handle)
    if e.dxftype() == "LINE":
        expect_line(saved, e.dxf.handle, xy(e.dxf.start), xy(e.dxf.end))
    else:
        expect_circle(saved, e.dxf.handle, xy(e.dxf.center), e.dxf.radius)
expect_dimension(saved, "A1", 42.43)
done()
