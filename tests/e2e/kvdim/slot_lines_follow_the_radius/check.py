# Two circles of radius 10 at (40,30) and (100,30), away from the origin,
# and the lines along y = 20 and y = 40 from x = 20 to x = 120 touching
# both, their ends free of the circles. The load makes the lines tangent to
# the first circle and ties the equal radii: the radius typed as 12 grows
# both circles, and the lines move out to y = 18 and y = 42, still tangent,
# keeping their ends' x.
from e2e_check import *

saved, opened = drawings()
expect_circle(saved, "42", (40, 30), 12)
expect_circle(saved, "44", (100, 30), 12)
expect_line(saved, "41", (20, 18), (120, 18))
expect_line(saved, "43", (120, 42), (20, 42))
done()
