# The width made 75 and a movie of four frames played back to 60: the frames
# wrote the drawing on their way, and the movie set the part back, so that
# the plate is saved 75 wide with its width dimension showing 75.
from e2e_check import *

saved, opened = drawings()
expect_plate(saved, 75, 30)
expect_dimension(saved, "30", 75, "75")
done()
