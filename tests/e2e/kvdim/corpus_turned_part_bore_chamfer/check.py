# The turned part's bore chamfer 1.5 x 45 degrees (dimension 9E, from the
# left face x = 0 to the chamfer's edge line 7C at x = 1.5) made 2. The edge
# line moves to x = 2; the chamfer lines 7A and 7B keep their 45 degrees and
# their inner ends on the bore lines y = -17.5 and y = 16.7705..., so their
# outer ends on the left face move out by the same 0.5: to y = -19.5 and
# y = 18.7705.... The bore lines 79 and 7D, the hatch border pieces lying on
# the same contour (8D, 8E, 94) and the line 96 drawn from the corner now
# start at x = 2. The left face, the bore bottom x = 37 and everything to
# the right of it stay, and so do the other dimensions.
from e2e_check import *

saved, opened = drawings()
top = 16.77050983124845
expect_line(saved, "7C", (2, top), (2, -17.5))
expect_line(saved, "7A", (0, -19.5), (2, -17.5))
expect_line(saved, "7B", (0, top + 2), (2, top))
expect_line(saved, "8D", (0, -19.5), (2, -17.5))
expect_line(saved, "79", (37, top), (2, top))
expect_line(saved, "7D", (2, -17.5), (37, -17.5))
expect_line(saved, "8E", (2, -17.5), (37, -17.5))
expect_line(saved, "94", (0, -35), (0, -19.5))
expect_line(saved, "96", (2, -17.5), (-20, -17.5))
for handle in ("6C", "84", "85", "74", "75", "76", "78", "7F", "80", "81", "A3", "A4", "A5"):
    was = entity(opened, handle)
    expect_line(saved, handle, xy(was.dxf.start), xy(was.dxf.end))

# Its first point stays on the left face, its second moves with the edge
# line 7C, at the height it was drawn.
chamfer, drawn = entity(saved, "9E"), entity(opened, "9E")
expect("chamfer extension points", xy(chamfer.dxf.defpoint2) + xy(chamfer.dxf.defpoint3),
       xy(drawn.dxf.defpoint2) + (2, drawn.dxf.defpoint3[1]))
expect_dimension(saved, "9E", 2, "1.5x45%%d")
expect_dimension(saved, "9C", 37)
expect_dimension(saved, "95", 70)
expect_dimension(saved, "9F", 73.67659301821828)
ends, touching = expect_relations_kept(saved, opened)
if ends < 20:
    fail(f"only {ends} shared ends were checked")
done()
