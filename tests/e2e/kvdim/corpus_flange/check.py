# The flange's bore, diameter 28 (dimension 1193 on circle 10F1 r14 at the
# origin), made 29: the circle keeps its centre and gets radius 14.5, the
# dimension's two points move out along their own direction to the new
# circle, and the other circles at the origin (r15, r17.5, r20, r21) stay.
# The dimensions had no blocks in the file; the host made them on opening.
from e2e_check import *

saved, opened = drawings()
expect_circle(saved, "10F1", (0, 0), 14.5)
for handle, radius in (("1102", 15), ("10F4", 17.5), ("1101", 20), ("1103", 21)):
    expect_circle(saved, handle, (0, 0), radius)

old = (13.64147673972468, 3.14803309378262)
scale = 14.5 / 14.0
bore = entity(saved, "1193")
expect("bore dimension point", xy(bore.dxf.defpoint), (old[0] * scale, old[1] * scale))
expect("bore far point", xy(bore.dxf.defpoint4), (-old[0] * scale, -old[1] * scale))
expect_dimension(saved, "1193", 29, "%%c29")
expect_dimension(saved, "10EC", 42)
expect_dimension(saved, "10ED", 60)
expect_relations_kept(saved, opened)
done()
