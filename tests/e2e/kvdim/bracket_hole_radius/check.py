# The bundled bracket: the hole of radius 8 at (55,25), dimensioned by a
# radius dimension at its upper right; the radius made 10. The circle keeps
# its centre, the dimension's point on the circle moves out along its
# leader (0.6, 0.8) to (61, 33) and it measures 10; the outline and the two
# linear dimensions stay.
from e2e_check import *

saved, opened = drawings()
expect_circle(saved, "3E", (55, 25), 10)
dimension = entity(saved, "41")
expect("radius dimension point", xy(dimension.dxf.defpoint4), (61, 33))
expect_dimension(saved, "41", 10)
expect_dimension(saved, "3F", 80)
expect_dimension(saved, "40", 50)
for handle in ("39", "3B"):
    expect_circle(saved, handle, xy(entity(opened, handle).dxf.center), 5)
done()
