# A plate 60 wide whose upper right corner is cut at 45 degrees: the cut
# runs from (60,20) to (40,40), and an angular dimension (48) measures 45
# degrees from the right edge, its first line, to the cut, its second line.
# The width typed as 70 moves the right edge and the cut by 10; the angle
# is written again where its lines went, each line in its own groups
# (13-14 the right edge, 15-10 the cut), so that another reader measures
# the same 45 degrees and not the explement.
from e2e_check import *

saved, opened = drawings()
expect_line(saved, "30", (70, 0), (70, 20))
expect_line(saved, "31", (70, 20), (50, 40), 1e-9)
angle = entity(saved, "48")
if angle is not None:
    expect("angle", angle.get_measurement(), 45, 1e-9)
    expect("first line", xy(angle.dxf.defpoint2) + xy(angle.dxf.defpoint3), (70, 0, 70, 20), 1e-9)
    expect("second line", xy(angle.dxf.defpoint4) + xy(angle.dxf.defpoint), (70, 20, 50, 40), 1e-9)
expect_dimension(saved, "34", 70)
done()
