# Two circles of radius 10 and 8, each with a radius dimension as a program of
# release 2000 writes them: the left one (31) with no style overrides and no
# leader length, the right one (40) with overrides of text height, dimension
# line colour and extension-line offset. Made 11 and 9, each circle takes
# its new radius; both dimensions save with their own groups only (one
# chord point, no rotation, no arc point) and measure the new radius, and
# the right one keeps its overrides as they were.
from e2e_check import *

saved, opened = drawings()
expect_circle(saved, "2F", (0, 0), 11)
expect_circle(saved, "30", (40, 0), 9)
expect_radial_dimension_written(saved, opened, "31", 11)
expect_radial_dimension_written(saved, opened, "40", 9)
done()
