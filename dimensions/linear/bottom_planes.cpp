// Bottom planes: the plane at the foot of each extension line, along the
// line, and the signed distances of the definition points from it and from
// the dimension's surfaces, which the write-back re-applies to the moved
// geometry.
#include "dimensions/linear/bottom_planes.h"

#include <cmath>

#include "dimensions/helpers/dimension_helpers.h"
#include "dimensions/records/dimension_lookups.h"
#include "foundation/geometry/cylinders.h"
#include "foundation/geometry/geometry_tolerances.h"
#include "foundation/geometry/plane_geometry.h"
#include "foundation/runtime/break_gates.h"
#include "model/entity_table.h"
#include "model/evaluation.h"
#include "model/object_registry.h"
#include "model/value_tables.h"

namespace kv {
namespace {

// Ties each extension line of linear and ordinate dimensions to a plane across its foot and stores
// signed distances from it in the record's offsets. add_bottom_planes_to_dimensions walks the
// entities and hands each one on by type; linear dimensions treat the first side, then the second,
// ordinate ones only the second. The measuring plane comes from the side's POINT, else from a
// centre mark's cylinder, else from a bottom plane. In point_block, entries 0, 1, 3 and 4 are
// groups 10, 11, 13 and 14. extension_line can itself call make_bottom_plane, so asking for a line
// may change the record.
constexpr SiteId kStepGate = 3111;
constexpr SiteId kBottomSite = 3122;
constexpr SiteId kExtensionLineSite = 3405;
constexpr SiteId kDirectionSite = 3499;

// Slots of the offsets.
constexpr int kTextFromSecond = 0;
constexpr int kFirstOriginFromFirst = 1;
constexpr int kSecondOriginFromSecond = 2;
constexpr int kLineFromFirst = 3;
constexpr int kLineFromSecond = 4;
// Measured from the plane of surface_2, not from a bottom plane.
constexpr int kLineFromSurface = 5;
// A fraction for linear dimensions, but a plain distance for an ordinate one linked to a centre
// mark.
constexpr int kTextPosition = 6;

bool linear_type(std::int32_t t) { return t == 0 || t == 1 || t == 128 || t == 129; }
// 6 with the DXF flags 64 (X-type ordinate) and 128 (text placed by the user) added: 70, 134 and
// 198.
bool ordinate_type(std::int32_t t) { return t == 6 || t == 70 || t == 134 || t == 198; }

bool is_type(ObjectRef ref, ModelType type) { return object_type(ref) == type; }

// The sign depends on which way the plane's normal points, so a stored offset only fits a plane of
// the same orientation.
double distance_from(Vec3 p, const PlaneValue& plane) { return signed_plane_distance(p, plane.point, plane.direction); }

// The normal of the first existing plane parallel to v, else v.
Vec3 snapped(Vec3 v) {
    Vec3 normal{};
    return find_plane_parallel(v, &normal) == 1 ? normal : v;
}

// What one side of a dimension is tied to.
struct Side {
    // The four pointers lead into the record, so assigning through them changes the dimension, and
    // they hold only while the record stays in place. The origin is a copy.
    ObjectRef* surface;
    ObjectRef* point;
    ObjectRef* bottom;
    EntityLink* link;
    Vec3 origin;
};

// Reads point_block without a test, so callers have to rule out null first. Anything but 1 means
// the second side.
Side side_of(EntityRecord& r, int which) {
    DimensionFields& d = r.dimension();
    if (which == 1) return Side{&r.surface_1, &d.point_1, &d.bottom_plane_1, &d.linked_entity_1, r.point_block[3]};
    return Side{&r.surface_2, &d.point_2, &d.bottom_plane_2, &d.linked_entity_2, r.point_block[4]};
}

// The record a side's centre-mark link names, or null.
const EntityRecord* linked_record(const EntityLink& link) {
    return link.entity > 0 ? entity_record(link.entity) : nullptr;
}

// The POINT a side measures from; a side whose bottom is a centre mark's
// cylinder has none, one linked to a centre mark takes the mark's POINT.
ObjectRef side_point(Side side) {
    if (is_type(*side.bottom, ModelType::CYLINDER)) {
        *side.point = ObjectRef{};
        // With the point cleared, the callers' first test, for a POINT, fails and they go on to
        // the cylinder.
        return ObjectRef{};
    }
    if (is_type(*side.point, ModelType::POINT)) return *side.point;
    // The mark's point is stored in the dimension as well, so a later call finds it without going
    // through the link.
    if (const EntityRecord* mark = linked_record(*side.link)) {
        *side.point = dimension_point_object(mark->object);
        return *side.point;
    }
    return ObjectRef{};
}

// Across the dimension's plane and the surface: along the extension line.
Vec3 along_extension(const EntityRecord& r, ObjectRef surface) {
    // A drawing plane with normal (0,0,1) and a surface with normal (1,0,0) give (0,1,0). The
    // result is zero when the two planes are parallel and has unit length only when they are
    // perpendicular.
    return vec_cross(eval_plane(r.dimension_plane).direction, eval_plane(surface).direction);
}

// The first side: offsets of group 10 and group 13 from its measuring plane.
void add_first_side(std::int32_t index) {
    EntityRecord& r = *entity_record(index);
    const Side side = side_of(r, 1);
    // Has to run before the tests below, because it may fill or clear the side's point that they
    // look at.
    const ObjectRef q = side_point(side);
    PlaneValue measuring{};
    if (is_type(*side.point, ModelType::POINT)) {
        const PlaneValue line{eval_point(*side.point), snapped(along_extension(r, *side.surface))};
        // With a bottom plane already set, the offsets are taken from the plane through the POINT;
        // only a newly found bottom plane replaces it.
        measuring = line;
        if (side.bottom->serial == 0) {
            *side.bottom = find_point_plane(line, q);
            // Without a plane the offsets keep their earlier values.
            if (side.bottom->serial == 0) return;
            measuring = eval_plane(*side.bottom);
        }
    } else if (side.bottom->serial == 0) {
        *side.bottom = find_point_plane(PlaneValue{side.origin, extension_line_direction(index)}, q);
        if (side.bottom->serial == 0) return;
        measuring = eval_plane(*side.bottom);
    } else {
        // A bottom plane set earlier on a side without a POINT ends here too, and its offsets stay
        // as they are.
        return;  // a centre mark's cylinder: nothing to record
    }
    // Looked up afresh, so the writes do not rely on the record having stayed in place during the
    // model calls above.
    EntityRecord& after = *entity_record(index);
    after.dimension().offsets[kLineFromFirst] = distance_from(after.point_block[0], measuring);
    after.dimension().offsets[kFirstOriginFromFirst] = distance_from(after.point_block[3], measuring);
}

// The second side: offsets of groups 10, 14 and 11 from its measuring plane
// and from the second surface, and the text's place between the surfaces.
void add_second_side(std::int32_t index) {
    EntityRecord& r = *entity_record(index);
    const Side side = side_of(r, 2);
    const ObjectRef q = side_point(side);
    PlaneValue measuring{};
    bool full = true;
    if (is_type(*side.point, ModelType::POINT)) {
        // For a side linked to a centre mark the foot is group 14 as drawn, not the mark's own
        // POINT.
        const Vec3 foot = linked_record(*side.link) != nullptr ? side.origin : eval_point(*side.point);
        // The side has a POINT here, so extension_line answers from it and does not go on to make
        // a bottom plane.
        const PlaneValue line{foot, extension_line(2, index).direction};
        measuring = line;
        if (side.bottom->serial == 0) {
            *side.bottom = find_point_plane(line, q);
            if (side.bottom->serial == 0) return;
            measuring = eval_plane(*side.bottom);
        }
    } else if (is_type(*side.bottom, ModelType::CYLINDER)) {
        // The line's point and direction serve as the point and normal of the measuring plane.
        measuring = extension_line(2, index);
    } else if (side.bottom->serial == 0) {
        *side.bottom = find_point_plane(PlaneValue{side.origin, extension_line_direction(index)}, q);
        if (side.bottom->serial == 0) return;
        measuring = eval_plane(*side.bottom);
    } else {
        measuring = eval_plane(*side.bottom);
        // For a bottom plane that was already there, only the two text offsets are renewed; the
        // other three keep their values.
        full = false;
    }
    EntityRecord& after = *entity_record(index);
    const PlaneValue pa = eval_plane(after.surface_1);
    const PlaneValue pb = eval_plane(after.surface_2);
    double* offsets = after.dimension().offsets;
    if (full) {
        offsets[kLineFromSurface] = distance_from(after.point_block[0], pb);
        offsets[kLineFromSecond] = distance_from(after.point_block[0], measuring);
        offsets[kSecondOriginFromSecond] = distance_from(after.point_block[4], measuring);
    }
    offsets[kTextFromSecond] = distance_from(after.point_block[1], measuring);
    // The text's place as a fraction of the distance between the surfaces;
    // 0 when the two surfaces coincide.
    const double between = std::fabs(distance_from(pb.point, pa));
    // With surfaces 100 apart, a text 25 from the second one gives 0.25, or -0.25 on the other
    // side of it; beyond the first surface the size exceeds 1. The tolerance test keeps the
    // division away from zero.
    offsets[kTextPosition] =
        between <= geometry_tolerances().lo_length ? 0.0 : distance_from(after.point_block[1], pb) / between;
}

// The feature side's offsets from its measuring plane and the feature plane.
void record_feature_offsets(std::int32_t index, const PlaneValue& measuring, bool linked) {
    EntityRecord& r = *entity_record(index);
    double* offsets = r.dimension().offsets;
    offsets[kLineFromSurface] = distance_from(r.point_block[0], eval_plane(r.surface_2));
    offsets[kLineFromSecond] = distance_from(r.point_block[0], measuring);
    offsets[kSecondOriginFromSecond] = distance_from(r.point_block[4], measuring);
    // Here the slot takes the distance of group 13 from the measuring plane, with no division.
    if (linked) offsets[kTextPosition] = distance_from(r.point_block[3], measuring);
}

}  // namespace

std::int32_t add_bottom_planes_to_dimensions() {
    std::int32_t stop = check_loop_break(kStepGate);
    if (stop != 0) return stop;
    for (std::int32_t i = 1; i <= entity_count(); ++i) {
        const EntityRecord& r = *entity_record(i);
        if (entity_kind(i) == EntityKind::DIMENSION) {
            if (linear_type(r.dimension().dimension_type)) add_linear_bottom_planes(i);
            if (ordinate_type(r.dimension().dimension_type)) add_ordinate_bottom_plane(i);
        }
        // Asked after each entity, so a stop leaves the current dimension finished and the later
        // ones untouched. The nonzero code goes back to the caller.
        stop = check_loop_break(kStepGate);
        if (stop != 0) break;
    }
    return stop;
}

void add_linear_bottom_planes(std::int32_t index) {
    const EntityRecord* r = entity_record(index);
    // This test covers both sides, since side_of reads the point block unchecked.
    if (r == nullptr || r->point_block == nullptr) return;
    add_first_side(index);
    add_second_side(index);
}

void add_ordinate_bottom_plane(std::int32_t index) {
    EntityRecord* r = entity_record(index);
    if (r == nullptr || r->point_block == nullptr) return;
    DimensionFields& d = r->dimension();
    const EntityRecord* mark = linked_record(d.linked_entity_2);
    ObjectRef q{};
    if (is_type(d.bottom_plane_2, ModelType::CYLINDER)) {
        // Clearing the point sends the record to the cylinder branch below, as the POINT test
        // comes first.
        d.point_2 = ObjectRef{};
    } else if (!is_type(d.point_2, ModelType::POINT)) {
        if (mark != nullptr) {
            q = dimension_point_object(mark->object);
            d.point_2 = q;
        } else {
            // For an ordinate dimension group 13 is the feature's location, so the point is looked
            // for there.
            d.point_2 = find_point_near_marking(r->point_block[3]);
        }
    }
    r = entity_record(index);
    if (is_type(r->dimension().point_2, ModelType::POINT)) {
        const Vec3 across = along_extension(*r, r->surface_2);
        record_feature_offsets(index, PlaneValue{eval_point(r->dimension().point_2), across}, mark != nullptr);
    } else if (is_type(r->dimension().bottom_plane_2, ModelType::CYLINDER)) {
        record_feature_offsets(index, extension_line(2, index), false);
    } else if (r->dimension().bottom_plane_2.serial == 0) {
        // Runs from group 14 to group 10. This branch is for a record with neither POINT nor
        // bottom plane; one that already has a plane but no POINT is left unchanged.
        const Vec3 along = snapped(vec_normalize(vec_sub(r->point_block[0], r->point_block[4])));
        const ObjectRef bottom = find_point_plane(PlaneValue{r->point_block[4], along}, q);
        entity_record(index)->dimension().bottom_plane_2 = bottom;
        if (bottom.serial != 0) record_feature_offsets(index, eval_plane(bottom), false);
    }
}

Vec3 extension_line_direction(std::int32_t index) {
    if (entity_index_ok(kDirectionSite, index) == 0) return Vec3{};
    const EntityRecord& r = *entity_record(index);
    if (r.point_block == nullptr) return Vec3{};
    Vec3 e = vec_sub(r.point_block[0], r.point_block[4]);
    // Group 10 lies somewhere on the dimension line: on the second extension
    // line as most programs write it, under the first one as some do. The
    // extension runs across the measured surfaces, towards the line.
    ObjectRef drawing_plane = r.dimension_plane;
    // Local copies, because get_saved_plane takes a pointer to the reference; the record's own
    // references stay out of its reach.
    ObjectRef measured = r.surface_2;
    PlaneValue pd{}, pm{};
    if (get_saved_plane(&drawing_plane, &pd) == 1 && get_saved_plane(&measured, &pm) == 1) {
        const Vec3 across = vec_normalize(vec_cross(pd.direction, pm.direction));
        const double towards_line = vec_dot(e, across);
        // Keeps only the part of e along the extension, sign included. With e = (30,50,0) and
        // across = (0,1,0) the product is 50 and e becomes (0,50,0); with group 10 on the other
        // side, -50 turns it round.
        if (vec_length(across) > 0.0 && towards_line != 0.0) e = vec_scale(across, towards_line);
    }
    e = vec_normalize(e);
    // Reached when group 10 coincides with group 14, which leaves no direction to read from the
    // points; the first surface then supplies one.
    if (vec_length(e) == 0.0) {
        ObjectRef drawing_plane = r.dimension_plane;
        ObjectRef surface = r.surface_1;
        PlaneValue pd{}, ps{};
        get_saved_plane(&drawing_plane, &pd);
        get_saved_plane(&surface, &ps);
        e = vec_cross(pd.direction, ps.direction);
    }
    return snapped(vec_normalize(e));
}

// Tries the side's POINT, then the cylinder, then the bottom plane, which it makes when there is
// none. A bad index, a side other than 1 or 2, a missing point block or no plane gives a default
// Axis.
Axis extension_line(int which, std::int32_t index) {
    if (entity_index_ok(kExtensionLineSite, index) == 0 || (which != 1 && which != 2)) return Axis{};
    EntityRecord& r = *entity_record(index);
    if (r.point_block == nullptr) return Axis{};
    const Side side = side_of(r, which);
    const PlaneValue pd = eval_plane(r.dimension_plane);
    const PlaneValue ps = eval_plane(*side.surface);
    const Vec3 u = vec_cross(pd.direction, ps.direction);
    if (is_type(*side.point, ModelType::POINT)) return Axis{eval_point(*side.point), snapped(u)};
    if (is_type(*side.bottom, ModelType::CYLINDER)) {
        const CylinderRecord cylinder = eval_cylinder(*side.bottom);
        std::int32_t found = 0;
        Vec3 centre = line_plane_intersection(ps, cylinder.axis, found);
        // An axis parallel to the surface has no single crossing, so the axis's own point is used
        // and the projection below brings it onto the surface.
        if (found != 1) centre = cylinder.axis.point;
        return Axis{project_point_to_plane(centre, ps.point, ps.direction), snapped(u)};
    }
    if (!is_type(*side.bottom, ModelType::PLANE)) make_bottom_plane(index, which);
    // Read from the record again, because make_bottom_plane may just have stored a new reference
    // there.
    const ObjectRef bottom = which == 1 ? entity_record(index)->dimension().bottom_plane_1
                                        : entity_record(index)->dimension().bottom_plane_2;
    if (!is_type(bottom, ModelType::PLANE)) return Axis{};
    const PlaneValue pb = eval_plane(bottom);
    // The foot is where the bottom, surface and drawing planes cross: y = 5, x = 2 and z = 0 give
    // (2,5,0). The direction is the bottom plane's own normal, so it needs no snapping.
    return Axis{three_plane_intersection(pb, ps, pd), pb.direction};
}

void make_bottom_plane(std::int32_t index, int which) {
    if (entity_index_ok(kBottomSite, index) == 0 || (which != 1 && which != 2)) return;
    EntityRecord& r = *entity_record(index);
    if (r.point_block == nullptr) return;
    const Side side = side_of(r, which);
    // Unlike the find_point_plane calls above, this creates a plane when no existing one fits.
    const ObjectRef bottom = find_or_create_plane(side.origin, along_extension(r, *side.surface));
    EntityRecord& after = *entity_record(index);
    (which == 1 ? after.dimension().bottom_plane_1 : after.dimension().bottom_plane_2) = bottom;
    // A null result has already replaced the old reference, while the offsets keep their earlier
    // values.
    if (bottom.serial == 0) return;
    const PlaneValue b = eval_plane(bottom);
    double* offsets = after.dimension().offsets;
    const Vec3* p = after.point_block;
    if (which == 1) {
        offsets[kLineFromFirst] = distance_from(p[0], b);
        // The plane was asked for through this very origin, so the distance is 0 or close to it.
        offsets[kFirstOriginFromFirst] = distance_from(p[3], b);
    } else {
        offsets[kLineFromSurface] = distance_from(p[0], eval_plane(after.surface_2));
        offsets[kLineFromSecond] = distance_from(p[0], b);
        offsets[kSecondOriginFromSecond] = distance_from(p[4], b);
        // The text's fraction in kTextPosition is not renewed here; add_second_side does that.
        offsets[kTextFromSecond] = distance_from(p[1], b);
    }
}

}  // namespace kv
