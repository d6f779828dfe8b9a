# Writes a drawing of dimensions drawn by ezdxf's own render(), one per case,
# for the host's renderer to be compared with. Usage: ezdxf_reference.py OUT.dxf
import sys

import ezdxf
from ezdxf.math import UCS

doc = ezdxf.new("R2000", setup=False)
msp = doc.modelspace()
# Every variable the comparison depends on is set here, so that it travels
# in the DSTYLE override list of each dimension. Angles use DIMDEC places in
# the host, so ezdxf's DIMADEC and DIMAZIN are set to match.
common = dict(dimasz=0.18, dimexo=0.0625, dimexe=0.18, dimgap=0.09, dimtxt=0.18, dimtad=1,
              dimtih=0, dimtoh=0, dimdec=4, dimzin=0, dimscale=1.0, dimdsep=ord("."),
              dimadec=4, dimazin=0, dimtofl=1, dimtix=0, dimcen=0.09)


def case(overrides):
    o = dict(common)
    o.update(overrides)
    return o


msp.add_linear_dim(base=(3, 2), p1=(0, 0), p2=(10, 0), angle=0, dimstyle="Standard",
                   override=case({})).render()
msp.add_linear_dim(base=(2, 8), p1=(1, 1), p2=(6, 4), angle=30, dimstyle="Standard",
                   override=case({"dimscale": 2.0, "dimdec": 2})).render()
msp.add_aligned_dim(p1=(1, 1), p2=(4, 5), distance=1, dimstyle="Standard",
                    override=case({"dimexo": 0.1})).render()
msp.add_aligned_dim(p1=(1, 1), p2=(4, 5), distance=0.5, dimstyle="Standard",
                    override=case({"dimzin": 8})).render()
msp.add_linear_dim(base=(0, -3), p1=(0, 0), p2=(7.25, 1), angle=0, text="<> mm", dimstyle="Standard",
                   override=case({"dimlfac": 2.0, "dimdec": 1})).render()
msp.add_linear_dim(base=(-2, 0), p1=(0, 0), p2=(0, 5), angle=90, dimstyle="Standard",
                   override=case({"dimse1": 1})).render()
# Too narrow for the text: the text goes outside above the extension lines;
# too narrow for the arrowheads too: they go outside with a tail each.
msp.add_linear_dim(base=(0, 1.5), p1=(0, 0), p2=(0.3, 0), angle=0, dimstyle="Standard",
                   override=case({})).render()
msp.add_linear_dim(base=(-1, 0), p1=(0, 0), p2=(0, 0.3), angle=90, dimstyle="Standard",
                   override=case({"dimdec": 2})).render()
msp.add_linear_dim(base=(0, 2), p1=(0, 0), p2=(1, 0), angle=0, dimstyle="Standard",
                   override=case({})).render()
msp.add_linear_dim(base=(0, 2), p1=(0, 0), p2=(0.3, 0), angle=0, dimstyle="Standard",
                   override=case({"dimtoh": 1})).render()
# DIMTIX keeps wide text inside, centred.
msp.add_linear_dim(base=(0, 2), p1=(0, 0), p2=(0.8, 0), angle=0, dimstyle="Standard",
                   override=case({"dimtix": 1, "dimjust": 1})).render()
# Text beside an extension line, and above the first and second ones.
msp.add_linear_dim(base=(0, 2), p1=(0, 0), p2=(6, 0), angle=0, dimstyle="Standard",
                   override=case({"dimjust": 2})).render()
msp.add_linear_dim(base=(0, 2), p1=(0, 0), p2=(6, 1), angle=0, dimstyle="Standard",
                   override=case({"dimjust": 3})).render()
msp.add_aligned_dim(p1=(1, 5), p2=(4, 1), distance=1, dimstyle="Standard",
                    override=case({"dimjust": 4})).render()
# Text on the line breaks it (without a gap, where both agree on the break).
msp.add_linear_dim(base=(0, 2), p1=(0, 0), p2=(6, 0), angle=0, dimstyle="Standard",
                   override=case({"dimtad": 0, "dimgap": 0.0})).render()

# Radius: text outside along the line, the line through the centre; at 135
# degrees the text turns to read from below; without DIMTOFL a centre mark,
# with DIMTOH the text horizontal on a landing.
msp.add_radius_dim(center=(0, 0), mpoint=(3, 4), dimstyle="Standard", override=case({})).render()
msp.add_radius_dim(center=(1, 1), radius=2, angle=135, dimstyle="Standard",
                   override=case({"dimdec": 2})).render()
msp.add_radius_dim(center=(0, 0), mpoint=(3, 4), dimstyle="Standard",
                   override=case({"dimtofl": 0, "dimcen": 0.2})).render()
msp.add_radius_dim(center=(0, 0), radius=2, angle=150, dimstyle="Standard",
                   override=case({"dimtoh": 1})).render()
# Diameter: text outside beside group 15, and inside at the centre.
msp.add_diameter_dim(center=(0, 0), mpoint=(3, 4), dimstyle="Standard", override=case({})).render()
msp.add_diameter_dim(center=(2, 1), radius=3, angle=20, dimstyle="Standard",
                     override=case({"dimtix": 1})).render()
# Angular from three points and from two lines.
msp.add_angular_dim_3p(base=(3, 3), center=(0, 0), p1=(5, 0), p2=(0, 5), dimstyle="Standard",
                       override=case({})).render()
msp.add_angular_dim_2l(base=(3, 3), line1=((0, 0), (3, 4)), line2=((0, 0), (5, 0)), dimstyle="Standard",
                       override=case({"dimdec": 2, "dimadec": 2})).render()
# Text on the arc breaks it (without a gap, where both agree on the break).
msp.add_angular_dim_3p(base=(6, 6), center=(0, 0), p1=(5, 0), p2=(0, 5), dimstyle="Standard",
                       override=case({"dimtad": 0, "dimgap": 0.0})).render()
msp.add_angular_dim_2l(base=(-2.5, 6.5), line1=((0, 0), (-5, 1)), line2=((0, 0), (3, 4)), dimstyle="Standard",
                       override=case({"dimtad": 0, "dimgap": 0.0, "dimdec": 1, "dimadec": 1})).render()
# Ordinate X and Y.
msp.add_ordinate_x_dim(feature_location=(2, 3), offset=(1, 2), dimstyle="Standard", override=case({})).render()
msp.add_ordinate_y_dim(feature_location=(2, 3), offset=(2, -1), dimstyle="Standard",
                       override=case({"dimdec": 2})).render()
# Ordinates in a turned UCS (group 51), and in a UCS seen from below (group
# 210 down): measured along that UCS's axes, drawn in the dimension's plane.
msp.add_ordinate_x_dim(feature_location=(4, 3), offset=(1, 2), origin=(1, 1), rotation=30, dimstyle="Standard",
                       override=case({})).render()
msp.add_ordinate_y_dim(feature_location=(2, 3), offset=(2, -1), dimstyle="Standard",
                       override=case({})).render(ucs=UCS(origin=(5, 5, 0), ux=(0.8, 0.6, 0), uz=(0, 0, -1)))
msp.add_linear_dim(base=(3, 2), p1=(0, 0), p2=(10, 0), angle=0, dimstyle="Standard",
                   override=case({})).render(ucs=UCS(origin=(1, 2, 0), ux=(0, 1, 0), uz=(0, 0, -1)))
doc.saveas(sys.argv[1])
