// PLANE objects. Planes are the backbone a linear or angular dimension
// moves: an offset plane follows its base by a value, a turned plane by an
// angle; no plane construction records a warning, a plane that cannot be
// rebuilt keeps its value.
#include "model/objects/plane_objects.h"

#include <array>
#include <cmath>

#include "foundation/geometry/geometry_tolerances.h"
#include "foundation/geometry/line_plane_helpers.h"
#include "foundation/geometry/matrices.h"
#include "foundation/geometry/plane_geometry.h"
#include "model/dependency_levels.h"
#include "model/evaluation.h"
#include "model/members.h"
#include "model/object_registry.h"
#include "model/object_types.h"
#include "model/objects/construction_helpers.h"
#include "model/objects/curves_objects.h"
#include "model/value_records.h"
#include "model/value_tables.h"

namespace kv {

namespace {

// More offset planes than this in one chain count as a loop.
constexpr std::int32_t kLongestOffsetChain = 300;
constexpr SiteId kOffsetChainBreakSite = 7004;

// Parent 1 is the base plane and parent 2 the value item. The base is shifted along its own
// normal, so the result takes over the base's direction and nothing of the plane's stored value.
PlaneValue offset_plane_value(ObjectRef self) {
    const PlaneValue base = eval_plane(get_member(1, self));
    const double d = effective_value(eval_value(get_member(2, self)), value_record_state().display_kind);
    return axis_shift_along(base, d);
}

// Parents 3 and 4 choose the form: two planes, or a point and a plane whose normal gives the
// turning axis through that point. With other types the plane keeps its stored value.
PlaneValue turned_plane_value(ObjectRef self) {
    const PlaneValue base = eval_plane(get_member(1, self));
    const double a = turning_angle(eval_value(get_member(2, self)));
    const ObjectRef third = get_member(3, self);
    const ObjectRef fourth = get_member(4, self);
    const ModelType t = object_type(third);
    const ModelType u = object_type(fourth);
    if (t == ModelType::PLANE && u == ModelType::PLANE) {
        Axis turned = rotate_axis_about_axis_projected(base, a, eval_plane(third), eval_plane(fourth));
        turned.direction = vec_normalize(turned.direction);
        return turned;
    }
    if (t == ModelType::POINT && u == ModelType::PLANE) {
        const Axis about = make_axis(eval_point(third), eval_plane(fourth).direction);
        return rotate_axis_about_axis(base, a, about);
    }
    return stored_plane(self);
}

// Only the position follows the point; the normal stays as stored.
PlaneValue plane_through_point_value(ObjectRef self) {
    PlaneValue r = stored_plane(self);
    r.point = eval_point(get_member(1, self));
    return r;
}

PlaneValue two_point_plane_value(ObjectRef self) {
    PlaneValue r = stored_plane(self);
    const Vec3 a = eval_point(get_member(1, self));
    const Vec3 b = eval_point(get_member(2, self));
    r.point = a;
    // The second point already lies on the plane, so the normal is kept. Coincident points have
    // distance 0 and leave here too, before their zero difference would be normalized.
    if (std::fabs(signed_plane_distance(b, r.point, r.direction)) <= geometry_tolerances().lo_length) {
        return r;
    }
    const Vec3 u = vec_normalize(vec_sub(b, a));
    // The double cross product removes from the normal its part along the line, which is the
    // smallest tilt that contains both points. With normal (0, 0, 1) and points (0, 0, 0) and (1,
    // 0, 1), the new normal is about (-0.71, 0, 0.71).
    const Vec3 w = vec_cross(u, r.direction);
    // The cross product vanishes when the line runs along the normal. No tilt is then better than
    // another, and the old normal stays.
    if (vec_length(w) > 0.0) r.direction = vec_normalize(vec_cross(w, u));
    return r;
}

PlaneValue carried_plane_value(ObjectRef self) {
    const PlaneValue saved = saved_plane(self);
    const PlaneValue current = stored_plane(self);
    ObjectRef carrier = get_member(1, self);
    switch (object_type(carrier)) {
        case ModelType::POINT: {
            Vec3 was = vec_zero();
            get_saved_point(&carrier, &was);
            // The distance comes from saved values on both sides, so repeated evaluation does not
            // add up. Saved plane at z = 10 with normal +z and saved point at z = 4 give -6; with
            // the point now at z = 7, the plane goes to z = 13.
            const double s = signed_plane_distance(was, saved.point, saved.direction);
            return make_axis(vec_sub(eval_point(carrier), vec_scale(current.direction, s)), current.direction);
        }
        case ModelType::CURVES: {
            // The plane keeps its signed distance from the chain's anchor
            // and moves and turns with the chain.
            ObjectRef anchor = first_parent(carrier);
            Vec3 was = vec_zero();
            get_saved_point(&anchor, &was);
            const double s = signed_plane_distance(was, saved.point, saved.direction);
            double angle = 0.0;
            const PlaneValue frame = curves_frame(carrier, &angle);
            const Vec3 t = curves_translation(carrier);
            // The normal is turned first, because the distance from the moved anchor is laid off
            // along the new normal.
            const Vec3 n = vec_normalize(
                angle == 0.0 ? current.direction
                             : rotate_direction_about_axis(current.direction, frame.point, frame.direction, angle));
            return make_axis(vec_sub(vec_add(was, t), vec_scale(n, s)), n);
        }
        default: return saved;
    }
}

struct PlaneConstruction {
    std::int32_t code;
    PlaneValue (*build)(ObjectRef self);
};

// Searched by code, so a new construction needs a row here. An array size above the number of rows
// would leave a row with code 0 and a null function.
constexpr std::array<PlaneConstruction, 5> kPlaneConstructions{{
    {PLANE_OFFSET, offset_plane_value},
    {PLANE_TURNED, turned_plane_value},
    {PLANE_THROUGH_POINT, plane_through_point_value},
    {PLANE_TWO_POINTS, two_point_plane_value},
    {PLANE_CARRIED, carried_plane_value},
}};

bool is_offset_plane(ObjectRef ref) {
    return object_type(ref) == ModelType::PLANE && object_construction(ref) == PLANE_OFFSET;
}

}  // namespace

ObjectRef create_plane(std::int32_t model, PlaneValue value) {
    ObjectRef ref = register_new_object(model, ModelType::PLANE);
    add_plane(&ref, &value);
    return ref;
}

// Climbs parent 1 from A and compares B with each parent, not with A itself.
int on_offset_chain(ObjectRef a, ObjectRef b) {
    if (object_type(a) != ModelType::PLANE || object_type(b) != ModelType::PLANE || !is_offset_plane(a)) return 0;
    ObjectRef current = a;
    std::int32_t counted = 0;
    for (;;) {
        if (poll_model_break(kOffsetChainBreakSite) != 0) return 0;
        const ObjectRef parent = get_member(1, current);
        if (object_type(parent) != ModelType::PLANE) return 0;
        // Compared before the offset test, so a B that ends the chain without being an offset
        // plane is still found. If A is offset from P and P from root R, the second step meets R
        // and answers 1.
        if (parent.model == b.model && parent.serial == b.serial) return 1;
        if (!is_offset_plane(parent)) return 0;
        // A chain this long is reported as containing B, which makes define_offset_plane refuse
        // the new link.
        if (++counted > kLongestOffsetChain) return 1;
        current = parent;
    }
}

int define_offset_plane(std::int32_t mode, ObjectRef plane, ObjectRef base, ObjectRef value) {
    if (plane.serial == 0 || base.serial == 0 || value.serial == 0) return 0;
    const bool unchecked = mode == 3 || mode == 13 || mode == 14 || mode == 21;
    // Tested both ways: a base already measured from the plane would close a loop, and a plane
    // already measured from the base is refused too. The null test above holds in every mode.
    if (!unchecked && (on_offset_chain(plane, base) == 1 || on_offset_chain(base, plane) == 1)) {
        return 0;
    }
    define_construction(plane, PLANE_OFFSET, {base, value});
    return 1;
}

void define_angle_plane(ObjectRef plane, ObjectRef base, ObjectRef value, ObjectRef third, ObjectRef fourth) {
    // The order must match the member numbers turned_plane_value reads: base 1, value 2, then the
    // pair that sets the axis.
    define_construction(plane, PLANE_TURNED, {base, value, third, fourth});
}

void define_plane_through_point(ObjectRef plane, ObjectRef point) {
    define_construction(plane, PLANE_THROUGH_POINT, {point});
}

void define_carried_plane(ObjectRef plane, ObjectRef carrier) {
    const ModelType t = object_type(carrier);
    // The accepted carriers are the two types carried_plane_value can follow. Anything else leaves
    // the plane's construction as it was, without telling the caller.
    if (object_type(plane) != ModelType::PLANE || (t != ModelType::POINT && t != ModelType::CURVES)) return;
    define_construction(plane, PLANE_CARRIED, {carrier});
}

void define_two_point_plane(ObjectRef plane, ObjectRef point1, ObjectRef point2) {
    // The order counts: the plane is placed on the first point and tilts about it to reach the
    // second.
    define_construction(plane, PLANE_TWO_POINTS, {point1, point2});
}

PlaneValue evaluate_plane_construction(ObjectRef plane) {
    const std::int32_t code = object_construction(plane);
    for (const PlaneConstruction& c : kPlaneConstructions) {
        if (c.code == code) return c.build(plane);
    }
    // A plane whose code has no row, such as one without a construction, keeps its stored value.
    return stored_plane(plane);
}

void install_plane_objects() { evaluators().plane = evaluate_plane_construction; }

}  // namespace kv
