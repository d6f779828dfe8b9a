# The L-shaped plate of polyline_l_plate_lwpolyline drawn as an LWPOLYLINE
# whose normal is -Z (group 230 -1): its vertices are kept in its own
# system, whose x axis is the world's -X, so they read (-x, y), and its
# counter-clockwise corner (seen from +Z) has a negative bulge. The width
# made 75: the right side moves 15 to the right in the world, which is 15
# further along -x in the polyline's own system; the normal stays -Z and
# the polyline does not flip to the other side of the Y axis.
import math

from e2e_check import *

saved, opened = drawings()
q = math.tan(math.radians(90) / 4)
world = [(0, 0, 0), (75, 0, 0), (75, 15, q), (70, 20, 0), (30, 20, 0), (30, 40, 0), (0, 40, 0)]
expect_polyline(saved, "40", [(-x, y, -b) for x, y, b in world], True)
expect("normal", tuple(entity(saved, "40").dxf.extrusion), (0, 0, -1))
expect("world vertices", tuple(c for p in entity(saved, "40").vertices_in_wcs() for c in (p.x, p.y)),
       tuple(c for x, y, b in world for c in (x, y)))
expect_dimension(saved, "30", 75)
done()
