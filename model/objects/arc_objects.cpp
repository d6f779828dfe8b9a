// ARC objects. An arc is the visible curve: the plane and cylinder that
// carry it, its centre, ends and radius item are other model objects, and
// its constructions rebuild the curve from them. An arc that would shrink
// to nothing or whose centre no longer matches its ends records its warning
// and keeps its saved curve.
#include "model/objects/arc_objects.h"

#include <array>
#include <cmath>
#include <utility>

#include "foundation/geometry/axes.h"
#include "foundation/geometry/geometry_tolerances.h"
#include "foundation/geometry/plane_geometry.h"
#include "foundation/geometry/vectors.h"
#include "model/evaluation.h"
#include "model/extents.h"
#include "model/members.h"
#include "model/object_registry.h"
#include "model/object_types.h"
#include "model/objects/construction_helpers.h"
#include "model/solver_warnings.h"
#include "model/value_tables.h"

namespace kv {

namespace {

// A chord that subtends no more than this, seen from the centre, makes no arc.
constexpr double kSmallestSweepDegrees = 1.0;
constexpr double kDegreesPerRadian = 57.29577951308232;

// Parent positions of centre, start and end, and of the two carrier surfaces.
struct ArcSlots {
    std::int32_t centre, start, end, surface_a, surface_b;
};

ArcSlots arc_slots(ObjectRef item) {
    switch (object_construction(item)) {
        case ARC_CENTRE_TWO_RADII: return {1, 6, 7, 4, 5};
        case ARC_SIX_PARENTS: return {2, 3, 4, 5, 6};
        case ARC_CENTRE_RADIUS: return {1, -1, -1, 3, 4};
        default: return {-1, 1, 2, -1, -1};
    }
}

double lo_length() { return geometry_tolerances().lo_length; }

ArcRecord two_point_value(ObjectRef self) {
    ArcRecord s = saved_arc(self);
    const ObjectRef a = get_member(1, self);
    const ObjectRef b = get_member(2, self);
    if (object_type(a) == ModelType::POINT && object_type(b) == ModelType::POINT)
        arc_move_ends(1, eval_point(a), eval_point(b), s);
    return s;
}

ArcRecord centre_radius_value(ObjectRef self) {
    const Vec3 c = eval_point(get_member(1, self));
    PlaneValue a = eval_plane(get_member(3, self));
    const ObjectRef item = get_member(2, self);
    double r = 0.0;
    if (item.serial != 0) {
        r = radius_of_item(eval_value(item));
    } else {
        const ArcRecord k = stored_arc(self);
        r = k.radius1;
        a = arc_axis(k);
    }
    return arc_from_circle(c, a.direction, r);
}

ArcRecord centre_two_radii_value(ObjectRef self) {
    const ArcRecord s = saved_arc(self);
    double a1 = 0.0, a2 = 0.0;
    arc_angles(s, a1, a2);
    const Vec3 c = eval_point(get_member(1, self));
    eval_plane(get_member(4, self));
    const double r1 = radius_of_item(eval_value(get_member(2, self)));
    const double r2 = radius_of_item(eval_value(get_member(3, self)));
    const Vec3 x = vec_normalize(vec_sub(s.ref0, s.centre));
    const Vec3 y = vec_normalize(vec_sub(s.ref90, s.centre));
    // The end points follow the arc; they are brought up to date here but
    // do not shape it.
    ObjectRef start, end;
    if (arc_end_points(self, &start, &end) == 1) {
        eval_point(start);
        eval_point(end);
    }
    return arc_from_angles(c, x, y, r1, r2, a1, a2);
}

ArcRecord collapsed_at(Vec3 c) {
    ArcRecord r = arc_default();
    r.kind = 1;
    r.radius1 = r.radius2 = 0.0;
    r.centre = r.ref0 = r.ref90 = r.start = r.mid = r.end = c;
    return r;
}

// The direction from the centre to the middle of the arc: square to the
// chord in the arc's plane, on the side where the saved arc had its middle,
// so that an arc keeps its side of the chord whichever way its plane faces.
Vec3 middle_side(const ArcRecord& saved, Vec3 normal, Vec3 chord) {
    const Vec3 n = vec_normalize(vec_cross(normal, chord));
    const Vec3 was = vec_sub(saved.mid, midpoint(saved.start, saved.end));
    return vec_dot(was, n) < 0.0 ? vec_scale(n, -1.0) : n;
}

ArcRecord six_parent_value(ObjectRef self) {
    // Without a radius item the centre point stands in parent 1: such an arc
    // has nothing that sizes it and keeps its current curve.
    const ObjectRef item = get_member(1, self);
    if (item.serial == 0 || object_type(item) != ModelType::DIMENSION) return stored_arc(self);
    const ObjectRef centre = get_member(2, self);
    const ObjectRef start = get_member(3, self);
    const ObjectRef end = get_member(4, self);
    if (object_type(start) != ModelType::POINT || object_type(end) != ModelType::POINT ||
        object_type(centre) != ModelType::POINT) {
        return arc_default();
    }
    ObjectRef plane = get_member(5, self);
    ObjectRef cylinder = get_member(6, self);
    if (object_type(plane) != ModelType::PLANE) std::swap(plane, cylinder);
    const Vec3 n = eval_plane(plane).direction;
    eval_cylinder(cylinder);

    const ValueRecord v = eval_value(item);
    const Vec3 c = eval_point(centre);
    const Vec3 s = eval_point(start);
    const Vec3 e = eval_point(end);
    const double chord = point_distance(e, s);
    const double d = point_distance(s, c);
    const double sweep = d > 0.0 ? std::atan(chord / d) * kDegreesPerRadian : 90.0;
    bool degenerate = false;
    double r = 0.0;
    if (sweep <= kSmallestSweepDegrees || chord <= lo_length()) {
        degenerate = true;
    } else {
        // The size without its sign; the side of the chord comes from the
        // saved arc. A signed radius would put the middle on the side the
        // plane's normal happens to face, and a normal snapped to a parallel
        // plane may face either way: the saved arc knows where it was drawn.
        r = std::fabs(radius_of_item(v));
    }
    if (member_count(start) < 3 || member_count(end) < 3 || member_count(centre) < 3) degenerate = true;
    const Vec3 towards_middle = middle_side(saved_arc(self), n, vec_normalize(vec_sub(e, s)));
    ArcRecord result;
    if (std::fabs(r) <= lo_length() && get_object_bit10(self) == 0) {
        if (get_object_bit9(self) == 1) return collapsed_at(c);
        record_warning(WARN_ZERO_CURVE, self, r);
        return saved_arc(self);
    }
    result = arc_through_three_points(s, vec_add(c, vec_scale(towards_middle, r)), e);
    const double off_centre = point_distance(c, result.centre);
    if (!degenerate && r > lo_length() && off_centre > lo_length()) {
        record_warning(WARN_ARC_CENTRES, self, off_centre);
        return saved_arc(self);
    }
    return result;
}

struct ArcConstruction {
    std::int32_t code;
    ArcRecord (*build)(ObjectRef self);
};

constexpr std::array<ArcConstruction, 4> kArcConstructions{{
    {ARC_CENTRE_TWO_RADII, centre_two_radii_value},
    {ARC_SIX_PARENTS, six_parent_value},
    {ARC_CENTRE_RADIUS, centre_radius_value},
    {ARC_TWO_POINTS, two_point_value},
}};

ArcRecord construction_value(ObjectRef item) {
    const std::int32_t code = object_construction(item);
    if (code == CONSTRUCTION_UNDEFINED) return stored_arc(item);
    for (const ArcConstruction& c : kArcConstructions) {
        if (c.code == code) return c.build(item);
    }
    return arc_default();
}

ObjectRef member_at(std::int32_t slot, ObjectRef item) { return slot > 0 ? get_member(slot, item) : ObjectRef{}; }

}  // namespace

ObjectRef create_circle_item(std::int32_t model, ArcRecord record) {
    ObjectRef ref = register_new_object(model, ModelType::ARC, arc_is_full_circle(record) == 1 ? "cir" : nullptr);
    add_arc(&ref, &record);
    widen_extents_by_arc(ref, record);
    return ref;
}

void define_two_point_arc(ObjectRef item, ObjectRef start, ObjectRef end) {
    define_construction(item, ARC_TWO_POINTS, {start, end});
}

void define_centre_radius_arc(ObjectRef item, ObjectRef centre, ObjectRef radius, ObjectRef plane) {
    define_construction(item, ARC_CENTRE_RADIUS, {centre, radius, plane});
}

void define_centre_ends_arc(ObjectRef item, ObjectRef centre, ObjectRef radius1, ObjectRef radius2, ObjectRef plane) {
    define_construction(item, ARC_CENTRE_TWO_RADII, {centre, radius1, radius2, plane});
}

void define_six_part_arc(ObjectRef item, ObjectRef p1, ObjectRef p2, ObjectRef p3, ObjectRef p4, ObjectRef p5,
                         ObjectRef p6) {
    define_construction(item, ARC_SIX_PARENTS, {p1.serial == 0 ? p2 : p1, p2, p3, p4, p5, p6});
}

std::int32_t arc_point_slot(std::int32_t which, ObjectRef item) {
    const ArcSlots slots = arc_slots(item);
    switch (which) {
        case 1: return slots.centre;
        case 2: return slots.start;
        case 3: return slots.end;
        default: return -1;
    }
}

void set_arc_end_point(ObjectRef item, std::int32_t which, ObjectRef point) {
    switch (object_construction(item)) {
        case ARC_CENTRE_TWO_RADII:
        case ARC_SIX_PARENTS:
        case ARC_TWO_POINTS: break;
        default: return;
    }
    const ArcSlots slots = arc_slots(item);
    if (which == 1) set_member_of(slots.start, item, point);
    if (which == 2) set_member_of(slots.end, item, point);
}

void set_arc_surfaces(ObjectRef item, ObjectRef a, ObjectRef b) {
    switch (object_construction(item)) {
        case ARC_CENTRE_TWO_RADII:
            if (object_type(a) != ModelType::PLANE) std::swap(a, b);
            set_member_of(4, item, a);
            set_member_of(5, item, b);
            break;
        case ARC_SIX_PARENTS:
            set_member_of(5, item, a);
            set_member_of(6, item, b);
            break;
        case ARC_CENTRE_RADIUS:
            if (object_type(a) != ModelType::PLANE) {
                if (object_type(b) != ModelType::PLANE) return;
                std::swap(a, b);
            }
            set_member_of(3, item, a);
            set_member_of(4, item, b);
            break;
        default: break;
    }
}

int arc_surfaces(ObjectRef item, ObjectRef* a, ObjectRef* b) {
    const ArcSlots slots = arc_slots(item);
    *a = member_at(slots.surface_a, item);
    *b = member_at(slots.surface_b, item);
    return a->serial > 0 && b->serial > 0 ? 1 : 0;
}

ObjectRef arc_cylinder(ObjectRef item) {
    ObjectRef a, b;
    arc_surfaces(item, &a, &b);
    if (object_type(a) == ModelType::CYLINDER) return a;
    if (object_type(b) == ModelType::CYLINDER) return b;
    return ObjectRef{};
}

ObjectRef arc_centre_point(ObjectRef item) {
    switch (object_construction(item)) {
        case ARC_CENTRE_TWO_RADII:
        case ARC_CENTRE_RADIUS: return get_member(1, item);
        case ARC_SIX_PARENTS: {
            const ObjectRef c = get_member(2, item);
            return object_type(c) == ModelType::POINT ? c : ObjectRef{};
        }
        default: return ObjectRef{};
    }
}

int arc_end_points(ObjectRef item, ObjectRef* start, ObjectRef* end) {
    *start = *end = ObjectRef{};
    const std::int32_t code = object_construction(item);
    if (code != ARC_CENTRE_TWO_RADII && code != ARC_SIX_PARENTS && code != ARC_TWO_POINTS) return 0;
    const ArcSlots slots = arc_slots(item);
    *start = get_member(slots.start, item);
    *end = get_member(slots.end, item);
    if (code == ARC_CENTRE_TWO_RADII) return start->serial >= 1 && end->serial >= 1 ? 1 : 0;
    return 1;
}

ObjectRef arc_radius_value(ObjectRef item) {
    switch (object_construction(item)) {
        case ARC_CENTRE_TWO_RADII:
        case ARC_CENTRE_RADIUS: return get_member(2, item);
        case ARC_SIX_PARENTS: {
            const ObjectRef r = get_member(1, item);
            return object_type(r) == ModelType::DIMENSION ? r : ObjectRef{};
        }
        default: return ObjectRef{};
    }
}

int arc_two_point_check(ObjectRef item) {
    if (object_construction(item) == ARC_CENTRE_RADIUS) return 1;
    return arc_is_full_circle(stored_arc(item));
}

ArcRecord evaluate_arc_construction(ObjectRef item) {
    const ArcRecord result = construction_value(item);
    if (result.radius1 <= lo_length() && get_object_bit9(item) == 0) {
        record_warning(WARN_ZERO_CURVE, item, result.radius1);
        return saved_arc(item);
    }
    return result;
}

void install_arc_objects() { evaluators().circle = evaluate_arc_construction; }

}  // namespace kv
