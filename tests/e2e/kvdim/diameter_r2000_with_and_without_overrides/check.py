# Two circles of diameter 20 and 16, each with a diameter dimension as a program of
# release 2000 writes them: the left one (31) with no style overrides, the
# right one (42) with overrides of text height, dimension line colour and
# extension-line offset. Made 22 and 18, each circle takes its new size;
# both dimensions save with their own groups only and measure the new
# diameter, and the right one keeps its overrides as they were.
from e2e_check import *

saved, opened = drawings()
expect_circle(saved, "2F", (0, 0), 11)
expect_circle(saved, "30", (40, 0), 9)
expect_radial_dimension_written(saved, opened, "31", 22)
expect_radial_dimension_written(saved, opened, "42", 18)
done()
