// End incidences of the drawn curves, made as members of their end points.
#include "constraints/relations/curve_ends.h"

#include <algorithm>
#include <array>
#include <vector>

#include "constraints/constraint_count.h"
#include "constraints/contact/curve_contact.h"
#include "constraints/relations/curve_boxes.h"
#include "constraints/tangency/line_arc_tangent_plane.h"
#include "drawing/attach/point_attachment.h"
#include "drawing/complete/geometry_completion.h"
#include "drawing/ends/curve_end_points.h"
#include "drawing/point_surfaces/point_surfaces.h"
#include "foundation/geometry/arcs.h"
#include "foundation/geometry/axes.h"
#include "foundation/geometry/geometry_tolerances.h"
#include "foundation/geometry/plane_geometry.h"
#include "foundation/geometry/vectors.h"
#include "foundation/runtime/break_gates.h"
#include "foundation/settings/settings.h"
#include "model/entity_table.h"
#include "model/members.h"
#include "model/object_registry.h"
#include "model/object_types.h"
#include "model/objects/arc_objects.h"
#include "model/objects/construction_helpers.h"
#include "model/objects/plane_objects.h"
#include "model/objects/point_objects.h"
#include "model/value_tables.h"

namespace kv {

namespace {

constexpr SiteId kCurveListGate = 3664;
constexpr SiteId kEntityWalkGate = 3648;

// Attachment sites: an end (first or second) on another line's or arc's
// surfaces, in the order of the other curve's two, then the curve's own two.
constexpr std::array<std::array<std::int32_t, 4>, 2> kOnLineSites{{{436, 437, 438, 439}, {440, 441, 442, 443}}};
constexpr std::array<std::array<std::int32_t, 4>, 2> kOnArcSites{{{444, 445, 446, 447}, {448, 449, 450, 451}}};
// An arc's ends on its own two surfaces: first end, then second.
constexpr std::array<std::array<std::int32_t, 2>, 2> kOwnSurfaceSites{{{458, 459}, {460, 461}}};
// A chord's ends on the arc's cylinder and on the line's plane.
constexpr std::array<std::array<std::int32_t, 2>, 2> kChordSites{{{471, 472}, {473, 474}}};
constexpr std::int32_t kJunctionSite = 498;

bool same(ObjectRef a, ObjectRef b) { return a.model == b.model && a.serial == b.serial; }
bool is_plane(ObjectRef r) { return object_type(r) == ModelType::PLANE; }

bool is_arc_record(EntityKind k) { return k == EntityKind::ARC || k == EntityKind::CIRCLE; }
bool is_line_record(EntityKind k) {
    return k == EntityKind::LINE || k == EntityKind::X_LINE || k == EntityKind::RAY_LINE;
}

Vec3 current_point(ObjectRef p) {
    Vec3 v{};
    get_point(&p, &v);
    return v;
}

// One end of the curve being constrained.
struct End {
    ObjectRef point;
    bool free = true;  // no cylinder other than the curve's own among its members
};

// An end that already stands on another cylinder than the curve's own is
// kept where that cylinder holds it.
bool stands_on_other_cylinder(ObjectRef point, ObjectRef own) {
    const std::int32_t n = member_count(point);
    for (std::int32_t i = 1; i <= n; ++i) {
        const ObjectRef m = get_member(i, point);
        if (object_type(m) == ModelType::CYLINDER && m.serial != own.serial) return true;
    }
    return false;
}

void attach_to_four(const std::array<std::int32_t, 4>& sites, ObjectRef point,
                    const std::array<ObjectRef, 4>& surfaces) {
    for (std::size_t i = 0; i < 4; ++i) attach_point_to_surface(sites[i], 1, point, surfaces[i]);
}

// A line with both ends on the arc: its ends are rebuilt on the arc's
// cylinder and the line's plane, and its bounding planes made to follow them.
void make_chord(ObjectRef line, ObjectRef arc, const std::array<End, 2>& ends, ObjectRef s1) {
    ObjectRef q[2];
    line_member_planes(line, &q[0], &q[1]);
    if (is_object_defined(s1) == 0) add_tangent_plane_line_arc(line, arc);
    for (const End& e : ends) detach_object(e.point);
    const ObjectRef cylinder = arc_cylinder(arc);
    for (std::size_t i = 0; i < 2; ++i) {
        attach_point_to_surface(kChordSites[i][0], 1, ends[i].point, cylinder);
        attach_point_to_surface(kChordSites[i][1], 1, ends[i].point, s1);
    }
    for (std::size_t i = 0; i < 2; ++i)
        if (is_plane(q[i])) reorder_plane_dependency(q[i], ends[i].point);
}

// The ends of the curve lying on another arc or circle.
bool ends_on_arc(ObjectRef curve, ObjectRef arc, const std::array<End, 2>& ends, ObjectRef s1, ObjectRef s2) {
    ObjectRef t1, t2;
    if (get_defining_surfaces(arc, &t1, &t2) == 0) return false;
    if (curves_touch(2, curve, arc) != 0) return false;
    ObjectRef key = arc;
    ArcRecord circle{};
    get_arc(&key, &circle);
    int on = 0;
    for (std::size_t i = 0; i < 2; ++i) {
        if (!ends[i].free || point_on_arc(current_point(ends[i].point), circle) == 0) continue;
        ++on;
        attach_to_four(kOnArcSites[i], ends[i].point, {t1, t2, s1, s2});
        ++dimension_constraint_count();
    }
    if (on == 2 && object_type(curve) == ModelType::LINE) make_chord(curve, arc, ends, s1);
    return on > 0;
}

// The ends of the curve lying on another line's segment.
bool ends_on_line(ObjectRef curve, ObjectRef line, const std::array<End, 2>& ends, ObjectRef s1, ObjectRef s2) {
    ObjectRef t1, t2;
    get_end_members(line, &t1, &t2);
    if (t1.serial < 1 || t2.serial < 1) return false;
    if (curves_touch(1, curve, line) != 0) return false;
    ObjectRef key = line;
    LineValue segment{};
    get_line(&key, &segment);
    bool any = false;
    for (std::size_t i = 0; i < 2; ++i) {
        if (!ends[i].free || point_on_segment(current_point(ends[i].point), segment.point, segment.direction) == 0)
            continue;
        any = true;
        attach_to_four(kOnLineSites[i], ends[i].point, {t1, t2, s1, s2});
        ++dimension_constraint_count();
        if (object_type(curve) == ModelType::LINE) attach_junction_to_normal_plane(ends[i].point, curve, line);
    }
    return any;
}

bool share_end_point(ObjectRef a, ObjectRef b) {
    ObjectRef ea[2], eb[2];
    get_curve_end_points(a, &ea[0], &ea[1]);
    get_curve_end_points(b, &eb[0], &eb[1]);
    for (const ObjectRef x : ea)
        for (const ObjectRef y : eb)
            if (x.serial != 0 && x.serial == y.serial) return true;
    return false;
}

LineValue current_line(ObjectRef line) {
    LineValue v{};
    get_line(&line, &v);
    return v;
}

}  // namespace

namespace {

// The lines and arcs that one end of the curve may lie on: every entity when
// no boxes are given, else the curves whose box holds an end (asked again
// whenever an attachment moved an end).
class EndWalk {
public:
    EndWalk(const CurveBoxes* boxes, const std::array<End, 2>& ends) : boxes_(boxes), ends_(ends) { ask(); }

