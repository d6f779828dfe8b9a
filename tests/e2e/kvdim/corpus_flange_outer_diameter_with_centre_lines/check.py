# The flange's outer diameter 42 (10EC, circle 1103) made 44, with the
# drawing's centre lines (layer "center", linetype DASHDOT) in the
# centre-line list. The bolt holes (r 1 on the pitch circle r 17.5) do not
# turn, in the front view (centre (0, 0)) nor in the lower view (centre
# (0, -80)); the lower view stays where it is, its outer arc 112A following
# the outer diameter to r 22, its other arcs as they were. Without the
# centre lines in the list the outline takes them for part edges: the holes
# turn by 2.27 degrees and the lower view's lug and hub are taken for a belt
# drive, which moves the view down by 1.18.
import math

from e2e_check import *

saved, opened = drawings()
expect_circle(saved, "1103", (0, 0), 22)
expect_circle(saved, "1101", (0, 0), 20)
holes = {"10FA": 180, "10F9": 135, "10FF": 45, "10FE": 0, "10FD": -45, "10FC": -90, "10FB": -135}
for handle, degrees in holes.items():
    a = math.radians(degrees)
    expect_circle(saved, handle, (17.5 * math.cos(a), 17.5 * math.sin(a)), 1, 1e-6)
lower = {"1138": 180, "1135": 135, "1139": -135, "111B": -90, "111C": -45}
for handle, degrees in lower.items():
    a = math.radians(degrees)
    expect_circle(saved, handle, (17.5 * math.cos(a), -80 + 17.5 * math.sin(a)), 1, 1e-6)
expect_circle(saved, "112A", (0, -80), 22, 1e-6)
for handle, radius in (("112B", 20), ("112C", 15), ("112D", 14), ("112F", 17.5)):
    expect_circle(saved, handle, (0, -80), radius, 1e-6)
expect_circle(saved, "1121", (-30, -80), 5, 1e-6)
expect_circle(saved, "1133", (30, -80), 5, 1e-6)
expect_dimension(saved, "10EC", 44)
done()
