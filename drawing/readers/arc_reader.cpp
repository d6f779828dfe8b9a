// The arc, circle and ellipse reader: the group walk, the span and size
// tests, the record in world coordinates, the UCS plane test and the ARC
// object with its record.
#include "drawing/readers/arc_reader.h"

#include <cmath>
#include <optional>

#include "drawing/readers/entity_groups.h"
#include "foundation/geometry/arcs.h"
#include "foundation/geometry/geometry_tolerances.h"
#include "foundation/host_access/coordinates.h"
#include "foundation/host_layer/ucs_frame.h"
#include "foundation/settings/settings.h"
#include "model/entity_table.h"
#include "model/object_registry.h"
#include "model/objects/arc_objects.h"

namespace kv {
namespace {

// Turns the group list of one arc, circle or ellipse into a stored model object, or marks its
// table record as refused or deleted. load_arc picks the reader by the record's kind, so the kind
// must be set first. Each reader lets walk_entity_groups fill an ArcGroups through take_group,
// builds an ArcRecord from it and hands that to settle_record, which decides the outcome for both.
// Angles are in degrees from take_group onwards, so pi/2 in the list becomes 90.
constexpr std::int32_t kArcSite = 5201;
constexpr std::int32_t kEllipseSite = 5202;
constexpr double kDegreesPerRadian = 57.29577951308232;

std::int32_t g_arc_count = 0;

// An empty optional means the group was absent, which the readers must tell from a value of 0. The
// normal has a default instead, so a list without group 210 is read as facing along +Z.
struct ArcGroups {
    std::optional<Vec3> centre;
    std::optional<Vec3> axis;    // the major-axis end of an ellipse
    std::optional<double> size;  // radius, or the axis ratio of an ellipse
    std::optional<double> start;
    std::optional<double> end;
    Vec3 normal{0, 0, 1};
};

// Takes the groups of the reader into groups; false for an unusable value.
bool take_group(const resbuf& item, bool ellipse, ArcGroups& groups) {
    // An arc's angles and an ellipse's parameters are radians in the list.
    const auto take_angle = [&](std::optional<double>& slot) {
        const auto value = group_real(item);
        if (value) slot = *value * kDegreesPerRadian;
        return value.has_value();
    };
    // False refuses the whole entity, so a code that belongs to the other kind of entity is
    // answered true and ignored. A repeated group overwrites the earlier value.
    switch (item.restype) {
        case 10: return (groups.centre = group_point(item)).has_value();
        case 11:
            if (!ellipse) return true;
            return (groups.axis = group_point(item)).has_value();
        case 40: return (groups.size = group_real(item)).has_value();
        case 41: return ellipse ? take_angle(groups.start) : true;
        case 42: return ellipse ? take_angle(groups.end) : true;
        case 50: return ellipse ? true : take_angle(groups.start);
        case 51: return ellipse ? true : take_angle(groups.end);
        case 210: {
            const auto normal = group_point(item);
            if (normal) groups.normal = *normal;
            return normal.has_value();
        }
        default: return true;
    }
}

// The sweep from start to end, counter-clockwise, in (0, 360].
double arc_span(double start, double end) {
    // fmod keeps the sign of its first operand: from 350 to 10 it gives -340, and adding 360 makes
    // the sweep 20.
    double span = std::fmod(end - start, 360.0);
    if (span < 0.0) span += 360.0;
    // Angles 0 and 360 leave a remainder of 0 and are restored to a full turn; equal angles stay
    // at 0.
    if (span == 0.0 && end != start) span = 360.0;
    return span;
}

// The circle's record and whether it is closed; radius1 stays 0 for a
// degenerate one.
ArcRecord circular_record(Vec3 centre, Vec3 normal, double radius, double start, double span, bool& closed) {
    closed = false;
    const double up = geometry_tolerances().up_length;
    if (span <= settings_state().active.angle_tol || radius <= up) return ArcRecord{};
    // The exact comparison holds because a CIRCLE passes the literal 360 and arc_span assigns it
    // for a full turn; nearly full sweeps are caught by the distance between the ends below.
    if (span == 360.0) {
        closed = true;
        return arc_from_circle(centre, normal, radius);
    }
    const Vec3 ax = arbitrary_x_axis(normal);
    const Vec3 ay = vec_cross(normal, ax);
    const ArcRecord circle =
        arc_through_three_points(vec_add(centre, vec_scale(ax, radius)), vec_add(centre, vec_scale(ay, radius)),
                                 vec_sub(centre, vec_scale(ax, radius)));
    const Vec3 s = arc_point_at_angle(circle, start);
    // The middle point tells which of the two arcs between the ends is meant. With start 350 and
    // span 20 the three angles are 350, 360 and 370, not wrapped at 360.
    const Vec3 m = arc_point_at_angle(circle, start + span / 2.0);
    const Vec3 e = arc_point_at_angle(circle, start + span);
    // Ends that meet make a whole circle, whatever the span says.
    if (vec_length(vec_sub(s, e)) <= up) {
        closed = true;
        return arc_from_circle(centre, normal, radius);
    }
    if (vec_length(vec_sub(centre, e)) > up) return arc_through_three_points(s, m, e);
    return circle;
}

bool in_ucs_plane(const ArcRecord& record) {
    // A tilted circle can still have one or two of these points in the plane, so all three are
    // needed to fix it.
    const int centre = point_in_ucs_plane(record.centre);
    const int ref0 = point_in_ucs_plane(record.ref0);
    const int ref90 = point_in_ucs_plane(record.ref90);
    return centre && ref0 && ref90;
}

// The outcome shared by both readers once the record is built.
void settle_record(std::int32_t index, ArcRecord record, bool sized, const CommonGroups& common, Vec3 centre_read,
                   const Vec3* ends) {
    // The plane test applies to sized records alone: a degenerate entity goes on to be marked for
    // deletion, wherever it lies.
    if (sized && !in_ucs_plane(record)) {
        set_entity_kind(index, EntityKind::EMPTY);
        return;
    }
    if (!sized) {
        mark_entity_deleted(1, index, record.radius1);
        return;
    }
    const ObjectRef object = create_circle_item(current_model(), record);
    set_object_record_flags(index, object, common);
    attach_model_object(index, object);
    set_entity_colour(index, common.colour);
    // Slot 1 takes the centre as the group gave it, which for an arc or circle need not equal the
    // world centre in the record. Slots 2 and 3 are written just when the caller passes ends.
    set_entity_point(index, 1, centre_read);
    if (ends != nullptr) {
        set_entity_point(index, 2, ends[0]);
        set_entity_point(index, 3, ends[1]);
    }
    ++g_arc_count;
}

}  // namespace

void load_arc(const ads_name entity, const resbuf* list, std::int32_t index) {
    if (!entity_index_ok(kArcSite, index)) return;
    const EntityKind kind = entity_kind(index);
    if (kind == EntityKind::ARC || kind == EntityKind::CIRCLE)
        load_arc_or_circle(entity, list, index);
    else if (kind == EntityKind::ELLIPSE)
        load_ellipse(entity, list, index);
}

void load_arc_or_circle(const ads_name entity, const resbuf* list, std::int32_t index) {
    if (!entity_index_ok(kArcSite, index)) return;
    const bool circle = entity_kind(index) == EntityKind::CIRCLE;
    ArcGroups groups;
    CommonGroups common;
    const bool usable = walk_entity_groups(kArcSite, index, list, common,
                                           [&](const resbuf& item) { return take_group(item, false, groups); });
    const bool angles = circle || (groups.start && groups.end);
    std::optional<Vec3> centre;
    // The centre of an arc or circle is kept in the entity's own system.
    if (usable && groups.centre) centre = entity_point_to_world(entity, *groups.centre);
    // A user break makes the walk return true with groups possibly unread, so the required groups
    // are checked here as well.
    if (!usable || !centre || !groups.size || !angles) {
        set_entity_kind(index, EntityKind::EMPTY);
        return;
    }
    const double start = circle ? 0.0 : *groups.start;
    const double span = circle ? 360.0 : arc_span(start, *groups.end);
    bool closed = false;
    const ArcRecord record = circular_record(*centre, groups.normal, *groups.size, start, span, closed);
    const bool sized = record.radius1 > geometry_tolerances().up_length;
    const Vec3 ends[2] = {record.start, record.end};
    settle_record(index, record, sized, common, *groups.centre, closed ? nullptr : ends);
}

void load_ellipse(const ads_name /*entity*/, const resbuf* list, std::int32_t index) {
    if (!entity_index_ok(kEllipseSite, index)) return;
    ArcGroups groups;
    CommonGroups common;
    const bool usable = walk_entity_groups(kArcSite, index, list, common,
                                           [&](const resbuf& item) { return take_group(item, true, groups); });
    if (!usable || !groups.centre || !groups.axis || !groups.size) {
        set_entity_kind(index, EntityKind::EMPTY);
        return;
    }
    const double up = geometry_tolerances().up_length;
    const double major = vec_length(*groups.axis);
    // Group 40 is a ratio here: an axis of length 4 with 0.5 gives a minor radius of 2.
    const double minor = major * *groups.size;
    ArcRecord record;
    if (major > up && minor > up) {
        // The size test above keeps a zero-length axis from being normalised. Crossing the normal
        // with x gives the minor direction, perpendicular to both.
        const Vec3 x = vec_normalize(*groups.axis);
        const Vec3 y = vec_cross(groups.normal, x);
        record =
            arc_from_angles(*groups.centre, x, y, major, minor, groups.start.value_or(0.0), groups.end.value_or(360.0));
    }
    const bool sized = record.radius1 > up && record.radius2 > up;
    settle_record(index, record, sized, common, *groups.centre, nullptr);
}

std::int32_t arc_count() { return g_arc_count; }

void reset_arc_count() { g_arc_count = 0; }

}  // namespace kv