    // The next table index to visit after `i` (entity_count() + 1 when none),
    // the loop gates of the skipped indices passed; 0 when a gate stopped
    // the walk.
    std::int32_t next_after(std::int32_t i) {
        if (boxes_ == nullptr) return i + 1;
        const std::int32_t last = entity_count();
        while (at_ < candidates_.size() && candidates_[at_] <= i) ++at_;
        std::int32_t next = at_ < candidates_.size() ? candidates_[at_] : last + 1;
        if (next > last && last > asked_last_) next = std::max(asked_last_ + 1, i + 1);  // records added since
        next = std::min(next, last + 1);
        const std::int32_t skipped = next - i - 1;
        if (skipped > 0 && pass_loop_gates(kEntityWalkGate, skipped) != 0) return 0;
        return next;
    }

    // After a visit that attached something: the ends are read again and the
    // curves asked again when an end moved.
    void after_attachment() {
        if (boxes_ == nullptr) return;
        if (unmoved(ends_[0].point, points_[0]) && unmoved(ends_[1].point, points_[1])) return;
        ask();
    }

private:
    static bool unmoved(ObjectRef point, Vec3 was) {
        const Vec3 now = current_point(point);
        return now.x == was.x && now.y == was.y && now.z == was.z;
    }

    void ask() {
        if (boxes_ == nullptr) return;
        points_ = {current_point(ends_[0].point), current_point(ends_[1].point)};
        asked_last_ = entity_count();
        candidates_ = boxes_->near(points_, asked_last_);
        at_ = 0;
    }

