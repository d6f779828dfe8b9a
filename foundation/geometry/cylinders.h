// The cylinder record: the value of a CYLINDER object and the way the geometry
// primitives pass a cylinder (circular or elliptic) standing on the drawing.
#pragma once

#include <cstdint>

#include "foundation/geometry/axes.h"

namespace kv {

struct CylinderRecord {
    int32_t circular = 1;  // only circular records can compare equal
    double radius1 = 0.0;  // major radius of an elliptic record
    double radius2 = 0.0;
    double axis_length = 0.0;
    Axis axis;           // centre of the drawing-plane section, unit direction
    Vec3 ref_direction;  // centre to the end of the major axis; zero for one radius
};

CylinderRecord empty_cylinder_record();
CylinderRecord make_cylinder_record(double radius, Vec3 a, Vec3 b);
CylinderRecord make_cone_record(Vec3 c, double radius1, double radius2, Vec3 reference, Vec3 a, Vec3 b);
int32_t cylinders_equal_tol(const CylinderRecord& x, const CylinderRecord& y, double tol);
int32_t cylinders_equal(const CylinderRecord& x, const CylinderRecord& y);

}  // namespace kv
