# A plate 60 x 30 of three LINEs whose top is an open LWPOLYLINE (R2000)
# without bulges and without a right angle, (0,30) (20,35) (40,28) (60,30):
# it is read as one fitted curve between the tops of the side lines. The
# width made 75: the right side moves to x = 75 and the curve is carried
# onto its new chord from (0,30) to (75,30), which is the old chord made
# 75/60 = 1.25 times as long: every vertex v becomes (0,30) + 1.25 (v - (0,30)).
from e2e_check import *

saved, opened = drawings()
k = 75 / 60
old = [(0, 30), (20, 35), (40, 28), (60, 30)]
expect_polyline(saved, "40", [(k * x, 30 + k * (y - 30), 0) for x, y in old], False)
expect_line(saved, "21", (75, 0), (75, 30))
expect_line(saved, "22", (0, 30), (0, 0))
expect_dimension(saved, "30", 75)
done()
