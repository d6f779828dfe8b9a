# The turned part's bore depth 37 (dimension 9C, from the left face x=0 to
# the bore bottom x=37) made 40: the bore bottom moves 3 to the right, the
# lines ending on it stretch, and the two 45 degree lines from the outer
# corners (42.43, +-36.838...) keep their direction and their outer end, so
# they now end at x=40, 2.43 from the corner: y = +-(36.838... - 2.43).
# The hatch border lines lying on the same contour follow it; the left face,
# the outer face x=42.43 and the tapers stay, and so do the other dimensions.
from e2e_check import *

saved, opened = drawings()
top = 36.83829650910914
corner = top - (42.43 - 40.0)
# The drawing gives the outer corner to four decimals (36.8383): the corners
# on the chamfers are found again from the surfaces through them, within the
# length tolerance.
DRAWN = 1e-5
expect_line(saved, "84", (40, corner), (40, -corner), DRAWN)
expect_line(saved, "76", (42.43, top), (40, corner), DRAWN)
expect_line(saved, "81", (42.43, -top), (40, -corner), DRAWN)
expect_line(saved, "78", (0, 20.8), (40, 20.8))
expect_line(saved, "79", (40, 16.77050983124845), (1.5, 16.77050983124845))
expect_line(saved, "7D", (1.5, -17.5), (40, -17.5))
expect_line(saved, "85", (42.43, top), (42.43, -top))
expect_line(saved, "6C", (0, 35), (0, -35))
expect_line(saved, "74", (31.82772411567029, 48.83), (42.43, top))
expect_line(saved, "7F", (31.82772411567029, -48.83), (42.43, -top))
expect_line(saved, "8B", (40, corner), (40, 20.8), DRAWN)
expect_line(saved, "8C", (40, 20.8), (0, 20.8))
expect_line(saved, "8E", (1.5, -17.5), (40, -17.5))
expect_line(saved, "8F", (40, -17.5), (40, -corner))
expect_line(saved, "8A", (37.89112734495482, 32.29942385406397), (40, corner), DRAWN)
line = entity(saved, "90")
expect("hatch border 90 start", xy(line.dxf.start), (40, -corner))

depth = entity(saved, "9C")
expect("depth extension points", xy(depth.dxf.defpoint2) + xy(depth.dxf.defpoint3), (0, -35, 40, -corner))
expect("depth dimension line", xy(depth.dxf.defpoint), (40, -70))
expect_dimension(saved, "9C", 40, "40")
expect_dimension(saved, "A1", 42.43)
expect_dimension(saved, "95", 70)
expect_dimension(saved, "B0", 31.82772411567029)
done()
