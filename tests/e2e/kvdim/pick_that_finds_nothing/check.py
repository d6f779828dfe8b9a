# A pick at empty space says so; the Enter and the value a script meant for
# the dimension it did not find are not taken (the loop goes on, and neither
# line is run as a command), and the next pick changes the plate's width
# 60 to 75 as asked.
from e2e_check import *

saved, opened = drawings()
expect_plate(saved, 75, 30)
done()
