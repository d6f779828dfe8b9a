# The flange's bore, diameter 28 (circle 10F1 r14 at the origin), typed 30:
# radius 15 would lay it on the chamfer circle 1102 (r15, same layer, colour
# and linetype), which the next load would take for the same edge drawn
# twice and erase the bore. The value is cut short of it, at the closest
# value that keeps the part at four decimals, 29.9999; a second KVDIM in the
# same run loads the part again and deletes nothing: both circles are saved.
from e2e_check import *

saved, opened = drawings()
expect_circle(saved, "10F1", (0, 0), 29.9999 / 2)
expect_circle(saved, "1102", (0, 0), 15)
for handle, radius in (("10F4", 17.5), ("1101", 20), ("1103", 21)):
    expect_circle(saved, handle, (0, 0), radius)
expect_dimension(saved, "1193", 29.9999, "%%c29.9999")
expect_equal("entities saved", len(saved.modelspace()), len(opened.modelspace()))
expect_relations_kept(saved, opened)
done()
