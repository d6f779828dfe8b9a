# The plate of polyline_fitted_wave whose top is an R12 spline-fit POLYLINE
# (flag 4, curve type 6: a cubic B-spline): its frame control points
# (vertex flag 16) (0,30) (20,35) (40,28) (60,30) come first, then three
# spline-fit vertices (flag 8), which the curve leaves out. The width made
# 75: the control points are carried onto the new chord as in
# polyline_fitted_wave (x 1.25 about (0,30)) and the polyline is fitted
# again, so its fit vertices are made afresh from the new frame: they run
# from (0,30) to (75,30), the ends of a clamped B-spline, with x rising.
from e2e_check import *

saved, opened = drawings()
k = 75 / 60
vertices, closed = polyline_vertices(saved, "40")
expect_equal("closed", closed, False)
frame = [(x, y) for x, y, b, f in vertices if f & 16]
fit = [(x, y) for x, y, b, f in vertices if f & 8]
expect("frame", tuple(c for p in frame for c in p),
       tuple(c for x, y in [(0, 30), (20, 35), (40, 28), (60, 30)] for c in (k * x, 30 + k * (y - 30))))
if len(fit) < 2:
    fail(f"{len(fit)} fit vertices")
else:
    expect("fit ends", fit[0] + fit[-1], (0, 30, 75, 30))
    if any(b[0] <= a[0] for a, b in zip(fit, fit[1:])):
        fail("the fit vertices do not run left to right")
expect_dimension(saved, "30", 75)
done()
