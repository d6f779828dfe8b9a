# Two links from (0,0) and (50,0) meet at (36,48), 60 and 50 long, each
# dimensioned along itself from its own start to the common end; with the
# toggle step switched on in kvset.dat their angles are computed from both
# lengths. The left link made 55: both links keep their starts, the right
# one keeps its length 50, and the common end moves to where the two
# lengths reach: with the starts 50 apart, cos P = (55^2 + 50^2 - 50^2) /
# (2 * 55 * 50) = 0.55 at the left start.
import math

from e2e_check import *

saved, opened = drawings()
cos_p = (55.0**2 + 50.0**2 - 50.0**2) / (2 * 55.0 * 50.0)
end = (55 * cos_p, 55 * math.sqrt(1 - cos_p * cos_p))
expect_line(saved, "20", (0, 0), end)
expect_line(saved, "21", (50, 0), end)
right = entity(saved, "21")
expect("right link length", math.dist(xy(right.dxf.start), xy(right.dxf.end)), 50)
expect_dimension(saved, "30", 55, "55")
expect_dimension(saved, "31", 50, "50")
done()
