# The flange's dimensions picked where the host draws them: the bore's
# diameter 28 (1193) at its text, made 32 (past the chamfer circle r15); the
# lug radius R5 (10F0) at its leader line, made 6; the slot width 2 (10EE)
# at its text and at its dimension line outside the arrows, kept. A pick on
# the outline line 1105 beside the lug offers the slot width alone: the
# drawing's elevation (a plane no dimension shows, at 0) is not offered, so
# picking there again shows the same value. The 60 between the lug centres
# (10ED) follows from the lugs and offers nothing. The bore becomes r 16,
# both lugs r 6; the slots and the outer circle stay.
from e2e_check import *

saved, opened = drawings()
expect_circle(saved, "10F1", (0, 0), 16)
expect_circle(saved, "1102", (0, 0), 15)
expect_circle(saved, "10F8", (30, 0), 6)
expect_circle(saved, "1109", (-30, 0), 6)
expect_circle(saved, "1103", (0, 0), 21)
for handle, centre in (("1107", (30, 2)), ("1108", (30, -2))):
    expect_circle(saved, handle, centre, 1, 1e-6)
expect_dimension(saved, "1193", 32, "%%c32")
expect_dimension(saved, "10F0", 6, "R6")
expect_dimension(saved, "10EE", 2)
expect_dimension(saved, "10ED", 60)
for e in saved.modelspace():
    for name in ("start", "end", "center", "insert"):
        if e.dxf.hasattr(name) and abs(getattr(e.dxf, name).z) > 1e-9:
            fail(f"{e.dxf.handle} left the drawing's plane")
expect_relations_kept(saved, opened)
done()
