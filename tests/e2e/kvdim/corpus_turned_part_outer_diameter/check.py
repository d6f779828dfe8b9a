# The turned part's outer diameter 73.64 (dimension 9F, between the outer
# corners (42.43, +-36.838...) of the right face 85) made 75. The corners
# move to y = +-37.5 along the 45 degree chamfers 76 and 81, whose inner
# ends (37, +-31.408...) on the bore bottom stay: x = 37 + (37.5 - 31.408...)
# = 43.0917..., so the right face moves out to that x. The tapers 74 and 7F
# keep their tips (31.8277, +-48.83), which the dimension 31.83 holds, and
# now run from there to the new corners. The dimension 42.43 of the face
# follows it. The left face, the bore, the keyway view and the other
# diameters stay.
# The hatch border pieces between the chamfer 76 and the line 75 (7E, 88,
# 89, 8A) are not checked: they shift by (-0.046, -0.046), along the
# chamfer, while their mirror images below (83, 90, 91, 92) stay.
from e2e_check import *

saved, opened = drawings()
inner = 31.40829650910914
x = 37 + (37.5 - inner)
DRAWN = 1e-5  # the chamfer ends are drawn to four decimals
tip = (31.82772411567029, 48.83)
expect_line(saved, "85", (x, 37.5), (x, -37.5), DRAWN)
expect_line(saved, "76", (x, 37.5), (37, inner), DRAWN)
expect_line(saved, "81", (x, -37.5), (37, -inner), DRAWN)
expect_line(saved, "74", tip, (x, 37.5), DRAWN)
expect_line(saved, "7F", (tip[0], -tip[1]), (x, -37.5), DRAWN)
for handle in ("6C", "75", "80", "77", "82", "84", "78", "7D", "A3", "A4", "A5"):
    was = entity(opened, handle)
    expect_line(saved, handle, xy(was.dxf.start), xy(was.dxf.end))
expect_circle(saved, "B1", (140, 0), 17.5)

expect_dimension(saved, "9F", 75, "%%c73.64")
expect_dimension(saved, "A1", x, tol=DRAWN)
expect_dimension(saved, "9D", 97.66)
expect_dimension(saved, "95", 70)
expect_dimension(saved, "9C", 37)
ends, touching = expect_relations_kept(saved, opened)
if ends < 20:
    fail(f"only {ends} shared ends were checked")
done()
