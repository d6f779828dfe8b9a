// Points at curve ends: lines and arcs redefined through shared POINTs.
#include "drawing/ends/curve_end_points.h"

#include "foundation/geometry/arcs.h"
#include "foundation/geometry/axes.h"
#include "foundation/runtime/break_gates.h"
#include "model/entity_table.h"
#include "model/members.h"
#include "model/object_registry.h"
#include "model/objects/arc_objects.h"
#include "model/objects/line_objects.h"
#include "model/objects/point_objects.h"
#include "model/objects/spline_objects.h"
#include "model/value_tables.h"

namespace kv {

namespace {

// Gives the loaded curves POINT objects as their definition in one walk over the entity table.
// Each record's line or arc has its geometry read, its positions turned into POINTs by
// find_or_make_point, and is then redefined through them. No list of points is kept here: sharing
// works because a POINT made for one curve can be found again for a later one.
// get_curve_end_points reads such points back from a curve.
constexpr SiteId kCurveLoopGate = 5102;

void add_points_to_line(const EntityRecord& record) {
    ObjectRef line = record.object;
    switch (record.kind) {
        case EntityKind::LINE: {
            LineValue value{};
            // A line that gives no value returns before any POINT is made, so it keeps its old
            // definition.
            if (get_line(&line, &value) == 0) return;
            const ObjectRef a = find_or_make_point(value.point);
            // The direction holds the full length of the line, not a unit vector: point (1,2,0)
            // with direction (3,0,0) puts b at (4,2,0).
            const ObjectRef b = find_or_make_point(vec_add(value.point, value.direction));
            define_two_point_line(line, a, b);
            return;
        }
        // An X_LINE has no ends, so it rests on the record's two surfaces alone and no POINT is
        // made.
        case EntityKind::X_LINE: define_two_plane_line(line, record.surface_1, record.surface_2); return;
        case EntityKind::RAY_LINE: {
            LineValue value{};
            if (get_line(&line, &value) == 0) return;
            define_point_two_plane_line(line, find_or_make_point(value.point), record.surface_1, record.surface_2);
            return;
        }
        default: return;
    }
}

void add_points_to_arc(ObjectRef item) {
    ArcRecord arc{};
    if (get_arc(&item, &arc) == 0) return;
    const ObjectRef centre = find_or_make_point(arc.centre);
    // A full circle has no separate ends; only its centre becomes a POINT and the last two
    // references are passed as null.
    if (arc_is_full_circle(arc)) {
        define_centre_radius_arc(item, centre, ObjectRef{}, ObjectRef{});
        return;
    }
    const ObjectRef start = find_or_make_point(arc.start);
    const ObjectRef end = find_or_make_point(arc.end);
    define_six_part_arc(item, ObjectRef{}, centre, start, end, ObjectRef{}, ObjectRef{});
}

}  // namespace

ObjectRef find_or_make_point(Vec3 p) {
    const ObjectRef found = find_point_near_marking(p);
    return found.serial > 0 ? found : create_point(current_model(), p);
}

void add_points_to_curves() {
    const std::int32_t count = entity_count();
    for (std::int32_t i = 1; i <= count; ++i) {
        // Asked before each record, so a break leaves earlier curves redefined and the rest as
        // they were loaded.
        if (check_loop_break(kCurveLoopGate) != 0) return;
        const EntityRecord* record = entity_record(i);
        if (record == nullptr) continue;
        switch (object_type(record->object)) {
            case ModelType::LINE: add_points_to_line(*record); break;
            case ModelType::ARC: add_points_to_arc(record->object); break;
            default: break;
        }
    }
}

int get_curve_end_points(ObjectRef curve, ObjectRef* a, ObjectRef* b) {
    *a = ObjectRef{};
    *b = ObjectRef{};
    int found = 0;
    switch (object_type(curve)) {
        case ModelType::LINE: found = line_defining_members(curve, a, b); break;
        case ModelType::ARC: found = arc_end_points(curve, a, b); break;
        case ModelType::SPLINE: found = spline_parents(curve, a, b); break;
        default: return 0;
    }
    // A null end turns the result into 0 even when the lookup succeeded, yet the other output may
    // still be set; callers must test the result and not just one reference.
    return (found != 0 && a->serial > 0 && b->serial > 0) ? 1 : 0;
}

}  // namespace kv
