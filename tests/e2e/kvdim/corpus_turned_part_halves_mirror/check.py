# The turned part with the common centre-line linetypes in its settings (its
# axis A6 is drawn DASHDOT, so it is a centre line): the hub diameter 70
# (dimension 95) made 72. The two flanks of the cone, 74/75 above the axis
# and 7F/80 below it, are mirror images about the axis A6 (y = 0), so their
# tips (31.8277, +-48.83) move together: both stay at the x the dimension
# 31.83 holds, and both move out by the same amount. The face 42.43 stays.
# The drawing fixes each flank more than once (the 45 degree angle, the
# (18), the 31.83 and both diameters), so the tips' diameter 97.66 is the
# value that gives way; it is not checked here.
from e2e_check import *

saved, opened = drawings()
DRAWN = 1e-5  # the tips are drawn to four decimals
expect_dimension(saved, "95", 72)
for upper, lower in (("74", "7F"), ("75", "80")):
    up, down = entity(saved, upper), entity(saved, lower)
    for label, a, b in (("start", up.dxf.start, down.dxf.start), ("end", up.dxf.end, down.dxf.end)):
        expect(f"{upper}/{lower} {label} mirrored about the axis", (a[0], -a[1]), xy(b), DRAWN)
tip = xy(entity(saved, "74").dxf.start)
expect("upper tip x", tip[0], 31.82772411567029, DRAWN)
expect("lower flank 80 ends on the hub", xy(entity(saved, "80").dxf.end), (17.99772411567029, -36.0), DRAWN)
expect_dimension(saved, "B0", 31.82772411567029, tol=DRAWN)
expect_dimension(saved, "A1", 42.43, tol=DRAWN)
done()
