// The value constructions. Each evaluator starts from the item's stored or
// saved record and rewrites only what its construction derives; a number
// that cannot be derived (a zero divisor, a triangle that does not close)
// records its warning and keeps the saved record, so no evaluator hands a
// non-finite number to the value table.
#include "model/objects/value_item_constructions.h"

#include <array>
#include <cmath>

#include "foundation/geometry/axes.h"
#include "foundation/geometry/cylinders.h"
#include "foundation/geometry/matrices.h"
#include "foundation/geometry/plane_geometry.h"
#include "foundation/geometry/vectors.h"
#include "model/evaluation.h"
#include "model/members.h"
#include "model/object_registry.h"
#include "model/object_types.h"
#include "model/objects/construction_helpers.h"
#include "model/objects/cylinder_objects.h"
#include "model/objects/equal_value_links.h"
#include "model/objects/plane_objects.h"
#include "model/objects/value_items.h"
#include "model/services/plane_chain_services.h"
#include "model/solver_warnings.h"
#include "model/value_tables.h"

namespace kv {

namespace {

constexpr double kRadiansPerDegree = 0.017453292519943295;
constexpr double kDegreesPerRadian = 57.29577951308232;

// Display kinds that read a tolerance limit.
constexpr std::int32_t kUpperLimit = 146;
constexpr std::int32_t kLowerLimit = 147;

// Below this a tangent counts as zero.
constexpr double kZeroTangent = 1e-12;

// Tag of an item that keeps the largest distance its members reach.
constexpr std::int32_t kTagGrowingDistance = 5;

double tan_degrees(double a) { return std::tan(a * kRadiansPerDegree); }
double cos_degrees(double a) { return std::cos(a * kRadiansPerDegree); }

void set_number(ValueRecord* r, double x) {
    r->value = x;
    r->secondary_value = x;
}

bool same(ObjectRef a, ObjectRef b) { return a.model == b.model && a.serial == b.serial; }

ValueRecord parent_value(std::int32_t n, ObjectRef item) { return eval_value(get_member(n, item)); }
ValueRecord saved_parent_value(std::int32_t n, ObjectRef item) { return saved_value_record(get_member(n, item)); }

double plane_distance(Vec3 p, const PlaneValue& plane) {
    return signed_plane_distance(p, plane.point, plane.direction);
}

// The number geometry reads from a record. A DIAMETRAL_SIZE record keeps its
// radius as secondary value like a DIAMETRAL one, but the model display kind
// doubles only DIAMETRAL: read the diameter for both, so that a construction
// that halves it halves it once.
double diameter_aware_value(const ValueRecord& r, std::int32_t display_kind) {
    const double x = effective_value(r, display_kind);
    return display_kind == DISPLAY_MODEL && r.dimension_kind == ValueKind::DIAMETRAL_SIZE ? 2.0 * x : x;
}

// The saved record when the warning is recorded, else the fallback.
ValueRecord refused(std::int32_t code, ObjectRef warned, double number, ObjectRef item, const ValueRecord& fallback) {
    return record_warning(code, warned, number) == 1 ? saved_value_record(item) : fallback;
}

ValueRecord taper_between_cylinders(ObjectRef item, ObjectRef a, ObjectRef b) {
    const ValueRecord a0 = saved_value_record(item);
    double x = a0.sign < 0 ? -a0.value : a0.value;
    const CylinderRecord c1 = eval_cylinder(a);
    const CylinderRecord c2 = eval_cylinder(b);
    const double r1 = c1.radius1;
    const double r2 = c2.radius1;
    const double b1 = saved_cylinder(a).radius1;
    const double b2 = saved_cylinder(b).radius1;
    const double d = point_line_distance(c1.axis.point, c2.axis.point, c2.axis.direction);
    if (d == 0.0) {
        x = 0.0;
        record_warning(WARN_COAXIAL_TAPER, item, d);
    } else if (r1 == r2) {
        x = 0.0;
    } else {
        const bool first_larger = r1 > r2;
        const double q = std::fabs(r1 - r2) / d;
        if (q > 1.0) {
            record_warning(first_larger ? WARN_TAPER_RADIUS_FIRST : WARN_TAPER_RADIUS_SECOND, item, q);
        } else {
            x = std::asin(q) * kDegreesPerRadian;
            if (a0.sign < 0) x = -x;
            if (first_larger ? b1 < b2 : b1 > b2) x = -x;
        }
    }
    if (a0.value > 90.0) x = x > 0.0 ? 180.0 - x : -(x + 180.0);
    return make_value_record(x, ValueKind::ANGULAR_SIZE);
}

ValueRecord half_value(ObjectRef item) {
    ValueRecord r = stored_value_record(item);
    const ValueRecord p = parent_value(1, item);
    r.value = std::fabs(diameter_aware_value(p, value_record_state().display_kind) * 0.5);
    r.upper_deviation = std::fabs(diameter_aware_value(p, kUpperLimit) * 0.5) - r.value;
    r.lower_deviation = std::fabs(diameter_aware_value(p, kLowerLimit) * 0.5) - r.value;
    r.tolerance_mode = TOL_DEVIATIONS;
    if (r.decimals <= p.decimals) r.decimals = p.decimals + 1;
    r.secondary_value = r.value;
    return r;
}

ValueRecord point_plane_value(ObjectRef item) {
    ValueRecord r = stored_value_record(item);
    const ObjectRef plane = get_member(1, item);
    const ObjectRef point = get_member(2, item);
    if (object_type(plane) != ModelType::PLANE || object_type(point) != ModelType::POINT) {
        detach_object(item);
        return r;
    }
    if (r.display_class != 102) return r;
    const double d = plane_distance(eval_point(point), eval_plane(plane));
    r.sign = std::abs(r.sign);
    if (d < 0.0) r.sign = -r.sign;
    set_number(&r, std::fabs(d));
    return r;
}

// The item is the offset value of one of the two planes the centre of a
// circle stands on: the centre keeps the radius' distance from the point.
ValueRecord distance_from_surface_point(ObjectRef item, ObjectRef cylinder, ObjectRef point, ValueRecord r) {
    const PlaneChainServices& chains = plane_chain_services();
    ObjectRef s1, s2, s3;
    chains.point_surfaces(point, &s1, &s2, &s3);
    bool e1 = chains.cylinder_point_on_plane(cylinder, s1) == 1;
    bool e2 = chains.cylinder_point_on_plane(cylinder, s2) == 1;
    const ObjectRef va = chains.plane_dimension_value(s1);
    const ObjectRef vb = chains.plane_dimension_value(s2);
    const ObjectRef radius = chains.cylinder_radius_value(cylinder);
    if (e1 && e2) {
        if (object_construction(va) == VALUE_HALF) {
            e1 = false;
        } else if (object_construction(vb) == VALUE_HALF) {
            e2 = false;
        }
    }
    if (e1 && e2) {
        ValueRecord ra = saved_value_record(va);
        ValueRecord rb = saved_value_record(vb);
        const double length = std::sqrt(ra.value * ra.value + rb.value * rb.value);
        if (length == 0.0) return r;
        const double k = eval_value(radius).value / length;
        set_number(&ra, ra.value * k);
        set_number(&rb, rb.value * k);
        ObjectRef a = va, b = vb;
        set_dimension_value(&a, &ra);
        set_value_valid(a, 1);
        set_dimension_value(&b, &rb);
        set_value_valid(b, 1);
        if (same(item, va)) return ra;
        if (same(item, vb)) return rb;
        return r;
    }
    if (e1 != e2) {
        const ObjectRef other = e1 ? s2 : s1;
        const Vec3 centre = eval_point(cylinder_centre_point(cylinder));
        const double d = std::fabs(plane_distance(centre, eval_plane(other)));
        const double rv = stored_value_record(radius).value;
        const double t = rv * rv - d * d;
        if (t > 0.0) set_number(&r, std::sqrt(t));
    }
    return r;
}

ValueRecord surface_distance_value(ObjectRef item) {
    ValueRecord r = stored_value_record(item);
    const ObjectRef cylinder = get_member(1, item);
    const ObjectRef surface = get_member(2, item);
    if (cylinder.serial < 1 || surface.serial < 1) {
        detach_object(item);
        return r;
    }
    if (object_type(cylinder) != ModelType::CYLINDER) return r;
    switch (object_type(surface)) {
        case ModelType::PLANE: {
            const double d = plane_distance(eval_cylinder(cylinder).axis.point, eval_plane(surface));
            if (d == 0.0) return r;
            r.sign = d > 0.0 ? 1 : -1;
            set_number(&r, std::fabs(d));
            return r;
        }
        case ModelType::POINT: return distance_from_surface_point(item, cylinder, surface, r);
        default: return r;
    }
}

ValueRecord tangent_value(ObjectRef item) {
    const ValueRecord v1 = parent_value(1, item);
    const ValueRecord v2 = parent_value(2, item);
    const ValueRecord sv1 = saved_parent_value(1, item);
    const ValueRecord saved = saved_value_record(item);
    std::int32_t k = saved.sign;
    const std::int32_t variant = std::abs(k);
    const double s1 = v1.secondary_value;
    const double s2 = v2.secondary_value;
    const double a = v1.value;
    double x = 0.0;
    switch (variant) {
        case 8: x = std::fabs(tan_degrees(a / 2.0) * v2.value) * 2.0; break;
        case 7:
        case 6: {
            // A zero tangent leaves no circle to fit: refuse rather than
            // divide by it (tan of 180 degrees is a rounding error, not 0).
            const double t = variant == 7 ? tan_degrees(a) : tan_degrees(a / 2.0);
            if (std::fabs(t) < kZeroTangent) return refused(WARN_CONCENTRIC_TANGENT, item, 0.0, item, saved);
            x = std::fabs((v2.value * 0.5) / t);
            break;
        }
        case 5:
        case 2: x = (s1 - s2) * 0.5; break;
        case 4:
        case 1: x = s1 - 2.0 * s2; break;
        case 3: x = s1 + 2.0 * s2; break;
        default: break;
    }
    if (variant == 7 || variant == 8) {
        if (cos_degrees(sv1.value) * cos_degrees(a) < 0.0) k = -k;
        if (variant == 7 && a >= 180.0) k = -k;
    }
    ValueRecord result;
    if (variant >= 6 && variant <= 8) {
        if (!std::isfinite(x)) return refused(WARN_CONCENTRIC_TANGENT, item, 0.0, item, saved);
        result = make_value_record(x, ValueKind::LINEAR);
    } else {
        if (x == 0.0 && record_warning(WARN_CONCENTRIC_TANGENT, item, x) == 1) return saved;
        const bool radial = v1.dimension_kind == ValueKind::RADIAL || v1.dimension_kind == ValueKind::DIAMETRAL ||
                            v2.dimension_kind == ValueKind::RADIAL || v2.dimension_kind == ValueKind::DIAMETRAL;
        result = make_value_record(x, radial ? ValueKind::RADIAL : ValueKind::LINEAR);
    }
    result.sign = k;
    return result;
}

// Follows the change of parent 1 since the saved state; parent 2 is kept
// only as the item the difference was taken from.
ValueRecord value_difference(ObjectRef item) {
    const ValueRecord saved = saved_value_record(item);
    ValueRecord r = saved;
    const ValueRecord v1 = parent_value(1, item);
    const ValueRecord sp1 = saved_parent_value(1, item);
    double delta = v1.value - sp1.value;
    if (v1.dimension_kind == ValueKind::DIAMETRAL) delta *= 0.5;
    r.value = saved.value + delta;
    r.secondary_value = saved.secondary_value + v1.secondary_value - sp1.secondary_value;
    return r;
}

ValueRecord point_distance_value(ObjectRef item) {
    ValueRecord r = saved_value_record(item);
    const ObjectRef p = get_member(1, item);
    const ObjectRef q = get_member(2, item);
    if (object_type(p) == ModelType::POINT && object_type(q) == ModelType::POINT)
        set_number(&r, point_distance(eval_point(p), eval_point(q)));
    return r;
}

// Parent 1 less the weighted others, as a ratio of its saved counterpart.
ValueRecord combined_value(ObjectRef item) {
    ValueRecord r = saved_value_record(item);
    double num = parent_value(1, item).value;
    double den = saved_parent_value(1, item).value;
    const std::int32_t n = member_count(item);
    for (std::int32_t i = 2; i <= n; ++i) {
        const ValueRecord v = parent_value(i, item);
        num -= v.coefficient * v.value;
        den -= v.coefficient * saved_parent_value(i, item).value;
    }
    if (den != 0.0) r.value = num / den;
    return r;
}

ValueRecord proportional_value(ObjectRef item) {
    ValueRecord r = stored_value_record(item);
    const ValueRecord v1 = parent_value(1, item);
    const ValueRecord sp1 = saved_parent_value(1, item);
    const double x = v1.value * saved_value_record(item).value;
    set_number(&r, x);
    if (sp1.value * v1.value < 0.0) return refused(WARN_PROPORTIONAL, item, x, item, r);
    return r;
}

ValueRecord free_value(ObjectRef item) { return stored_value_record(item); }

struct TaperInput {
    double d;       // distance of plane 1 from plane 2 now
    double d0;      // and in the saved state
    double angle;   // the angle item now
    double angle0;  // and in the saved state
};

// The taper length a mark derives, or 0 after recording warning 16 with the
// number of the failed check.
double taper_length(ObjectRef item, std::int32_t mark, const TaperInput& in) {
    auto fail = [item](double check) {
        record_warning(WARN_TAPER_ANGLE, item, check);
        return 0.0;
    };
    const double d = in.d;
    const double crossed = d * in.d0;
    switch (mark) {
        case 30: {
            if (crossed <= 0.0) return fail(31.0);
            const double t = tan_degrees(in.angle / 2.0);
            if (t == 0.0) return fail(32.0);
            return std::fabs(d / t);
        }
        case 40:
        case -40: {
            const double a = mark == 40 ? in.angle : 90.0 - in.angle;
            const double a0 = mark == 40 ? in.angle0 : 90.0 - in.angle0;
            if (crossed < 0.0) return fail(4.1);
            if (tan_degrees(a) * tan_degrees(a0) < 0.0) return fail(4.2);
            if (tan_degrees(a) == 0.0) return fail(4.3);
            return std::fabs(d / tan_degrees(a));
        }
        case 51:
        case 52:
        case -51:
        case -52: {
            if (crossed < 0.0) return fail(5.1);
            const double a = mark > 0 ? in.angle : 90.0 - in.angle;
            return std::fabs(tan_degrees(a) * d);
        }
        case 61:
        case 62: {
            if (crossed <= 0.0) return fail(6.1);
            const double t = tan_degrees(in.angle / 2.0);
            if (t == 0.0) return fail(6.2);
            return std::fabs(d * t);
        }
        default: return saved_value_record(item).value;
    }
}

ValueRecord taper_value(ObjectRef item) {
    std::int32_t mark = 0;
    get_feature_mark(item, &mark);
    const ObjectRef p1 = get_member(2, item);
    const ObjectRef p2 = get_member(3, item);
    const PlaneValue now2 = eval_plane(p2);
    const PlaneValue was2 = saved_plane(p2);
    const TaperInput in{plane_distance(eval_plane(p1).point, now2), plane_distance(saved_plane(p1).point, was2),
                        parent_value(1, item).value, saved_parent_value(1, item).value};
    const double multiplier = (mark == 52 || mark == -52 || mark == 62) ? 2.0 : 1.0;
    ValueRecord r = make_value_record(multiplier * taper_length(item, mark, in), ValueKind::LINEAR);
    r.sign = saved_value_record(item).sign;
    return r;
}

// The plane an origin angle turns: the angle plane whose angle item is the
// given one (its parent 2), or the null reference.
ObjectRef turned_plane_of(ObjectRef item) {
    ObjectRef plane;
    std::int32_t cursor = 0;
    while (next_dependent(item, ModelType::PLANE, &plane, &cursor)) {
        if (object_construction(plane) == PLANE_TURNED && same(get_member(2, plane), item)) return plane;
    }
    return ObjectRef{};
}

// The angle at P of the triangle with sides a, b and |PQ|, between PQ and
// the arm a; 0 when the sizes make no triangle.
struct ToggleTriangle {
    double c = 0.0;
    double angle = 0.0;   // degrees
    int refusal = 0;      // the warning that refuses the sizes, 0 for none
    double number = 0.0;  // and the number it reports
};

ToggleTriangle toggle_triangle(double a, double b, Vec3 p, Vec3 q) {
    ToggleTriangle out;
    out.c = point_distance(p, q);
    const double c = out.c;
    out.number = c;
    if (a + b < c) {
        out.refusal = WARN_TOGGLE_SIZES;
        return out;
    }
    const double s = (a + b + c) / 2.0;
    if (s <= 0.0) {
        out.refusal = WARN_TOGGLE_SUM;
        out.number = a + b;
        return out;
    }
    const double t = (s - a) * (s - b) * (s - c) / s;
    // A flat triangle with the arm b along PQ has no angle at P to measure.
    if (t < 0.0 || s - b == 0.0) {
        out.refusal = WARN_TOGGLE_SIZES;
        return out;
    }
    out.angle = 2.0 * std::atan(std::sqrt(t) / (s - b)) * kDegreesPerRadian;
    if (!std::isfinite(out.angle)) out.refusal = WARN_TOGGLE_SIZES;
    return out;
}

// The turning angle that puts the turned plane through the arm now: the arm
// leaves P on the side of PQ it left from in the saved geometry, the plane
// keeps its side of the arm, and the angle is measured from the base plane's
// normal about the turning axis, continued from the saved angle.
double toggle_turn(ObjectRef item, ObjectRef turned, double interior, Vec3 p, Vec3 q) {
    const Vec3 axis = vec_normalize(eval_plane(get_member(4, turned)).direction);
    const Vec3 origin = vec_zero();
    const ValueRecord saved = saved_value_record(item);
    const double saved_turn = saved.sign < 0 ? -saved.value : saved.value;
    const ToggleTriangle was = toggle_triangle(saved_parent_value(1, item).value, saved_parent_value(2, item).value,
                                               saved_point(get_member(3, item)), saved_point(get_member(4, item)));
    const Vec3 saved_pq =
        vec_normalize(vec_from_to(saved_point(get_member(3, item)), saved_point(get_member(4, item))));
    const Vec3 saved_normal = vec_normalize(saved_plane(turned).direction);
    auto arm = [&](Vec3 pq, double angle, double side) {
        return rotate_direction_about_axis(pq, origin, axis, side * angle);
    };
    // The side whose arm lies in the saved plane.
    const double side = std::fabs(vec_dot(arm(saved_pq, was.angle, 1.0), saved_normal)) <=
                                std::fabs(vec_dot(arm(saved_pq, was.angle, -1.0), saved_normal))
                            ? 1.0
                            : -1.0;
    const Vec3 saved_arm = arm(saved_pq, was.angle, side);
    const double keep =
        vec_dot(rotate_direction_about_axis(saved_arm, origin, axis, 90.0), saved_normal) >= 0.0 ? 1.0 : -1.0;
    const Vec3 now_arm = arm(vec_normalize(vec_from_to(p, q)), interior, side);
    const Vec3 now_normal = vec_scale(rotate_direction_about_axis(now_arm, origin, axis, 90.0), keep);
    const Vec3 base = eval_plane(get_member(5, item)).direction;
    double turn = signed_vector_angle(base, now_normal, axis);
    while (turn - saved_turn > 180.0) turn -= 360.0;
    while (saved_turn - turn > 180.0) turn += 360.0;
    return saved.sign < 0 ? -turn : turn;
}

// The angle at P between PQ and the arm a of the triangle with sides a, b
// and |PQ|, plus the inclination of PQ against the plane. When the item
// turns a plane (an origin angle), the arm's side of PQ and the turning sense
// come from the saved geometry, so that the unchanged part evaluates to
// itself and a mirrored pair turns each way.
ValueRecord toggle_value(ObjectRef item) {
    const ValueRecord r = stored_value_record(item);
    const Vec3 p = eval_point(get_member(3, item));
    const Vec3 q = eval_point(get_member(4, item));
    const ToggleTriangle now = toggle_triangle(parent_value(1, item).value, parent_value(2, item).value, p, q);
    if (now.refusal != 0) return refused(now.refusal, item, now.number, item, r);
    const ObjectRef turned = turned_plane_of(item);
    double angle = 0.0;
    if (turned.serial != 0 && now.c > 0.0) {
        angle = toggle_turn(item, turned, now.angle, p, q);
    } else {
        const Vec3 normal = eval_plane(get_member(5, item)).direction;
        const double h = plane_distance(q, make_axis(p, normal));
        const double sine = now.c > 0.0 ? h / now.c : 0.0;
        const double incline = h != 0.0 ? std::asin(std::fmax(-1.0, std::fmin(1.0, sine))) * kDegreesPerRadian : 0.0;
        angle = now.angle + incline;
    }
    if (!std::isfinite(angle)) return refused(WARN_TOGGLE_SIZES, item, now.c, item, r);
    ValueRecord out = r;
    set_number(&out, angle);
    return out;
}

// Line P1P2 seen against plane 1: the foot of P2 on the plane through P1,
// and the plane through P1 across both planes.
struct LineAgainstPlane {
    Vec3 p2;
    Axis along;
    Vec3 foot;
    Axis across;
};

LineAgainstPlane line_against_plane(Vec3 p1, Vec3 p2, Vec3 n1, Vec3 n2) {
    const Axis along = make_axis(p1, n1);
    return {p2, along, project_point_to_plane(p2, along.point, along.direction), make_axis(p1, vec_cross(n2, n1))};
}

// The angle of the line P1P2 against plane 1, continued over four quadrants
// by comparison with the saved geometry.
ValueRecord two_point_plane_value_item(ObjectRef item) {
    const ObjectRef point1 = get_member(1, item);
    const ObjectRef point2 = get_member(2, item);
    const ObjectRef plane1 = get_member(3, item);
    const ObjectRef plane2 = get_member(4, item);
    const LineAgainstPlane now = line_against_plane(eval_point(point1), eval_point(point2),
                                                    eval_plane(plane1).direction, eval_plane(plane2).direction);
    const LineAgainstPlane was = line_against_plane(saved_point(point1), saved_point(point2),
                                                    saved_plane(plane1).direction, saved_plane(plane2).direction);
    const double d = point_distance(now.along.point, now.foot);
    const double h = point_distance(now.p2, now.foot);
    double theta = d == 0.0 ? 90.0 : std::atan(h / d) * kDegreesPerRadian;
    const double side = plane_distance(was.p2, was.along) * plane_distance(now.p2, now.along);
    const double turn = plane_distance(was.foot, was.across) * plane_distance(now.foot, now.across);
    if (turn < 0.0 && side > 0.0) {
        theta = 180.0 - theta;
    } else if (turn < 0.0 && side < 0.0) {
        theta = theta + 180.0;
    } else if (turn > 0.0 && side < 0.0) {
        theta = 360.0 - theta;
    }
    ValueRecord r = stored_value_record(item);
    set_number(&r, theta);
    return r;
}

ValueRecord slider_crank_value(ObjectRef item) {
    ValueRecord r = stored_value_record(item);
    const ObjectRef arm = get_member(4, item);
    const ObjectRef slider = get_member(2, item);
    const ObjectRef guide = get_member(3, item);
    const double length = eval_value(arm).value;
    eval_point(get_member(1, item));
    const double d = plane_distance(eval_point(slider), eval_plane(guide));
    if (std::fabs(d) > length || length == 0.0) {
        return refused(WARN_SLIDER_CRANK_ARM, arm, length, item, r);
    }
    const double theta = std::asin(std::fabs(d) / length) * kDegreesPerRadian;
    const double d0 = plane_distance(saved_point(slider), saved_plane(guide));
    if (d * d0 < 0.0) r.sign = -r.sign;
    set_number(&r, theta);
    return r;
}

// A free item tagged as a growing distance keeps the largest distance its
// members have reached.
ValueRecord stored_value(ObjectRef item) {
    ValueRecord r = stored_value_record(item);
    if (r.tag != kTagGrowingDistance || member_count(item) < 1) return r;
    const ObjectRef m1 = get_member(1, item);
    const ObjectRef m2 = get_member(2, item);
    if (object_type(m1) != ModelType::PLANE) return r;
    double d = 0.0;
    switch (object_type(m2)) {
        case ModelType::POINT: d = std::fabs(plane_distance(eval_point(m2), eval_plane(m1))); break;
        case ModelType::PLANE: d = std::fabs(plane_distance(eval_plane(m2).point, eval_plane(m1))); break;
        default: return r;
    }
    if (d > r.value) set_number(&r, d);
    return r;
}

ValueRecord measured_parents(ObjectRef item) { return measured_value(item, get_member(1, item), get_member(2, item)); }

struct ValueConstruction {
    std::int32_t code;
    ValueEvaluator evaluate;
};

constexpr std::array<ValueConstruction, 16> kValueConstructions{{
    {VALUE_MEASURED, measured_parents},
    {VALUE_EQUAL, equal_value},
    {VALUE_HALF, half_value},
    {VALUE_POINT_PLANE, point_plane_value},
    {VALUE_SURFACE_DISTANCE, surface_distance_value},
    {VALUE_TANGENT, tangent_value},
    {VALUE_DIFFERENCE, value_difference},
    {VALUE_POINT_DISTANCE, point_distance_value},
    {VALUE_COMBINED, combined_value},
    {VALUE_PROPORTIONAL, proportional_value},
    {VALUE_FREE, free_value},
    {VALUE_TAPER, taper_value},
    {VALUE_TOGGLE, toggle_value},
    {VALUE_TWO_POINT_PLANE, two_point_plane_value_item},
    {VALUE_SLIDER_CRANK, slider_crank_value},
    {CONSTRUCTION_UNDEFINED, stored_value},
}};

}  // namespace

ValueRecord measured_value(ObjectRef item, ObjectRef a, ObjectRef b) {
    if (same(a, b)) return default_value_record();
    const ModelType ta = object_type(a);
    const ModelType tb = object_type(b);
    if (ta == ModelType::CYLINDER && tb == ModelType::CYLINDER) return taper_between_cylinders(item, a, b);
    if (ta == ModelType::PLANE && tb == ModelType::PLANE) {
        const PlaneValue p1 = eval_plane(a);
        const PlaneValue p2 = eval_plane(b);
        if (vectors_parallel_exact(p1.direction, p2.direction) == 1) {
            return make_value_record(plane_distance(p1.point, p2), ValueKind::LINEAR_SIZE);
        }
        return make_value_record(vector_angle(p1.direction, p2.direction), ValueKind::ANGULAR_SIZE);
    }
    return stored_value_record(item);
}

ValueEvaluator value_construction_evaluator(std::int32_t code) {
    for (const ValueConstruction& c : kValueConstructions) {
        if (c.code == code) return c.evaluate;
    }
    return nullptr;
}

}  // namespace kv