    const CurveBoxes* boxes_;
    const std::array<End, 2>& ends_;
    std::array<Vec3, 2> points_{};
    std::vector<std::int32_t> candidates_;
    std::size_t at_ = 0;
    std::int32_t asked_last_ = 0;
};

std::int32_t constrain_curve_end_among(ObjectRef curve, const CurveBoxes* boxes) {
    std::array<End, 2> ends;
    get_curve_end_points(curve, &ends[0].point, &ends[1].point);
    ObjectRef s1, s2;
    get_defining_surfaces(curve, &s1, &s2);
    if (object_type(curve) == ModelType::SPLINE) return attach_spline_ends(curve, ends[0].point, ends[1].point);
    if (ends[0].point.serial < 1 || ends[1].point.serial < 1) return 0;
    bool asked = false;
    ObjectRef own;
    if (object_type(curve) == ModelType::ARC) {
        for (std::size_t i = 0; i < 2; ++i) {
            attach_point_to_surface(kOwnSurfaceSites[i][0], 1, ends[i].point, s1);
            attach_point_to_surface(kOwnSurfaceSites[i][1], 1, ends[i].point, s2);
        }
        asked = true;
        own = arc_cylinder(curve);
    }
    if (own.serial != 0)
        for (End& e : ends) e.free = !stands_on_other_cylinder(e.point, own);
    EndWalk walk(boxes, ends);
    for (std::int32_t i = walk.next_after(0); i >= 1 && i <= entity_count(); i = walk.next_after(i)) {
        const EntityRecord* r = entity_record(i);
        bool attached = false;
        if (r != nullptr && !same(r->object, curve)) {
            if (is_arc_record(entity_kind(i))) attached = ends_on_arc(curve, r->object, ends, s1, s2) || attached;
            if (is_line_record(entity_kind(i))) attached = ends_on_line(curve, r->object, ends, s1, s2) || attached;
        }
        asked = attached || asked;
        if (attached) walk.after_attachment();
        if (check_loop_break(kEntityWalkGate) != 0) break;
    }
    return asked ? 1 : 0;
}

}  // namespace

void constrain_curve_ends(const CurveList& curves) {
    // The ends of one curve lie on few others: those are found by place. The
    // boxes are grown well past the point tolerance, as an attachment may
    // move a point by about that much.
    // The lines too long for the boxes' grid are matched to the ends as they
    // stand now; an end moved since is answered by every such line.
    std::vector<Vec3> ends;
    for (std::int32_t i = 1; i <= curves.count(); ++i) {
        const ObjectRef c = curves.at(i);
        const ModelType type = object_type(c);
        if (type != ModelType::LINE && type != ModelType::ARC) continue;
        ObjectRef e1, e2;
        get_curve_end_points(c, &e1, &e2);
        for (const ObjectRef e : {e1, e2})
            if (e.serial >= 1) ends.push_back(current_point(e));
    }
    CurveBoxes boxes;
    boxes.build(std::max(1e3 * geometry_tolerances().geometry_tolerance, 1e-6), ends);
    for (std::int32_t i = 1; i <= curves.count(); ++i) {
        const ObjectRef c = curves.at(i);
        const ModelType type = object_type(c);
        if (type == ModelType::LINE || type == ModelType::ARC) constrain_curve_end_among(c, &boxes);
        if (check_loop_break(kCurveListGate) != 0) return;
    }
    std::int32_t cursor = 0;
    ObjectRef spline;
    while (next_object_of_type(ModelType::SPLINE, &cursor, &spline) == 1) {
        constrain_curve_end(spline);
        if (check_loop_break(kCurveListGate) != 0) return;
    }
}

std::int32_t constrain_curve_end(ObjectRef curve) { return constrain_curve_end_among(curve, nullptr); }

void attach_junction_to_normal_plane(ObjectRef point, ObjectRef line_a, ObjectRef line_b) {
    if (share_end_point(line_a, line_b)) return;
    const Vec3 da = current_line(line_a).direction;
    const Vec3 db = current_line(line_b).direction;
    if (directions_perpendicular(da, db, settings_state().active.angle_tol) == 1) return;
    Vec3 normal = vec_normalize(db);
    Vec3 parallel{};
    if (find_plane_parallel(normal, &parallel) == 1) normal = parallel;
    const PlaneValue value{current_point(point), normal};
    ObjectRef plane = find_plane_through_line_marking(value);
    if (!is_plane(plane)) plane = create_plane(line_a.model, value);
    attach_point_to_surface(kJunctionSite, 1, point, plane);
}

namespace {

bool is_curve_record(std::int32_t i) { return is_arc_record(entity_kind(i)) || is_line_record(entity_kind(i)); }

// What the walks of put_point_on_other_curve find for one point, asked once
// of every curve record: the records whose curve has the point as a member
// and those whose saved curve held its saved position, in table order.
struct EndFindings {
    std::vector<std::int32_t> members;
    std::vector<std::int32_t> lay_on;
};

EndFindings find_end_on_curves(ObjectRef point) {
    EndFindings f;
    if (point.serial < 1) return f;
    for (std::int32_t i = 1; i <= entity_count(); ++i) {
        const EntityRecord* r = entity_record(i);
        if (!is_curve_record(i)) continue;
        if (find_member(r->object, point) > 0) f.members.push_back(i);
        if (point_was_on_curve(r->object, point) == 1) f.lay_on.push_back(i);
    }
    return f;
}

std::int32_t define_on_curve(ObjectRef point, ObjectRef curve) {
    switch (object_type(curve)) {
        case ModelType::LINE: define_point_on_line(point, curve); return 1;
        case ModelType::ARC: define_point_on_arc(point, curve); return 1;
        default: return 0;
    }
}

// put_point_on_other_curve answered from the findings: the same answer,
// definition and loop gates. Defining one point changes neither the members
// nor the saved geometry another point is found by.
std::int32_t put_point_from_findings(ObjectRef excluded, ObjectRef point, const EndFindings& f) {
    if (point.serial < 1) return 0;
    const auto first_other = [&excluded](const std::vector<std::int32_t>& records, std::int32_t last) {
        for (const std::int32_t i : records) {
            if (i > last) break;
            if (!same(entity_record(i)->object, excluded)) return i;
        }
        return std::int32_t{0};
    };
    const std::int32_t n = entity_count();
    // The walk stops at the first other curve the point belongs to, before
    // that record's gate.
    const std::int32_t member = first_other(f.members, n);
    std::int64_t passed = 0;
    const bool stopped = pass_loop_gates(kEntityWalkGate, member > 0 ? member - 1 : n, &passed) != 0;
    if (!stopped && member > 0) return 1;
    // A break at the gate of record k leaves the curves up to k tested.
    const std::int32_t lay = first_other(f.lay_on, stopped ? static_cast<std::int32_t>(passed) : n);
    return define_on_curve(point, lay > 0 ? entity_record(lay)->object : ObjectRef{});
}

}  // namespace

std::int32_t attach_spline_ends(ObjectRef curve, ObjectRef end1, ObjectRef end2) {
    return attach_spline_ends_by(curve, end1, end2, SplineEndSearch::once_per_end);
}

std::int32_t attach_spline_ends_by(ObjectRef curve, ObjectRef end1, ObjectRef end2, SplineEndSearch search) {
    const bool one_point = end1.serial != 0 && same(end1, end2);
    const bool once = search == SplineEndSearch::once_per_end;
    const EndFindings findings1 = once ? find_end_on_curves(end1) : EndFindings{};
    const EndFindings findings2 = once && !one_point ? find_end_on_curves(end2) : EndFindings{};
    const auto put = [&](ObjectRef excluded, ObjectRef end, const EndFindings& findings) {
        return once ? put_point_from_findings(excluded, end, findings) : put_point_on_other_curve(excluded, end);
    };
    bool settled1 = false, settled2 = false;
    for (std::int32_t i = 1; i <= entity_count() && !(settled1 && settled2); ++i) {
        const EntityRecord* r = entity_record(i);
        if (is_curve_record(i) && !same(r->object, curve)) {
            if (!settled1) settled1 = put(r->object, end1, findings1) == 1;
            if (one_point) settled2 = settled1;
            if (!settled2) settled2 = put(r->object, end2, one_point ? findings1 : findings2) == 1;
            if (one_point) settled1 = settled2;
        }
        if (check_loop_break(kEntityWalkGate) != 0) break;
    }
    return settled1 || settled2 ? 1 : 0;
}

std::int32_t put_point_on_other_curve(ObjectRef excluded, ObjectRef point) {
    // A spline without that end has nothing to settle.
    if (point.serial < 1) return 0;
    ObjectRef lay_on;
    for (std::int32_t i = 1; i <= entity_count(); ++i) {
        const EntityRecord* r = entity_record(i);
        if (is_curve_record(i) && !same(r->object, excluded)) {
            if (find_member(r->object, point) > 0) return 1;
            if (lay_on.serial == 0 && point_was_on_curve(r->object, point) == 1) lay_on = r->object;
        }
        if (check_loop_break(kEntityWalkGate) != 0) break;
    }
    return define_on_curve(point, lay_on);
}

}  // namespace kv
