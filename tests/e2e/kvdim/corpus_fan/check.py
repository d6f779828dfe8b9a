# The fan's side view, its width 20 (dimension 89 "fanwidth", from the top
# line y=-30 to the bottom line y=-50) made 24: the bottom line moves 4 down,
# the short line standing on it stretches down with it (its upper end stays
# on the blade arc), the top line and everything else stay. The other
# width dimensions measure points the part does not pass through and stay.
from e2e_check import *

saved, opened = drawings()
expect_line(saved, "7D", (0, -54), (6, -54))
expect_line(saved, "7E", (6, -54), (6, -45))
expect_line(saved, "7B", (0, -30), (6, -30))
expect_line(saved, "7C", (6, -30), (6, -35))
expect_circle(saved, "7F", (0, -40), 3)
expect_circle(saved, "87", (13.023809523809524, -42.56666666666666), 7.4333714650801985)

fan = entity(saved, "89")
expect("fan width extension points", xy(fan.dxf.defpoint2) + xy(fan.dxf.defpoint3), (0, -30, 0, -54))
expect("fan width dimension line", fan.dxf.defpoint[0], -5)
expect_dimension(saved, "89", 24, "fanwidth")
expect_dimension(saved, "82", 22, "bodywidth")
expect_dimension(saved, "83", 2, "platewidth")
expect_relations_kept(saved, opened)
done()
