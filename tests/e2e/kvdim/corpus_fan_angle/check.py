# The fan's blade angle (dimension 8A "fanrot", 57.53 degrees between the
# line from r5 to r18 through the centre and the x axis) made 60. The angle
# is a named value: no curve lies on its first line, so no curve moves. The
# dimension's first line turns about the centre to 60 degrees keeping its
# points 5 and 18 from it: 5 (cos 60, sin 60) = (2.5, 4.3301...) and
# 18 (cos 60, sin 60) = (9, 15.5885...); its second line, along the x axis
# from (5, 0) to (18, 0), stays. ezdxf measures from the second line to the
# first the long way round: 360 - 60 = 300 degrees.
import math

from e2e_check import *

saved, opened = drawings()
c, s = math.cos(math.radians(60)), math.sin(math.radians(60))
fan = entity(saved, "8A")
expect("first line", xy(fan.dxf.defpoint2) + xy(fan.dxf.defpoint3), (5 * c, 5 * s, 18 * c, 18 * s))
expect("second line", xy(fan.dxf.defpoint4) + xy(fan.dxf.defpoint), (5, 0, 18, 0))
expect_dimension(saved, "8A", 300, "fanrot")

# Every curve stays where it was drawn.
for e in opened.modelspace():
    if e.dxftype() == "LINE":
        expect_line(saved, e.dxf.handle, xy(e.dxf.start), xy(e.dxf.end))
    elif e.dxftype() in ("ARC", "CIRCLE"):
        expect_circle(saved, e.dxf.handle, xy(e.dxf.center), e.dxf.radius)
expect_dimension(saved, "89", 20, "fanwidth")
expect_relations_kept(saved, opened)
done()
