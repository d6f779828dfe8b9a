# A plate 65 by 30 whose lower right corner is rounded (arc 8B, radius 5,
# centre (60,5)); its width dimension (8F) measures from the left edge to
# the corner the two edges would make, (65,0), which no entity holds, and
# its group 10 lies under the first extension line, as some programs write
# it. The style scales lengths by 100, so the width shows as 6500; typed
# as 7000, the right edge and the arc move 5 to the right and the
# dimension's second origin follows the corner to (70,0); its dimension
# line stays 10 below the plate.
from e2e_check import *

saved, opened = drawings()
expect_line(saved, "8A", (0, 0), (65, 0), 1e-9)
expect_line(saved, "8C", (70, 5), (70, 30), 1e-9)
expect_circle(saved, "8B", (65, 5), 5, 1e-9)
width = entity(saved, "8F")
if width is not None:
    expect("extension points", xy(width.dxf.defpoint2) + xy(width.dxf.defpoint3), (0, 0, 70, 0), 1e-9)
    expect("dimension line height", width.dxf.defpoint[1], -10, 1e-9)
expect_dimension(saved, "8F", 70)
done()
