// Extents of model objects and the prefilter tests. A box is only as large
// as the points it was given: a box test that says "apart" must never be
// wrong, one that says "near" may be.
#include "model/extents.h"

#include <cmath>

#include "foundation/geometry/line_plane_helpers.h"
#include "foundation/geometry/plane_geometry.h"
#include "foundation/geometry/vectors.h"
#include "foundation/runtime/options_timing.h"
#include "model/load_services.h"
#include "model/object_registry.h"
#include "model/object_types.h"
#include "model/value_tables.h"

namespace kv {

namespace {

// Indexes into the four extents of a registry entry: the lowest and highest coordinate along u,
// then along v.
enum Side { U_MIN = 0, U_MAX = 1, V_MIN = 2, V_MAX = 3 };

struct ExtentState {
    ExtentFrames frames;
    int active = 0;
    ExtentCounters counters;
};

ExtentState& state() {
    static ExtentState s;
    return s;
}

// The coordinate of a point along u is its signed distance from the plane through the frame's
// point with the u direction as normal, so a box is measured along the frame axes and not the
// world axes.
double u_of(Vec3 p) { return signed_plane_distance(p, state().frames.u.point, state().frames.u.direction); }
double v_of(Vec3 p) { return signed_plane_distance(p, state().frames.v.point, state().frames.v.direction); }
double tolerance() { return active_tolerances().up_length; }

RegistryEntry* entry_of(ObjectRef object) { return registry_entry(find_object_slot(object)); }

bool within(double w, double lo, double hi) { return lo - tolerance() <= w && w <= hi + tolerance(); }

// Adds one to the counter that fits the result and hands the result on, so a test can count and
// return in one statement.
int counted(int result, std::int64_t& passed, std::int64_t& rejected) {
    ++(result == 1 ? passed : rejected);
    return result;
}

}  // namespace

// Has to run before boxes are collected, because widen_object_extents ignores every point until
// active is 1. The counters start again from zero with the new frames.
void set_extent_frames(const Axis& u, const Axis& v, const Axis& third) {
    state().frames = ExtentFrames{u, v, third};
    state().active = 1;
    state().counters = ExtentCounters{};
}

void reset_extent_prefilter() { state() = ExtentState{}; }

int extents_active() { return state().active; }
const ExtentFrames& extent_frames() { return state().frames; }
const ExtentCounters& extent_counters() { return state().counters; }

void widen_object_extents(ObjectRef object, Vec3 p) {
    if (state().active != 1) return;
    RegistryEntry* e = entry_of(object);
    if (e == nullptr) return;
    const double u = u_of(p);
    const double v = v_of(p);
    double* x = e->extents;
    // The first point sets both ends of both ranges, since there are no earlier bounds to compare
    // with.
    if (e->extents_valid == 0) {
        e->extents_valid = 1;
        x[U_MIN] = x[U_MAX] = u;
        x[V_MIN] = x[V_MAX] = v;
        return;
    }
    // One branch per axis is enough because minimum never exceeds maximum: after u = 5 the range
    // is 5 to 5, and u = 2 then makes it 2 to 5.
    if (u < x[U_MIN]) {
        x[U_MIN] = u;
    } else if (u > x[U_MAX]) {
        x[U_MAX] = u;
    }
    if (v < x[V_MIN]) {
        x[V_MIN] = v;
    } else if (v > x[V_MAX]) {
        x[V_MAX] = v;
    }
}

void widen_extents_by_segment(ObjectRef object, Vec3 p, Vec3 v) {
    // Written as a negated comparison so that a NaN length is turned away along with a zero one.
    if (!(vec_length(v) > 0.0)) return;
    widen_object_extents(object, p);
    widen_object_extents(object, vec_add(p, v));
}

void widen_extents_by_arc(ObjectRef object, const ArcRecord& arc) {
    const double r = std::fabs(arc.radius1);
    if (r == 0.0) return;
    const Vec3 du = state().frames.u.direction;
    const Vec3 dv = state().frames.v.direction;
    // The points one radius from the centre, both ways along u and v. For a full circle they give
    // the whole box: centre (3, 4) and radius 2 give 1 to 5 and 2 to 6.
    const Vec3 extremes[4] = {point_along(arc.centre, du, r), point_along(arc.centre, du, -r),
                              point_along(arc.centre, dv, r), point_along(arc.centre, dv, -r)};
    if (arc_is_full_circle(arc) == 1) {
        for (const Vec3& p : extremes) widen_object_extents(object, p);
        return;
    }
    widen_object_extents(object, arc.start);
    widen_object_extents(object, arc.end);
    // An arc can bulge past its end points. A half circle of radius 2 from (2, 0) over (0, 2) to
    // (-2, 0) would have no height in v without the extreme at (0, 2); extremes off the arc are
    // left out.
    for (const Vec3& p : extremes) {
        if (point_on_arc(p, arc) == 1) widen_object_extents(object, p);
    }
}

void widen_extents_by_points(ObjectRef object, const CurveRecord& curve) {
    // last_index is an index, not a count, so a curve with a single fit point adds nothing either.
    if (curve.last_index <= 0 || curve.fit_points == nullptr) return;
    widen_object_extents(object, curve.fit_points[0]);
    widen_object_extents(object, curve.fit_points[curve.last_index]);
}

int extents_contain_point(int option, ObjectRef object, Vec3 p) {
    // A switched-off option lets everything through and leaves the counters alone.
    if (option_enabled(option) == 0) return 1;
    const RegistryEntry* e = entry_of(object);
    const int inside = e != nullptr && e->extents_valid == 1 && within(u_of(p), e->extents[U_MIN], e->extents[U_MAX]) &&
                       within(v_of(p), e->extents[V_MIN], e->extents[V_MAX]);
    ExtentCounters& c = state().counters;
    return counted(inside, c.contain_passed, c.contain_rejected);
}

int line_meets_extents(int option, ObjectRef object, Vec3 p, Vec3 normal) {
    if (option_enabled(option) == 0) return 1;
    const RegistryEntry* e = entry_of(object);
    // Without a box nothing can be ruled out, so the answer is 1, uncounted.
    if (e == nullptr || e->extents_valid != 1) return 1;
    const Vec3 n = vec_normalize(normal);
    // Stays 1 for a normal along neither frame direction: one coordinate cannot decide such a
    // case, and it counts as passed.
    int meets = 1;
    if (directions_same(n, state().frames.u.direction) == 1) {
        meets = within(u_of(p), e->extents[U_MIN], e->extents[U_MAX]);
    } else if (directions_same(n, state().frames.v.direction) == 1) {
        meets = within(v_of(p), e->extents[V_MIN], e->extents[V_MAX]);
    }
    ExtentCounters& c = state().counters;
    return counted(meets, c.line_passed, c.line_rejected);
}

int plane_meets_extents(int option, ObjectRef a, ObjectRef b) {
    if (option_enabled(option) == 0) return 1;
    const RegistryEntry* ea = entry_of(a);
    const RegistryEntry* eb = entry_of(b);
    if (ea == nullptr || eb == nullptr) return 0;
    if (ea->extents_valid != 1) return 1;
    // A plane is tested by its stored point and normal against the box of a, so this case moves
    // the line counters and not the plane counters.
    if (object_type(b) == ModelType::PLANE) {
        PlaneValue plane = axis_default();
        get_plane(&b, &plane);
        return line_meets_extents(option, a, plane.point, plane.direction);
    }
    if (eb->extents_valid != 1) return 1;
    const double tol = tolerance();
    const double* x = ea->extents;
    const double* y = eb->extents;
    // Each box grows by the tolerance, so a gap must exceed twice that to part them. With 0.01, a
    // box ending at 10 and one starting at 10.015 are still near; one starting at 10.03 is apart.
    const bool apart = x[U_MAX] + tol < y[U_MIN] - tol || y[U_MAX] + tol < x[U_MIN] - tol ||
                       x[V_MAX] + tol < y[V_MIN] - tol || y[V_MAX] + tol < x[V_MIN] - tol;
    ExtentCounters& c = state().counters;
    return counted(apart ? 0 : 1, c.plane_passed, c.plane_rejected);
}

void count_plane_rejections(std::int64_t n) {
    // Adds a whole batch at once; zero or negative counts are ignored, so the counter never falls.
    if (n > 0) state().counters.plane_rejected += n;
}

void count_plane_passes(std::int64_t n) {
    if (n > 0) state().counters.plane_passed += n;
}

void list_object_extents() {
    for (std::int32_t slot = 1; slot <= registry_capacity(); ++slot) {
        const RegistryEntry* e = registry_entry(slot);
        if (e != nullptr && e->extents_valid == 1) (void)object_type_name(e->name.type);
    }
}

int segment_axis_proximity(Vec3 p1, Vec3 p2, double d, const Axis& axis, Vec3* out) {
    // Coinciding ends give no direction for a line, so the segment is treated as a point and out
    // receives its foot on the axis.
    if (p1.x == p2.x && p1.y == p2.y && p1.z == p2.z) {
        if (point_line_distance(p1, axis.point, axis.direction) > d) return 0;
        *out = project_along_normal(p1, axis.point, axis.direction);
        return 1;
    }
    // Both lines are normalised by the nearest-points helper, so a segment of
    // any length is measured alike.
    const LineValue segment = segment_from_two_points(p1, p2);
    Vec3 on_axis{};
    double distance = 0.0;
    std::int32_t found = 0;
    nearest_points_of_lines(axis, segment, on_axis, *out, distance, found);
    if (found != 1) return 0;
    // The end points are tested by themselves because the nearest point of the unbounded lines may
    // lie off the segment. For the x axis, a segment from (0, 1, 0) to (0, 3, 0) and d = 1, that
    // point is the origin, yet p1 is within reach.
    if (point_line_distance(p1, axis.point, axis.direction) <= d) return 1;
    if (point_line_distance(p2, axis.point, axis.direction) <= d) return 1;
    return distance <= d && point_within_span(*out, p1, p2) == 1 ? 1 : 0;
}

}  // namespace kv
