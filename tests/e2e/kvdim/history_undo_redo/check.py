# The plate 60 x 30 made 75 wide and 40 high; the height undone, redone and
# undone again; then the width picked a second time (which drops the undone
# height) and made 80: the plate is 80 x 30 and both dimensions show it.
from e2e_check import *

saved, opened = drawings()
expect_plate(saved, 80, 30)
expect_dimension(saved, "30", 80, "80")
expect_dimension(saved, "31", 30, "30")
done()
