# The turned part's bore depth 37 (dimension 9C, from the left face x=0 to
# the bore bottom x=37) made 36: the bore bottom moves 1 to the left, the
# lines ending on it shorten, and the two 45 degree lines from the outer
# corners (42.43, +-36.838...) keep their direction and their outer end, so
# they now end at x=36, 6.43 from the corner: y = +-(36.838... - 6.43).
# The hatch border lines lying on the same contour follow it; the left face,
# the outer face x=42.43 and the tapers stay, and so do the other dimensions.
# (A depth past x=37.89, where the lines 7E and 83 leave the 45 degree
# lines, would turn the hatch border pieces between them over: such a depth
# is refused.)
from e2e_check import *

saved, opened = drawings()
top = 36.83829650910914
corner = top - (42.43 - 36.0)
# The drawing gives the outer corner to four decimals (36.8383): the corners
# on the chamfers are found again from the surfaces through them, within the
# length tolerance.
DRAWN = 1e-5
expect_line(saved, "84", (36, corner), (36, -corner), DRAWN)
expect_line(saved, "76", (42.43, top), (36, corner), DRAWN)
expect_line(saved, "81", (42.43, -top), (36, -corner), DRAWN)
expect_line(saved, "78", (0, 20.8), (36, 20.8))
expect_line(saved, "79", (36, 16.77050983124845), (1.5, 16.77050983124845))
expect_line(saved, "7D", (1.5, -17.5), (36, -17.5))
expect_line(saved, "85", (42.43, top), (42.43, -top))
expect_line(saved, "6C", (0, 35), (0, -35))
expect_line(saved, "74", (31.82772411567029, 48.83), (42.43, top))
expect_line(saved, "7F", (31.82772411567029, -48.83), (42.43, -top))
expect_line(saved, "8B", (36, corner), (36, 20.8), DRAWN)
expect_line(saved, "8C", (36, 20.8), (0, 20.8))
expect_line(saved, "8E", (1.5, -17.5), (36, -17.5))
expect_line(saved, "8F", (36, -17.5), (36, -corner))
expect_line(saved, "8A", (37.89112734495482, 32.29942385406397), (36, corner), DRAWN)
line = entity(saved, "90")
expect("hatch border 90 start", xy(line.dxf.start), (36, -corner))

depth = entity(saved, "9C")
expect("depth extension points", xy(depth.dxf.defpoint2) + xy(depth.dxf.defpoint3), (0, -35, 36, -corner))
expect("depth dimension line", xy(depth.dxf.defpoint), (36, -70))
expect_dimension(saved, "9C", 36, "36")
expect_dimension(saved, "A1", 42.43)
expect_dimension(saved, "95", 70)
expect_dimension(saved, "B0", 31.82772411567029)
# Every end shared and every tangency of the opened drawing holds, except
# where the hatch border piece 90 meets the line 83: 83 is drawn at 41.04
# degrees, within the angle tolerance of a right angle to the taper 74, and
# the load makes it exactly square to 74; its meeting point with the 45
# degree line, where 90 ends, then lies 0.062 further along that line than
# drawn. 83 itself is not rewritten (nothing it depends on changed), 90 is.
ends, touching = expect_relations_kept(saved, opened, excused=[("83", "90"), ("90", "91")])
if ends < 20:
    fail(f"only {ends} shared ends were checked")
done()
