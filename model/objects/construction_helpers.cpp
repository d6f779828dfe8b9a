// The helpers the object types' constructions share.
#include "model/objects/construction_helpers.h"

#include <array>

#include "model/object_registry.h"
#include "model/value_tables.h"

namespace kv {

void define_construction(ObjectRef object, std::int32_t code, std::initializer_list<ObjectRef> parents) {
    std::array<ObjectRef, 8> list{};
    std::int32_t n = 0;
    for (const ObjectRef& p : parents) {
        if (n + 1 >= static_cast<std::int32_t>(list.size())) break;
        list[++n] = p;
    }
    set_object_definition(object, code, n, list.data());
}

double turning_angle(const ValueRecord& r) {
    const double own = value_record_state().display_kind == DISPLAY_MODEL ? r.secondary_value : r.value;
    const double a = r.angle_bias + own;
    return r.sign < 0 ? -a : a;
}

double radius_of_item(const ValueRecord& r) {
    const std::int32_t display = value_record_state().display_kind;
    const double x = effective_value(r, display);
    if (r.dimension_kind == DIAMETRAL) return x / 2.0;
    if (r.dimension_kind == DIAMETRAL_SIZE && display != DISPLAY_MODEL) return x / 2.0;
    return x;
}

Vec3 stored_point(ObjectRef p) {
    Vec3 out = vec_zero();
    get_point(&p, &out);
    return out;
}

Vec3 saved_point(ObjectRef p) {
    Vec3 out = vec_zero();
    get_saved_point(&p, &out);
    return out;
}

PlaneValue stored_plane(ObjectRef p) {
    PlaneValue out = axis_default();
    get_plane(&p, &out);
    return out;
}

PlaneValue saved_plane(ObjectRef p) {
    PlaneValue out = axis_default();
    get_saved_plane(&p, &out);
    return out;
}

LineValue stored_line(ObjectRef l) {
    LineValue out = axis_default();
    get_line(&l, &out);
    return out;
}

CylinderRecord stored_cylinder(ObjectRef c) {
    CylinderRecord out = empty_cylinder_record();
    get_cylinder(&c, &out);
    return out;
}

CylinderRecord saved_cylinder(ObjectRef c) {
    CylinderRecord out = empty_cylinder_record();
    get_saved_cylinder(&c, &out);
    return out;
}

ArcRecord stored_arc(ObjectRef a) {
    ArcRecord out = arc_default();
    get_arc(&a, &out);
    return out;
}

ArcRecord saved_arc(ObjectRef a) {
    ArcRecord out = arc_default();
    get_saved_arc(&a, &out);
    return out;
}

}  // namespace kv
