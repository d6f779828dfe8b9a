# The release-12 part's offset d3 = 83 (dimension 226, from the left edge
# x = -178.854... to the big hole's centre x = -95.854...) made 80. The load
# ties the four dimensions of 83 (d3, d6, d7, d8) together as equal sizes,
# so all four become 80. The big hole stays (d10 and the others hold it):
# the left edge moves 3 to the right, to x = -175.854..., with the left
# corner arcs (radius 12, centres 12 inside it) and the ends of the top and
# bottom edges. d7 and d8 run from the right edge x = 105.145..., which
# stays, to the centres of the two key holes: those move 3 to the right, to
# x = 25.145..., with their notches, and so do the two small holes drawn on
# the same vertical line. The corner arcs and small holes are drawn with a
# reversed extrusion: their centres' x in the file is the negated x.
from e2e_check import *

saved, opened = drawings()
left, right, top, bottom = -178.85420173962758, 105.14579826037242, -3.908561682600173, -211.9085616826003
moved = left + 3
for handle, x, y in (("1BB", moved + 12, -15.90856168260025), ("1C1", moved + 12, -199.9085616826003),
                     ("1BD", right - 12, -15.90856168260023), ("1BF", right - 12, -199.9085616826003)):
    expect_circle(saved, handle, (-x, y), 12, 1e-9)
expect_line(saved, "1BA", (moved, -15.90856168260025), (moved, -199.9085616826003), 1e-9)
expect_line(saved, "1BC", (93.14579826037264, top), (moved + 12, top), 1e-9)
expect_line(saved, "1C0", (moved + 12, bottom), (93.14579826037254, bottom), 1e-9)
expect_line(saved, "1BE", (right, -199.9085616826003), (right, -15.9085616826003), 1e-9)

expect_circle(saved, "F1", (-95.85420173962758, -151.9085616826003), 19.25)
key = right - 80
for handle, y in (("C5", -141.9085616826003), ("DE", -73.90856168260015)):
    expect_circle(saved, handle, (key, y), 11.15, 1e-9)
for handle in ("C7", "C8", "C9", "DF", "E0", "E1"):
    was = entity(opened, handle)
    expect_line(saved, handle, (was.dxf.start[0] + 3, was.dxf.start[1]), (was.dxf.end[0] + 3, was.dxf.end[1]), 1e-9)
for handle, y in (("1B7", -13.90856168260019), ("1B8", -201.9085616826003)):
    expect_circle(saved, handle, (-key, y), 2, 1e-9)
for handle in ("1B4", "1B5", "1B6", "1B9"):
    was = entity(opened, handle)
    expect_circle(saved, handle, xy(was.dxf.center), 2)

for handle, text in (("226", "d3=83.0000"), ("243", "d6=83.0000"), ("25D", "d7=83.0000"), ("262", "d8=83.0000")):
    expect_dimension(saved, handle, 80, text, 1e-9)
expect_dimension(saved, "274", 60)
expect_dimension(saved, "1C9", 38.5)
expect_relations_kept(saved, opened)
done()
