# A plate 60 x 30 whose right edge lies on the locked layer FIXED: a new
# width would move that edge, so the change is refused and every line and
# dimension stays as it was drawn.
from e2e_check import *

saved, opened = drawings()
for handle in ("20", "21", "22", "23"):
    e = entity(opened, handle)
    expect_line(saved, handle, xy(e.dxf.start), xy(e.dxf.end))
expect_dimension(saved, "30", 60)
expect_dimension(saved, "31", 30)
done()
