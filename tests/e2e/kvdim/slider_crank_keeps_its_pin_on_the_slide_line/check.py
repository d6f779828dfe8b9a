# A crank of 20 about (100,100), turned 60 degrees from the horizontal
# centre line (the slide line, drawn in CENTER, which kvset.dat names a
# centre-line linetype) by a drawn angle; a rod of 50 from the crank pin to
# the slider pin on the slide line. The angle made 30: the crank pin goes to
# (100 + 20 cos 30, 110), the rod keeps its length 50 and its slider pin
# stays on the slide line, at x = pin + sqrt(50^2 - 10^2).
import math

from e2e_check import *

saved, opened = drawings()
pin = (100 + 20 * math.cos(math.radians(30)), 110)
slider = (pin[0] + math.sqrt(50**2 - 10**2), 100)
expect_line(saved, "21", (100, 100), pin)
expect_line(saved, "22", pin, slider)
rod = entity(saved, "22")
expect("rod length", math.dist(xy(rod.dxf.start), xy(rod.dxf.end)), 50)
expect("slider pin on the slide line", xy(rod.dxf.end)[1], 100)
expect_line(saved, "20", (90, 100), (170, 100))
expect_dimension(saved, "30", 20)
expect_dimension(saved, "31", 50)
done()
