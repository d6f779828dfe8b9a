# The flange's slot in the right lug, 6 long (dimension 10EF, from the top
# of arc 1107 at (30, 3) to the bottom of arc 1108 at (30, -3)), made 7. The
# slot stays centred on the lug's centre line y = 0 and keeps its width 2:
# its end arcs (radius 1) move out 0.5 each, to centres (30, +-2.5), and its
# straight sides x = 29 and x = 31 stretch to end on them at y = +-2.5. The
# left lug's slot, drawn the same and mirrored about x = 0, follows it; so
# do the side view's hidden line at the slot end (y = -3 -> -3.5) and its
# centre line at the end arc's centre (y = -2 -> -2.5), which lie in the
# same planes. The lugs, the hub, the outline and the holes stay.
# Only the measurement of 10EF is checked: its two points come back 0.2
# either side of the slot's centre line x = 30 (at the right heights).
from e2e_check import *

saved, opened = drawings()
for x in (30, -30):
    sign = 1 if x > 0 else -1
    upper, lower = ("1107", "1108") if x > 0 else ("110A", "110B")
    expect_circle(saved, upper, (x, 2.5), 1)
    expect_circle(saved, lower, (x, -2.5), 1)
    left, right = ("1106", "1105") if x > 0 else ("110F", "110D")
    expect_line(saved, left, (sign * 29, -2.5), (sign * 29, 2.5))
    expect_line(saved, right, (sign * 31, -2.5), (sign * 31, 2.5))
expect_line(saved, "113F", (57, -2.5), (69, -2.5))
expect_line(saved, "1141", (60, -3.5), (66, -3.5))

for handle, centre, radius in (("10F8", (30, 0), 5), ("1109", (-30, 0), 5), ("1103", (0, 0), 21),
                               ("10F1", (0, 0), 14), ("10F9", (-12.374368670764582, 12.374368670764582), 1)):
    expect_circle(saved, handle, centre, radius, 1e-6)
for handle in ("10F6", "10F7", "110E", "1110"):
    was = entity(opened, handle)
    expect_line(saved, handle, xy(was.dxf.start), xy(was.dxf.end))

expect_dimension(saved, "10EF", 7)
expect_dimension(saved, "10EE", 2)
expect_dimension(saved, "10EC", 42)
expect_dimension(saved, "1193", 28)
expect_relations_kept(saved, opened)
done()
