# The release-12 part's d10 = 60 (dimension 274, from the bottom edge
# y = -211.908... up to the big hole's centre) made 65. The load ties it to
# d9 = 60 as an equal size, which follows (its second point lies on no
# curve, so no curve moves for it). The big hole stays and the bottom
# edge moves 5 down, to y = -216.908..., with the bottom corner arcs
# (radius 12, centres 12 above it) and the lower ends of the side edges.
# d11 = 70 runs from the bottom edge to the lower key hole's centre: that
# hole moves 5 down with the edge, its arc's ends with it. The upper key
# hole (d12 = 70 from the top edge), the top edge and its corners stay.
# The corner arcs are drawn with a reversed extrusion: their centres' x in
# the file is the negated x.
# The notch above the lower key hole (lines C7, C8, C9) is not checked: no
# relation ties its top line C8 to the hole, so its sides stretch by 5 and
# its top stays where it was drawn.
from e2e_check import *

saved, opened = drawings()
bottom = -211.9085616826003 - 5
for handle in ("1BF", "1C1"):
    was = entity(opened, handle)
    expect_circle(saved, handle, (was.dxf.center[0], bottom + 12), 12, 1e-9)
for handle in ("1BB", "1BD"):
    was = entity(opened, handle)
    expect_circle(saved, handle, xy(was.dxf.center), 12)
expect_line(saved, "1C0", (-166.8542017396273, bottom), (93.14579826037254, bottom), 1e-9)
expect_line(saved, "1BA", (-178.8542017396275, -15.90856168260025), (-178.8542017396276, bottom + 12), 1e-9)
was = entity(opened, "1BE")
expect_line(saved, "1BE", (was.dxf.start[0], bottom + 12), xy(was.dxf.end), 1e-9)
expect_line(saved, "1BC", (93.14579826037264, -3.908561682600143), (-166.8542017396275, -3.908561682600173))

expect_circle(saved, "F1", (-95.85420173962758, -151.9085616826003), 19.25)
expect_circle(saved, "C5", (22.14579826037268, -141.9085616826003 - 5), 11.15, 1e-9)
expect_circle(saved, "DE", (22.14579826037268, -73.90856168260015), 11.15, 1e-9)
for handle in ("DF", "E0", "E1"):
    was = entity(opened, handle)
    expect_line(saved, handle, xy(was.dxf.start), xy(was.dxf.end))

expect_dimension(saved, "274", 65, "d10=60.0000", 1e-9)
expect_dimension(saved, "26F", 65, "d9=60.0000", 1e-9)
expect_dimension(saved, "279", 70, "d11=70.0000", 1e-9)
expect_dimension(saved, "27E", 70, "d12=70.0000", 1e-9)
# d3's point at the left edge's lower end moves down with it; the edge
# comes back vertical within the length tolerance.
expect_dimension(saved, "226", 83, tol=1e-5)
expect_dimension(saved, "1C9", 38.5)
expect_relations_kept(saved, opened)
done()
