// CYLINDER objects. Every drawn arc and circle is the section of a cylinder
// standing on the drawing plane: radius and diameter items size it, its
// centre point places it. A concentric cylinder that would shrink to its
// axis, or an ellipse whose minor radius reaches its major one, records its
// warning and keeps its value.
#include "model/objects/cylinder_objects.h"

#include <array>
#include <cmath>

#include "foundation/geometry/vectors.h"
#include "model/evaluation.h"
#include "model/members.h"
#include "model/object_registry.h"
#include "model/object_types.h"
#include "model/objects/construction_helpers.h"
#include "model/objects/point_objects.h"
#include "model/services/plane_chain_services.h"
#include "model/solver_warnings.h"
#include "model/value_tables.h"

namespace kv {

namespace {

// A minor radius this close to the major one is no ellipse to be kept apart.
constexpr double kLargestEllipseRatio = 0.99;

// Members are read as define_cylinder lists them: 1 centre, 2 radius item, 3 axis plane. The axis
// runs from the centre to the centre plus the plane's direction, so a centre (2,3,0) with
// direction (0,0,1) gives the end point (2,3,1).
CylinderRecord centre_radius_value(ObjectRef self) {
    const Vec3 p = eval_point(get_member(1, self));
    const PlaneValue a = eval_plane(get_member(3, self));
    const ObjectRef item = get_member(2, self);
    // Without a radius item the last stored radius stands, so the cylinder still follows its
    // centre and plane.
    const double r = item.serial != 0 ? radius_of_item(eval_value(item)) : stored_cylinder(self).radius1;
    return make_cylinder_record(r, p, vec_add(p, a.direction));
}

// Starts from a copy of the base's evaluated record and replaces only the radii, so the axis moves
// with the base.
CylinderRecord concentric_value(ObjectRef self) {
    const ValueRecord v = eval_value(get_member(2, self));
    CylinderRecord b = eval_cylinder(get_member(1, self));
    // The distance between the two surfaces, outside the base for a positive
    // sign, inside it otherwise.
    const double s = v.secondary_value;
    // Base radius 10 and distance 3 give 13 for a positive sign and 7 otherwise; a zero sign
    // counts as inside. With distance 12 on the inside, the absolute value gives 2 rather than -2.
    const double r = v.sign > 0 ? s + b.radius1 : std::fabs(b.radius1 - s);
    if (r == 0.0) {
        record_warning(WARN_CONCENTRIC, self, 0.0);
        return stored_cylinder(self);
    }
    b.radius1 = r;
    b.radius2 = r;
    return b;
}

CylinderRecord elliptic_value(ObjectRef self) {
    const Vec3 p = eval_point(get_member(1, self));
    const PlaneValue a = eval_plane(get_member(4, self));
    const CylinderRecord s = stored_cylinder(self);
    const ObjectRef major = get_member(2, self);
    const ObjectRef minor = get_member(3, self);
    double r1 = s.radius1;
    double r2 = s.radius2;
    // The two items count only as a pair: if either is null, both stored radii are used.
    if (major.serial != 0 && minor.serial != 0) {
        r1 = radius_of_item(eval_value(major));
        r2 = radius_of_item(eval_value(minor));
    }
    // A major radius of zero or less yields 1.0, which avoids the division and lands in the
    // warning branch. Radii 10 and 9.8 give 0.98 and pass; 10 and 9.95 give 0.995 and are refused,
    // as is any minor radius above the major one.
    const double q = r1 > 0.0 ? r2 / r1 : 1.0;
    if (q > kLargestEllipseRatio) {
        record_warning(WARN_ELLIPSE_RATIO, self, q);
        return s;
    }
    // The reference direction comes from the stored record; the parents supply only the centre,
    // radii and axis.
    return make_cone_record(p, r1, r2, s.ref_direction, p, vec_add(p, a.direction));
}

struct CylinderConstruction {
    std::int32_t code;
    CylinderRecord (*build)(ObjectRef self);
};

// A construction code without a row here is evaluated from its stored record. Each builder relies
// on the member order set by its define function below.
constexpr std::array<CylinderConstruction, 3> kCylinderConstructions{{
    {CYLINDER_CENTRE_RADIUS, centre_radius_value},
    {CYLINDER_CONCENTRIC, concentric_value},
    {CYLINDER_ELLIPTIC, elliptic_value},
}};

}  // namespace

ObjectRef create_cylinder(std::int32_t model, CylinderRecord record) {
    ObjectRef ref = register_new_object(model, ModelType::CYLINDER);
    add_cylinder(&ref, &record);
    return ref;
}

void define_cylinder(ObjectRef cylinder, ObjectRef centre, ObjectRef radius, ObjectRef axis_plane) {
    define_construction(cylinder, CYLINDER_CENTRE_RADIUS, {centre, radius, axis_plane});
}

void define_concentric_cylinder(ObjectRef cylinder, ObjectRef base, ObjectRef value) {
    define_construction(cylinder, CYLINDER_CONCENTRIC, {base, value});
}

// The major item sits at member 2, where cylinder_radius_value looks for all three constructions.
void define_elliptic_cylinder(ObjectRef cylinder, ObjectRef centre, ObjectRef major, ObjectRef minor,
                              ObjectRef axis_plane) {
    define_construction(cylinder, CYLINDER_ELLIPTIC, {centre, major, minor, axis_plane});
}

CylinderRecord evaluate_cylinder_construction(ObjectRef cylinder) {
    const std::int32_t code = object_construction(cylinder);
    for (const CylinderConstruction& c : kCylinderConstructions) {
        if (c.code == code) return c.build(cylinder);
    }
    // With no builder the stored record is the value, and its circular flag is derived anew: radii
    // 5 and 5 give 1, 5 and 4 give 0.
    CylinderRecord r = stored_cylinder(cylinder);
    r.circular = r.radius1 == r.radius2 ? 1 : 0;
    return r;
}

// For a concentric cylinder the item returned holds the distance to the base surface, not the
// radius itself.
ObjectRef cylinder_radius_value(ObjectRef cylinder) {
    switch (object_construction(cylinder)) {
        case CYLINDER_CENTRE_RADIUS:
        case CYLINDER_CONCENTRIC:
        case CYLINDER_ELLIPTIC: return get_member(2, cylinder);
        default: return ObjectRef{};
    }
}

// A concentric cylinder answers null because its member 1 is the base cylinder, not a point.
ObjectRef cylinder_centre_point(ObjectRef cylinder) {
    switch (object_construction(cylinder)) {
        case CYLINDER_CENTRE_RADIUS:
        case CYLINDER_ELLIPTIC: return get_member(1, cylinder);
        default: return ObjectRef{};
    }
}

int cylinder_centre_planes(ObjectRef cylinder, ObjectRef* s1, ObjectRef* s2) {
    *s1 = *s2 = ObjectRef{};
    if (object_construction(cylinder) != CYLINDER_CENTRE_RADIUS) return 0;
    const ObjectRef centre = get_member(1, cylinder);
    if (object_type(centre) != ModelType::POINT) return 0;
    ObjectRef third;
    point_surfaces(centre, s1, s2, &third);
    // One output may be set even when the answer is 0, so callers must test the result first.
    return s1->serial >= 1 && s2->serial >= 1 ? 1 : 0;
}

// Accepts elliptic cylinders too, and fills the outputs only on success; otherwise both stay null.
int cylinder_centre_plane_pair(ObjectRef cylinder, ObjectRef* s1, ObjectRef* s2) {
    *s1 = *s2 = ObjectRef{};
    const ObjectRef centre = cylinder_centre_point(cylinder);
    if (object_type(centre) != ModelType::POINT) return 0;
    ObjectRef a, b, third;
    point_surfaces(centre, &a, &b, &third);
    if (object_type(a) != ModelType::PLANE || object_type(b) != ModelType::PLANE) return 0;
    *s1 = a;
    *s2 = b;
    return 1;
}

int cylinder_point_on_plane(ObjectRef cylinder, ObjectRef plane) {
    if (object_type(cylinder) != ModelType::CYLINDER || object_type(plane) != ModelType::PLANE) return 0;
    const ObjectRef base = get_member(1, plane);
    if (object_type(base) != ModelType::PLANE) return 0;
    ObjectRef a, b;
    if (cylinder_centre_plane_pair(cylinder, &a, &b) == 0) return 0;
    // The plane's parent is compared, not the plane itself: with a centre on planes 4 and 7, a
    // plane based on 7 answers 1.
    return base.serial == a.serial || base.serial == b.serial ? 1 : 0;
}

int walk_planes() {
    std::int32_t cursor = 0;
    ObjectRef plane;
    while (next_object_of_type(ModelType::PLANE, &cursor, &plane) == 1) {
        PlaneValue value{};
        get_plane(&plane, &value);
    }
    return 0;
}

// Overwrites both hooks, so a repeated call leaves the same state.
void install_cylinder_objects() {
    evaluators().cylinder = evaluate_cylinder_construction;
    plane_chain_services().cylinder_radius_value = cylinder_radius_value;
}

}  // namespace kv
