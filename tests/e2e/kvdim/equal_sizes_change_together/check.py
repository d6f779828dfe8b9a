# A square 60 x 60 whose width and height dimensions are equal sizes, tied
# together at the load. Picking the height offers the size both show (not
# the bottom edge's place, which the height measures from): typed as 70, the
# square becomes 70 x 70, its bottom left corner staying at the origin.
from e2e_check import *

saved, opened = drawings()
expect_plate(saved, 70, 70)
expect_dimension(saved, "30", 70, "70")
expect_dimension(saved, "31", 70, "70")
done()
