# The flange's outer diameter 42 (10EC, circle 1103) made 44 with the
# settings as installed before any centre linetype is listed (KVCEN), so
# the centre lines are read as edges. Two relations of the load then move
# more than the outer circle:
#
# - The bolt holes turn. The lines of one direction (the hole centre lines
#   at 46.04 degrees and the side view's 45 degree chamfers, one family
#   since the direction test allows a component difference of sin 1 degree)
#   get one angle, turned about an end of the first line whose end is held
#   by an axis plane: the chamfer 114C at the side view's corner (84, -21),
#   the chamfer read along the family's direction about its middle. Every
#   free plane of that direction, the radial planes through the hole
#   centres among them, is tied to that angle by a distance. The outer
#   diameter moves the corner to (84, -22), so each radial plane moves with
#   it and its hole slides along the pitch circle (r 17.5).
# - The lower view drops. Its left lug and outer arc are a belt drive, the
#   belt 1126 held at its angle from the lug; the belt 1126 and the line
#   1132 from the right lug are parallel and symmetric about the outer
#   arc's centre, so that centre is held on the plane through it parallel
#   to 1126 at the arc's radius, which outranks the line of centres. The
#   radius grows by 1: the centre slides down the vertical centre line by
#   1 / cos of the belt's angle, the right lug follows 1132, and the left
#   lug stays on the line of centres.
import math

from e2e_check import *

saved, opened = drawings()
expect_circle(saved, "1103", (0, 0), 22)
expect_dimension(saved, "10EC", 44)

# The side view's corner the family's angle turns about.
expect_line(saved, "114E", (84, -22), (60, -22))
u = (2.8 / math.hypot(2.8, 2.7), 2.7 / math.hypot(2.8, 2.7))
half = math.sqrt(2) / 2
read_corner = (84.5 - half * u[0], -20.5 - half * u[1])
moved = (84 - read_corner[0], -22 - read_corner[1])


def slid(centre, normal):
    """The point of the pitch circle on the radial plane moved with the
    corner, nearest to where the hole was."""
    offset = normal[0] * (centre[0] + moved[0]) + normal[1] * (centre[1] + moved[1])
    along = (-normal[1], normal[0])
    t = math.sqrt(17.5**2 - offset**2)
    a = (offset * normal[0] + t * along[0], offset * normal[1] + t * along[1])
    b = (offset * normal[0] - t * along[0], offset * normal[1] - t * along[1])
    return min(a, b, key=lambda p: math.dist(p, centre))


n1 = u  # the planes across the centre lines 10E9 and 10EA
n2 = (-u[1], u[0])  # the planes along them
r = 17.5 * math.sqrt(0.5)
for handle, centre, normal in (
    ("10F9", (-r, r), n1),
    ("10FD", (r, -r), n1),
    ("10FF", (r, r), n2),
    ("10FB", (-r, -r), n2),
):
    expect_circle(saved, handle, slid(centre, normal), 1, 1e-4)
for handle, centre in (("10FA", (-17.5, 0)), ("10FE", (17.5, 0)), ("10F5", (0, 17.5)), ("10FC", (0, -17.5))):
    expect_circle(saved, handle, centre, 1, 1e-6)

# The lower view.
belt = math.atan2(-62.236 + 75.7705, -11.2 + 32.6667)
drop = 1 / math.cos(belt)
expect_circle(saved, "112A", (0, -80 - drop), 22, 1e-3)
for handle, radius in (("112B", 20), ("112C", 15), ("112D", 14)):
    expect_circle(saved, handle, (0, -80 - drop), radius, 1e-3)
expect_circle(saved, "1121", (-30, -80), 5, 1e-6)
expect_circle(saved, "1133", (30, -80 - 2 * drop), 5, 1e-3)
line = entity(saved, "1126")
if line is not None:
    d = line.dxf.end - line.dxf.start
    expect("belt 1126 direction", math.atan2(d.y, d.x), belt, 1e-3)
    expect("belt 1126 start", xy(line.dxf.start), (-32.6667, -75.7705), 1e-3)
done()
