// The changed-geometry pass: per entity kind, saved against current.
#include "drawing/pipeline/changed_geometry.h"

#include <cstdint>

#include "drawing/marking/change_marking.h"
#include "foundation/geometry/arcs.h"
#include "foundation/geometry/geometry_tolerances.h"
#include "foundation/geometry/line_plane_helpers.h"
#include "foundation/geometry/plane_geometry.h"
#include "model/entity_table.h"
#include "model/load_services.h"
#include "model/objects/arc_objects.h"
#include "model/objects/curves_objects.h"
#include "model/objects/spline_objects.h"
#include "model/value_tables.h"

namespace kv {
namespace {

// The sites under which the pass change-marks objects.
constexpr std::int32_t kArcSite = 1251;
constexpr std::int32_t kCircleSite = 1252;
constexpr std::int32_t kLineSite = 1253;
constexpr std::int32_t kPolylineSite = 1254;
constexpr std::int32_t kInsertSite = 1255;

double lo_length() { return geometry_tolerances().lo_length; }

// Both reads must succeed: an arc without saved or current geometry counts as unmoved, so it is
// neither marked nor written back. The line and point tests below follow the same rule.
bool arc_moved(ObjectRef object) {
    ArcRecord saved{};
    ArcRecord current{};
    if (get_saved_arc(&object, &saved) == 0 || get_arc(&object, &current) == 0) return false;
    return arcs_equal(saved, current, lo_length()) == 0;
}

bool line_moved(ObjectRef object) {
    LineValue saved{};
    LineValue current{};
    if (get_saved_line(&object, &saved) == 0 || get_line(&object, &current) == 0) return false;
    return lines_coincide(saved, current, lo_length()) == 0;
}

bool point_moved(ObjectRef point) {
    Vec3 saved{};
    Vec3 current{};
    if (get_saved_point(&point, &saved) == 0 || get_point(&point, &current) == 0) return false;
    return points_equal_tol(saved, current, lo_length()) == 0;
}

// A curved polyline is a spline between two POINTs: it moved when either
// end did.
bool spline_ends_moved(ObjectRef object) {
    ObjectRef start;
    ObjectRef end;
    // Any answer but 1 leaves the ends unknown and counts as unmoved. A change between two ends
    // that stayed in place is not noticed here.
    if (spline_parents(object, &start, &end) != 1) return false;
    return point_moved(start) || point_moved(end);
}

// Whether the record's geometry changed; the objects that then change-mark.
bool compare_and_mark(const EntityRecord& r) {
    const ObjectRef object = r.object;
    switch (r.kind) {
        case EntityKind::ARC:
            if (!arc_moved(object)) return false;
            mark_object_changed(kArcSite, object);
            // The cylinder is marked along with the arc so that the second loop of
            // find_changed_geometry can find the centre marks that depend on it.
            mark_object_changed(kArcSite, arc_cylinder(object));
            return true;
        case EntityKind::CIRCLE:
            if (!arc_moved(object)) return false;
            // A circle also marks its centre point, which the ARC case does not do.
            mark_object_changed(kCircleSite, arc_centre_point(object));
            mark_object_changed(kCircleSite, object);
            mark_object_changed(kCircleSite, arc_cylinder(object));
            return true;
        case EntityKind::LINE:
            if (!line_moved(object)) return false;
            mark_object_changed(kLineSite, object);
            return true;
        case EntityKind::POLYLINE:
        case EntityKind::LWPOLYLINE:
            if (!spline_ends_moved(object)) return false;
            mark_object_changed(kPolylineSite, object);
            return true;
        case EntityKind::INSERT:
            // The insert is judged by its first parent, taken as its point, but the mark goes on
            // the insert's own object.
            if (!point_moved(first_parent(object))) return false;
            mark_object_changed(kInsertSite, object);
            return true;
        // Other kinds, dimensions among them, never count as changed here; centre marks get their
        // turn in the second loop.
        default: return false;
    }
}

}  // namespace

// Two loops are needed because a centre mark may stand before its circle: with the mark in record
// 3 and the circle in record 8, a single loop would test the mark before the circle had marked
// anything.
void find_changed_geometry() {
    const std::int32_t n = entity_count();
    // Records are numbered from 1, so n itself is included.
    for (std::int32_t i = 1; i <= n; ++i) {
        EntityRecord& r = *entity_record(i);
        // The flag is only ever set here; a record that did not move keeps the value it had.
        if (compare_and_mark(r)) r.changed = 1;
    }
    // A centre mark follows the arc or circle on the cylinder it marks.
    for (std::int32_t i = 1; i <= n; ++i) {
        EntityRecord& r = *entity_record(i);
        if (entity_kind(i) == EntityKind::CENTRE_MARK && object_was_change_marked(r.object) == 1) r.changed = 1;
    }
}

}  // namespace kv
