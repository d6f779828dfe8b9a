# A plate 60 x 30 with its corner at the origin and a block PIN, a square of
# 8 with its base point at its lower left corner, inserted at (30,10); a
# dimension measures from the plate's left edge at (0,10) to the insert's
# base point. The distance typed as 45 moves the insert as one body by 15
# along X, to (45,10); its dimension follows it, and the plate stays.
from e2e_check import *

saved, opened = drawings()
expect_plate(saved, 60, 30)
pin = entity(saved, "40")
if pin is not None:
    expect("insertion point", xy(pin.dxf.insert), (45, 10))
    expect_equal("block", pin.dxf.name, "PIN")
    expect("scale and rotation", (pin.dxf.xscale, pin.dxf.yscale, pin.dxf.rotation), (1, 1, 0))
block = saved.blocks.get("PIN")
corners = sorted(xy(e.dxf.start) for e in block if e.dxftype() == "LINE") if block is not None else []
expect("the block's own corners", sum(corners, ()), (0, 0, 0, 8, 8, 0, 8, 8))
dimension = entity(saved, "30")
if dimension is not None:
    expect("extension points", xy(dimension.dxf.defpoint2) + xy(dimension.dxf.defpoint3), (0, 10, 45, 10))
expect_dimension(saved, "30", 45)
done()
