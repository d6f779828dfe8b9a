# The release-12 part's big hole, diameter 38.5 (dimension 1C9 on circle F1,
# whose text is the user's "dia1=38.5000"), made 40: the circle keeps its
# centre and gets radius 20, the dimension's points move out along their
# own direction to the new circle and its text moves out with them by the
# radius change, the user's text stays. The dimensions measured from the
# circle's centre, and the corner arcs and holes drawn with a reversed
# extrusion, stay where they were. The dimension is picked first at its
# arrow on the circle (the host draws it outside the circle, with its text
# far off), which offers the same diameter, left with Esc.
import math

from e2e_check import *

saved, opened = drawings()
centre = (-95.85420173962758, -151.9085616826003)
expect_circle(saved, "F1", centre, 20)

far = (-77.51153403821715, -157.7488563323276)
text = (-56.63448656967039, -164.3960960150964)
u = ((far[0] - centre[0]) / 19.25, (far[1] - centre[1]) / 19.25)
hole = entity(saved, "1C9")
expect("hole dimension point", xy(hole.dxf.defpoint), (centre[0] - 20 * u[0], centre[1] - 20 * u[1]))
expect("hole far point", xy(hole.dxf.defpoint4), (centre[0] + 20 * u[0], centre[1] + 20 * u[1]))
expect("hole text point", xy(hole.dxf.text_midpoint), (text[0] + 0.75 * u[0], text[1] + 0.75 * u[1]))
expect_dimension(saved, "1C9", 40, "dia1=38.5000")
expect_dimension(saved, "226", 83)
expect_dimension(saved, "274", 60)

for handle in ("1B4", "1B5", "1B6", "1B7", "1B8", "1B9", "1BB", "1BD", "1BF", "1C1"):
    was, now = entity(opened, handle), entity(saved, handle)
    expect(f"reversed {handle}", tuple(now.dxf.center) + (now.dxf.radius,) + tuple(now.dxf.extrusion),
           tuple(was.dxf.center) + (was.dxf.radius,) + tuple(was.dxf.extrusion))
expect_relations_kept(saved, opened)
done()
