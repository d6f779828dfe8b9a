# A plate 60 by 30 with a hole of radius 5 at (30,15); its radius dimension
# (8F) draws centre lines out past the circle by 1.5 (DIMCEN -1.5). The
# width dimension 9A measures from the left edge to the lower end of the
# vertical centre line (30,8.5), and AA from the upper end (30,21.5) to the
# right edge. The radius typed as 7: each centre line now ends 8.5 from the
# centre, and both origins follow it, (30,6.5) and (30,23.5), the values
# and the dimension lines as they were.
from e2e_check import *

saved, opened = drawings()
expect_circle(saved, "8E", (30, 15), 7, 1e-9)
expect_dimension(saved, "8F", 7)
lower = entity(saved, "9A")
if lower is not None:
    expect("lower origins", xy(lower.dxf.defpoint2) + xy(lower.dxf.defpoint3), (0, 0, 30, 6.5), 1e-9)
    expect("lower dimension line", lower.dxf.defpoint[1], -10, 1e-9)
upper = entity(saved, "AA")
if upper is not None:
    expect("upper origins", xy(upper.dxf.defpoint2) + xy(upper.dxf.defpoint3), (30, 23.5, 60, 30), 1e-9)
    expect("upper dimension line", upper.dxf.defpoint[1], 40, 1e-9)
expect_dimension(saved, "9A", 30)
expect_dimension(saved, "AA", 30)
done()
