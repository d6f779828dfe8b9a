# Writes a drawing of dimensions drawn by ezdxf's own render(), one per case,
# for the host's renderer to be compared with. Usage: ezdxf_reference.py OUT.dxf
import sys

import ezdxf

doc = ezdxf.new("R2000", setup=False)
msp = doc.modelspace()
common = dict(dimasz=0.18, dimexo=0.0625, dimexe=0.18, dimgap=0.09, dimtxt=0.18, dimtad=1,
              dimtih=0, dimtoh=0, dimdec=4, dimzin=0, dimscale=1.0, dimdsep=ord("."))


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
doc.saveas(sys.argv[1])
