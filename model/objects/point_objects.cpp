// POINT objects. A drawn end point is the meeting of the surfaces through
// it; when they no longer meet the point records its warning and stays at
// its saved place, so the refused change leaves the drawing as it was.
#include "model/objects/point_objects.h"

#include <array>
#include <cmath>
#include <vector>

#include "foundation/geometry/axes.h"
#include "foundation/geometry/cylinders.h"
#include "foundation/geometry/line_plane_helpers.h"
#include "foundation/geometry/matrices.h"
#include "foundation/geometry/plane_geometry.h"
#include "model/evaluation.h"
#include "model/load_services.h"
#include "model/members.h"
#include "model/object_registry.h"
#include "model/object_types.h"
#include "model/objects/arc_objects.h"
#include "model/objects/construction_helpers.h"
#include "model/objects/curves_objects.h"
#include "model/services/drawing_services.h"
#include "model/services/plane_chain_services.h"
#include "model/solver_warnings.h"
#include "model/value_records.h"
#include "model/value_tables.h"

namespace kv {

namespace {

// Works out where a point lies now from the construction code and parents stored with it. The
// define functions store the code, the parents and, for some constructions, numbers taken from the
// current geometry; evaluate_point_construction later looks the code up in a table and calls the
// matching builder. A builder evaluates the parents as they are now and, where several answers are
// possible, uses the saved geometry to choose the one that continues the old position. The saved
// state is only read here, so evaluating again starts from the same place. install_point_objects
// must run before the evaluation hook and the surfaces service can reach this code.
constexpr std::int32_t kLineParameter = 1;
// Scalar slots belong to a construction, so slot 1 can serve as line parameter, arc fraction or
// member index: a point has one construction at a time.
constexpr std::int32_t kArcFraction = 1;
constexpr std::int32_t kMemberIndex = 1;
constexpr std::int32_t kCutExtreme = 2;

// Two null references do not count as the same, so missing surfaces are not taken for duplicates
// of each other.
bool same(ObjectRef a, ObjectRef b) { return a.serial != 0 && a.serial == b.serial; }

// Which of two meeting points the saved point was: the root keeps its index.
Vec3 meet_two_planes_cylinder(ObjectRef self, ObjectRef a, ObjectRef b, ObjectRef c, bool* ok) {
    const LineValue line = plane_intersection_line(eval_plane(a), eval_plane(b));
    const CylinderRecord cylinder = eval_cylinder(c);
    const Vec3 was = saved_point(self);
    Vec3 h1, h2;
    const std::int32_t n = line_cylinder_intersection(line, cylinder, h1, h2);
    // On a miss the warning carries the gap between line and cylinder, and ok tells the caller to
    // keep the saved place.
    if (n == 0) {
        *ok = false;
        record_warning(WARN_TWO_PLANES_CYLINDER, self, line_cylinder_gap(line, cylinder));
        return was;
    }
    *ok = true;
    // A single meeting leaves nothing to choose, so the saved geometry is not consulted.
    if (n == 1) return h1;
    const LineValue old_line = plane_intersection_line(saved_plane(a), saved_plane(b));
    Vec3 s1, s2;
    // Without two saved meetings there is no old root to match, so the point stays where it was,
    // with ok still true and no warning.
    if (line_cylinder_intersection(old_line, saved_cylinder(c), s1, s2) != 2) return was;
    // The saved point is matched to s1 or s2 and the current root of the same index is returned.
    // With s1 at distance 6 and s2 at distance 0 the answer is h2; a tie also gives h2. This
    // relies on both intersections ordering their roots alike, so the planes must be passed in the
    // same order in both calls.
    return point_distance(was, s2) <= point_distance(was, s1) ? h2 : h1;
}

// The plane through the axis of a and towards the axis of b. Two circles meet in points mirrored
// across the line of their centres, so the sign of the distance from this plane tells the two
// meetings apart.
PlaneValue side_plane(const CylinderRecord& a, const CylinderRecord& b) {
    const Vec3 towards = vec_normalize(vec_sub(b.axis.point, a.axis.point));
    return make_axis(a.axis.point, vec_cross(a.axis.direction, towards));
}

Vec3 meet_plane_two_cylinders(ObjectRef self, ObjectRef plane, ObjectRef a, ObjectRef b, bool* ok) {
    const PlaneValue old_side = side_plane(saved_cylinder(a), saved_cylinder(b));
    const Vec3 was = saved_point(self);
    // Only the sign of s matters: it says on which side of the old centre line the point lay.
    const double s = signed_plane_distance(was, old_side.point, old_side.direction);
    const CylinderRecord ca = eval_cylinder(a);
    const CylinderRecord cb = eval_cylinder(b);
    Vec3 h1, h2;
    const std::int32_t n = circle_circle_intersection(eval_plane(plane), ca, cb, h1, h2);
    if (n == 0) {
        *ok = false;
        record_warning(WARN_PLANE_TWO_CYLINDERS, self, 0.0);
        return was;
    }
    *ok = true;
    if (n == 1) return h1;
    const PlaneValue side = side_plane(ca, cb);
    const double s1 = signed_plane_distance(h1, side.point, side.direction);
    // The side plane is rebuilt from the current cylinders in the same order a, b, so its normal
    // keeps its sense and signs can be compared with the saved one. With s = 3 and s1 = -2, h1 is
    // on the wrong side and h2 is returned.
    if (s > 0.0) return s1 > 0.0 ? h1 : h2;
    return s1 < 0.0 ? h1 : h2;
}

// One plane and one cylinder leave the point free to run round the circle, so it keeps its saved
// direction from the axis and takes the current radius. With a saved axis along z through the
// origin and the point at (3, 4, 7), the part along the axis is removed, leaving (3, 4, 0), or
// (0.6, 0.8, 0) as a unit vector. A radius of 10 then puts it at (6, 8, 0) from the current axis
// point, before projection onto the plane.
Vec3 meet_plane_cylinder(ObjectRef self, ObjectRef plane, ObjectRef c) {
    const CylinderRecord old_cylinder = saved_cylinder(c);
    const Vec3 axis = vec_normalize(old_cylinder.axis.direction);
    const Vec3 out = vec_sub(saved_point(self), old_cylinder.axis.point);
    const Vec3 radial = vec_sub(out, vec_scale(axis, vec_dot(out, axis)));
    const CylinderRecord cylinder = eval_cylinder(c);
    double t = std::fabs(cylinder.radius1);
    const ValueRecord r = eval_value(plane_chain_services().cylinder_radius_value(c));
    // A negative sign on the radius value can put the point on the opposite side of the axis. With
    // a base cylinder of radius 4 and a secondary value of 6, sign -1 turns t negative, while sign
    // -2 turns it twice and leaves it positive. With a base radius of 8 the first turn does not
    // happen, so only -2 makes t negative.
    if (r.sign < 0) {
        const ObjectRef base = get_member(1, c);
        if (object_type(base) == ModelType::CYLINDER && std::fabs(eval_cylinder(base).radius1) < r.secondary_value) {
            t = -t;
        }
        if (r.sign == -2) t = -t;
    }
    const PlaneValue a = eval_plane(plane);
    return project_point_to_plane(offset_point(cylinder.axis.point, vec_normalize(radial), t), a.point, a.direction);
}

Vec3 meet_three_surfaces(ObjectRef self) {
    ObjectRef s[3] = {get_member(1, self), get_member(2, self), get_member(3, self)};
    // A surface named twice adds no condition, so the repeat is dropped and the point is solved as
    // one on fewer surfaces.
    if (same(s[1], s[0])) {
        s[1] = ObjectRef{};
    } else if (same(s[2], s[0]) || same(s[2], s[1])) {
        s[2] = ObjectRef{};
    }
    std::array<ObjectRef, 3> planes{}, cylinders{};
    int np = 0, nc = 0, present = 0;
    for (const ObjectRef& r : s) {
        // Surfaces of other types count as present but enter neither list, so a combination that
        // no branch handles leaves the result at the stored point.
        if (r.serial != 0) ++present;
        const ModelType t = object_type(r);
        if (t == ModelType::PLANE) planes[np++] = r;
        if (t == ModelType::CYLINDER) cylinders[nc++] = r;
    }
    const Vec3 c0 = stored_point(self);
    bool ok = true;
    Vec3 result = c0;
    if (present == 3) {
        if (np == 3) {
            const PlaneValue a = eval_plane(planes[0]);
            const PlaneValue b = eval_plane(planes[1]);
            const PlaneValue c = eval_plane(planes[2]);
            std::int32_t found = 0;
            // Parallel pairs are refused before solving. The found flag is still needed
            // afterwards, since three planes can be pairwise not parallel and yet share no point,
            // like the sides of a prism.
            if (vectors_parallel_exact(a.direction, b.direction) || vectors_parallel_exact(a.direction, c.direction) ||
                vectors_parallel_exact(b.direction, c.direction)) {
                found = 0;
            } else {
                result = three_plane_intersection(a, b, c, &found);
            }
            if (found == 0) {
                ok = false;
                record_warning(WARN_THREE_PLANES, self, 0.0);
            }
        } else if (np == 2 && nc == 1) {
            result = meet_two_planes_cylinder(self, planes[0], planes[1], cylinders[0], &ok);
        } else if (np == 1 && nc == 2) {
            result = meet_plane_two_cylinders(self, planes[0], cylinders[0], cylinders[1], &ok);
        }
    } else if (present > 0) {
        for (int i = 1; i < nc; ++i) eval_cylinder(cylinders[i]);
        if (np == 1 && nc == 0) {
            const PlaneValue a = eval_plane(planes[0]);
            // With one plane the point may lie anywhere on it, so it moves the shortest way from
            // its stored place.
            result = project_point_to_plane(c0, a.point, a.direction);
        } else if (np >= 2 && nc == 0) {
            const PlaneValue a = eval_plane(planes[0]);
            const PlaneValue b = eval_plane(planes[1]);
            if (vectors_parallel_exact(a.direction, b.direction)) {
                ok = false;
                record_warning(WARN_TWO_PLANES, self, 0.0);
            } else {
                const LineValue line = plane_intersection_line(a, b);
                // Two planes fix only a line; the point keeps its own position along it by taking
                // the parameter of its stored place.
                result = line_point_at_parameter(line, line_parameter_of_point(line, c0));
            }
        } else if (np >= 1 && nc >= 1) {
            result = meet_plane_cylinder(self, planes[0], cylinders[0]);
        }
    }
    // Any refused meeting ends here at the saved place, whatever the branch left in result.
    return ok ? result : saved_point(self);
}

// The parameter was measured by define_point_on_line, so the point follows the line and keeps its
// relative place on it.
Vec3 point_at_line_parameter(ObjectRef self) {
    return line_point_at_parameter(eval_line(get_member(1, self)), get_point_scalar(kLineParameter, self));
}

// The point is where plane 1, plane 2 and a plane tangent to the cylinder meet. The normal of
// plane 1, turned about the cylinder axis by the angle of parent 2, gives the tangent's normal.
Vec3 point_tangent_to_cylinder(ObjectRef self) {
    const ObjectRef p1 = get_member(1, self);
    const ObjectRef p2 = get_member(4, self);
    const ObjectRef c = get_member(3, self);
    const PlaneValue old1 = saved_plane(p1);
    const PlaneValue old2 = saved_plane(p2);
    // The cross product runs along the line shared by both planes, so s tells on which side of the
    // axis the point lay along that line. Only its sign is used, which is why the product needs no
    // unit length.
    const double s = signed_plane_distance(saved_point(self), saved_cylinder(c).axis.point,
                                           vec_cross(old1.direction, old2.direction));
    const PlaneValue a = eval_plane(p1);
    const PlaneValue b = eval_plane(p2);
    const double angle = turning_angle(eval_value(get_member(2, self)));
    const CylinderRecord cylinder = eval_cylinder(c);
    const Axis axis = make_axis(cylinder.axis.point, vec_normalize(cylinder.axis.direction));
    const Vec3 r = rotate_axis_about_axis(make_axis(a.point, a.direction), angle, axis).direction;
    std::int32_t found = 1;
    // Each call overwrites found, so it has to be read before the next call. For an axis point at
    // the origin, r = (1, 0, 0) and radius 5, the tangent is the plane x = 5; the call with -5
    // gives x = -5.
    auto meet = [&](double radius) {
        const PlaneValue tangent = make_axis(offset_point(axis.point, r, radius), r);
        return three_plane_intersection(a, tangent, b, &found);
    };
    // Of the two tangents the one on the side of the axis where the point
    // was; when both meet the line on that side, the one nearer the point.
    Vec3 result = meet(cylinder.radius1);
    if (found == 1) {
        const Vec3 along = vec_cross(a.direction, b.direction);
        const Vec3 other = meet(-cylinder.radius1);
        const double side = signed_plane_distance(result, cylinder.axis.point, along);
        const double other_side = signed_plane_distance(other, cylinder.axis.point, along);
        const Vec3 was = saved_point(self);
        // Only the second tangent failed, so the flag is restored and the first meeting stands.
        if (found == 0) {
            found = 1;
        } else if (side * s < 0.0 && other_side * s >= 0.0) {
            // With s = 2, side = -3 and other_side = 4, the first product is negative and the
            // second is not, so the other tangent wins.
            result = other;
        } else if ((side * s < 0.0) == (other_side * s < 0.0) &&
                   point_distance(other, was) < point_distance(result, was)) {
            result = other;
        }
    }
    // Dependent planes give a direction, not a point: the point stays.
    if (found == 0) {
        record_warning(WARN_THREE_PLANES, self, 0.0);
        return saved_point(self);
    }
    return result;
}

// Shift first, then turn: the rotation is applied to the shifted point. Starting from the saved
// point keeps repeated evaluations from adding up.
Vec3 carry_point_with_curves(ObjectRef self) {
    const ObjectRef chain = get_member(1, self);
    const Vec3 moved = vec_add(saved_point(self), curves_translation(chain));
    double angle = 0.0;
    const PlaneValue frame = curves_frame(chain, &angle);
    return angle == 0.0 ? moved : rotate_point_about_axis(moved, frame.point, frame.direction, angle);
}

bool full(const ArcRecord& a) { return arc_is_full_circle(a) == 1; }

Vec3 point_at_arc_fraction(ObjectRef self) {
    const ObjectRef item = get_member(1, self);
    const double f = get_point_scalar(kArcFraction, self);
    const ArcRecord now = eval_circle(item);
    // A nonzero fraction fully fixes the place. Zero needs care, because a whole circle has no
    // natural start to measure from.
    if (f != 0.0) return arc_point_at_fraction(now, f);
    ArcRecord was = arc_default();
    ObjectRef key = item;
    get_saved_arc(&key, &was);
    if (full(was) && full(now)) {
        // A point on a whole circle keeps its angle about the centre.
        const Vec3 radial = vec_normalize(vec_sub(saved_point(self), was.centre));
        // With the old centre at the origin, the point at (0, 5, 0), the new centre at (10, 0, 0)
        // and a radius of 8, the result is (10, 8, 0).
        return vec_add(now.centre, vec_scale(radial, now.radius1));
    }
    // An arc that has become a whole circle takes its start point object as the place, or the
    // saved place when there is none.
    if (!full(was) && full(now)) {
        ObjectRef start{}, end{};
        if (arc_end_points(item, &start, &end) == 1 && start.serial != 0) return eval_point(start);
        return saved_point(self);
    }
    return arc_point_at_fraction(now, 0.0);
}

struct Cut {
    bool found = false;
    Vec3 point{};
    // Zero with found false means the member is of a kind that is not cut here, and the caller
    // then records nothing.
    std::int32_t warning = 0;
};

// Where the plane cuts member |k| of the chain; a negative k asks for the
// second meeting with an arc member.
Cut cut_chain_member(const PlaneValue& plane, ObjectRef chain, std::int32_t k) {
    Cut cut;
    LineValue line{};
    ArcRecord arc = arc_default();
    CurveRecord spline;
    curve_clear(&spline);
    const ModelType type = curves_member_curve(chain, k < 0 ? -k : k, nullptr, &line, &arc, &spline);
    if (type == MEMBER_LINE) {
        std::int32_t meets = 0;
        const Vec3 hit = line_plane_intersection(plane, line, meets);
        if (meets == 0) {
            cut.warning = WARN_CUT_LINE_FAILED;
        } else if (point_on_segment(hit, line.point, line.direction) != 1) {
            cut.warning = WARN_CUT_OFF_LINE;
        } else {
            cut = Cut{true, hit, 0};
        }
    } else if (type == MEMBER_ARC) {
        Vec3 h1{}, h2{};
        const std::int32_t n = line_arc_intersection(plane, arc, h1, h2);
        if (n == 0) {
            cut.warning = WARN_CUT_ARC_FAILED;
        } else {
            // A single meeting is returned for either sign of k, so asking for the second can
            // yield the first again; all_cuts filters that repeat.
            cut = Cut{true, n == 2 && k < 0 ? h2 : h1, 0};
        }
    } else if (type == MEMBER_SPLINE) {
        // A spline member gives neither a cut nor a warning; its record only has to be released.
        curve_free(&spline);
    }
    return cut;
}

// Every cut of the chain: each member once, an arc member's second meeting
// too when it differs from the first.
std::vector<Vec3> all_cuts(const PlaneValue& plane, ObjectRef chain) {
    std::vector<Vec3> cuts;
    const std::int32_t n = curves_member_count(chain);
    // Members count from 1, which lets the sign of the index carry the request for the second
    // meeting.
    for (std::int32_t i = 1; i <= n; ++i) {
        const Cut first = cut_chain_member(plane, chain, i);
        if (first.found) cuts.push_back(first.point);
        if (curves_member_type(chain, i) != MEMBER_ARC) continue;
        const Cut second = cut_chain_member(plane, chain, -i);
        if (second.found && !(first.found && points_equal(first.point, second.point) == 1)) {
            cuts.push_back(second.point);
        }
    }
    return cuts;
}

// The plane the cuts are measured along: through the chain's anchor, across
// the cutting plane within the drawing plane.
PlaneValue measuring_plane(ObjectRef chain, const PlaneValue& cutting) {
    // The normal lies in both planes, so distances run along the cut. For a drawing normal (0, 0,
    // 1) and a cutting normal (1, 0, 0) it is (0, 1, 0), and cuts are ordered by y. The distances
    // are signed: nearest means smallest, so -5 comes before 2.
    const ObjectRef xy = drawing_services().ucs_xy_plane();
    return make_plane(eval_point(first_parent(chain)), vec_cross(eval_plane(xy).direction, cutting.direction));
}

Vec3 eval_chain_cut_point(ObjectRef self) {
    const ObjectRef plane = get_member(1, self);
    const ObjectRef chain = get_member(2, self);
    const PlaneValue e = eval_plane(plane);
    std::int32_t k = static_cast<std::int32_t>(get_point_scalar(kMemberIndex, self));
    const std::int32_t x = static_cast<std::int32_t>(get_point_scalar(kCutExtreme, self));
    // A farthest cut asks for the second meeting of its member: member 3 becomes -3.
    if (x == 2) k = -k;
    const Cut own = cut_chain_member(e, chain, k);
    if (own.found) return own.point;
    if (x == 1 || x == 2) {
        // The member is no longer cut: the nearest or farthest cut of the
        // whole chain stands in for it.
        const std::vector<Vec3> cuts = all_cuts(e, chain);
        if (!cuts.empty()) {
            const PlaneValue m = measuring_plane(chain, e);
            std::size_t best = 0;
            double best_d = signed_plane_distance(cuts[0], m.point, m.direction);
            for (std::size_t i = 1; i < cuts.size(); ++i) {
                const double d = signed_plane_distance(cuts[i], m.point, m.direction);
                // Strict comparisons keep the earlier cut in chain order when two are equally far.
                if (x == 1 ? d < best_d : d > best_d) {
                    best = i;
                    best_d = d;
                }
            }
            return cuts[best];
        }
    }
    if (own.warning != 0) record_warning(own.warning, self, 0.0);
    return saved_point(self);
}

// 1 when the point is the nearest cut of the chain, 2 the farthest, 0
// otherwise or with fewer than two cuts.
std::int32_t chain_cut_extreme(ObjectRef point, ObjectRef plane, ObjectRef chain) {
    const ObjectRef xy = drawing_services().ucs_xy_plane();
    // The measuring direction is built from this plane, so without it no extreme can be told.
    if (object_type(xy) != ModelType::PLANE) return 0;
    const PlaneValue q = eval_plane(plane);
    const std::vector<Vec3> cuts = all_cuts(q, chain);
    // A lone cut would be nearest and farthest at once.
    if (cuts.size() < 2) return 0;
    const PlaneValue m = measuring_plane(chain, q);
    double smallest = signed_plane_distance(cuts[0], m.point, m.direction);
    double largest = smallest;
    for (std::size_t i = 1; i < cuts.size(); ++i) {
        const double d = signed_plane_distance(cuts[i], m.point, m.direction);
        if (d < smallest) smallest = d;
        if (d > largest) largest = d;
    }
    const double sp = signed_plane_distance(stored_point(point), m.point, m.direction);
    const double tol = active_tolerances().up_length;
    // For cuts at -5, 2 and 9, a point at 9 gives 2 and a point at 2 gives 0. Nearest is tested
    // first and wins if both lie within tolerance.
    if (std::fabs(sp - smallest) <= tol) return 1;
    if (std::fabs(sp - largest) <= tol) return 2;
    return 0;
}

struct PointConstruction {
    std::int32_t code;
    Vec3 (*build)(ObjectRef self);
};

// A construction code without a row here makes its point evaluate to the stored position. The
// array size must match the number of rows, since a spare row would hold code 0 and a null
// builder.
constexpr std::array<PointConstruction, 6> kPointConstructions{{
    {POINT_SURFACES, meet_three_surfaces},
    {POINT_ON_ARC, point_at_arc_fraction},
    {POINT_ON_CURVES, carry_point_with_curves},
    {POINT_ON_LINE, point_at_line_parameter},
    {POINT_TANGENT_CYLINDER, point_tangent_to_cylinder},
    {POINT_CHAIN_CUT, eval_chain_cut_point},
}};

}  // namespace

ObjectRef create_point(std::int32_t model, Vec3 p) {
    ObjectRef ref = register_new_object(model, ModelType::POINT);
    add_point(&ref, &p);
    return ref;
}

void point_surfaces(ObjectRef point, ObjectRef* s1, ObjectRef* s2, ObjectRef* s3) {
    *s1 = *s2 = *s3 = ObjectRef{};
    if (object_construction(point) != POINT_SURFACES) return;
    *s1 = get_member(1, point);
    *s2 = get_member(2, point);
    *s3 = get_member(3, point);
}

// Null references may stand for absent surfaces; meet_three_surfaces counts only those with a
// serial.
void define_point_3_surfaces(ObjectRef point, ObjectRef s1, ObjectRef s2, ObjectRef s3) {
    define_construction(point, POINT_SURFACES, {s1, s2, s3});
}

void define_point_on_line(ObjectRef point, ObjectRef line) {
    if (object_type(point) != ModelType::POINT || object_type(line) != ModelType::LINE) return;
    define_construction(point, POINT_ON_LINE, {line});
    // Measured from the stored line and point, so evaluating against the unchanged line gives back
    // the point's place along it.
    set_point_scalar(kLineParameter, point, line_parameter_of_point(stored_line(line), stored_point(point)));
}

void define_point_on_arc(ObjectRef point, ObjectRef item) {
    if (object_type(point) != ModelType::POINT || object_type(item) != ModelType::ARC) return;
    define_construction(point, POINT_ON_ARC, {item});
    ArcRecord arc = arc_default();
    get_arc(&item, &arc);
    // A point at the start gets fraction 0 and so takes the special path in point_at_arc_fraction.
    set_point_scalar(kArcFraction, point, arc_point_fraction(arc, stored_point(point)));
}

void define_point_on_curves(ObjectRef point, ObjectRef chain) {
    // The chain depends on its anchor, so binding the anchor to the chain would make the point its
    // own ancestor.
    if (first_parent(chain).serial == point.serial) return;
    define_construction(point, POINT_ON_CURVES, {chain});
}

void define_point_chain_cut(ObjectRef point, ObjectRef plane, ObjectRef chain, std::int32_t k) {
    // The extreme is judged from the point's stored position among the current cuts, and lets a
    // later evaluation pick a replacement when member k is no longer cut.
    set_point_scalar(kCutExtreme, point, chain_cut_extreme(point, plane, chain));
    define_construction(point, POINT_CHAIN_CUT, {plane, chain});
    set_point_scalar(kMemberIndex, point, k);
}

void define_point_on_cylinder(ObjectRef point, ObjectRef plane1, ObjectRef value, ObjectRef cylinder,
                              ObjectRef plane2) {
    if (object_type(point) != ModelType::POINT || object_type(plane1) != ModelType::PLANE ||
        object_type(value) != ModelType::DIMENSION || object_type(cylinder) != ModelType::CYLINDER ||
        object_type(plane2) != ModelType::PLANE) {
        return;
    }
    // The parent order is fixed by point_tangent_to_cylinder, which reads the planes as members 1
    // and 4, the angle as 2 and the cylinder as 3.
    define_construction(point, POINT_TANGENT_CYLINDER, {plane1, value, cylinder, plane2});
}

Vec3 evaluate_point_construction(ObjectRef point) {
    const std::int32_t code = object_construction(point);
    for (const PointConstruction& c : kPointConstructions) {
        if (c.code == code) return c.build(point);
    }
    return stored_point(point);
}

void install_point_objects() {
    evaluators().point = evaluate_point_construction;
    // distance_from_surface_point in the value constructions reaches a point's surfaces through
    // this hook, so it must be set before such a value is evaluated.
    plane_chain_services().point_surfaces = point_surfaces;
}

}  // namespace kv
