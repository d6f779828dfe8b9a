# The turned part's overall length (B3, 75) typed as 80. Every dimension of
# this drawing carries a list of style overrides (among them the colours of
# its lines and text, 0: by block, where the header says 178); the
# dimensions the change writes again keep their lists as they were, so
# their blocks are drawn in the colours of the dimensions left alone.
from e2e_check import *

saved, opened = drawings()
expect_dimension(saved, "B3", 80)
for handle in ("B3", "B0", "95", "99", "9E"):
    expect_equal(f"dimension {handle} style overrides", style_overrides(raw_groups(sys.argv[1], handle)),
                 style_overrides(raw_groups(sys.argv[2], handle)))


def colours(doc, handle):
    block = doc.blocks.get(entity(doc, handle).dxf.geometry)
    return sorted({(e.dxftype(), e.dxf.color) for e in block if e.dxftype() in ("LINE", "SOLID", "MTEXT")})


expect_equal("colours of the changed dimension's block", colours(saved, "B3"), colours(opened, "B3"))
done()
