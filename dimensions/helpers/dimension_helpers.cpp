// Questions about dimension records answered from the entity table, and the
// small model walks the dimension geometry shares.
#include "dimensions/helpers/dimension_helpers.h"

#include "foundation/geometry/axes.h"
#include "foundation/geometry/geometry_tolerances.h"
#include "foundation/geometry/plane_geometry.h"
#include "foundation/settings/settings.h"
#include "model/entity_table.h"
#include "model/evaluation.h"
#include "model/load_services.h"
#include "model/members.h"
#include "model/object_registry.h"
#include "model/object_types.h"
#include "model/objects/arc_objects.h"
#include "model/objects/cylinder_objects.h"
#include "model/objects/plane_chains.h"
#include "model/objects/plane_objects.h"
#include "model/value_tables.h"

namespace kv {
namespace {

// Links dimension records to the model objects behind them by scanning the entity table, following
// dependents and plane parents, and comparing evaluated planes and lines. The functions keep no
// state of their own and mostly stand alone; a question with no match ends in 0 or a null
// reference. Two of them write: mark_locked_dimension_value sets or clears a bit on the value
// item, and find_or_create_plane may add a plane to the current model.
constexpr std::int32_t kLayerLockSite = 3113;
constexpr std::int32_t kProbeSite = 152;
constexpr std::int32_t kLongestPlaneChain = 299;

// 128 and 129 are types 0 and 1 with the DXF flag 128 for text placed by the user. Whole values
// are compared, so a type carrying another flag does not match.
bool linear_type(std::int32_t type) { return type == 0 || type == 1 || type == 128 || type == 129; }

bool is_type(ObjectRef ref, ModelType type) { return object_type(ref) == type; }

// Parallel within the sine of the angle tolerance, or perpendicular within
// the angle tolerance in degrees.
bool directions_aligned(Vec3 a, Vec3 b) {
    return directions_parallel(a, b, geometry_tolerances().angle_sine) == 1 ||
           directions_perpendicular(a, b, settings_state().active.angle_tol) == 1;
}

bool is_curve_type(ModelType type) {
    return type == ModelType::LINE || type == ModelType::ARC || type == ModelType::SPLINE || type == ModelType::CURVES;
}

// What a value item stands for: the pivot of the plane it turns or the
// centre of the cylinder it sizes, else the centre of the arc it sizes.
ObjectRef value_item_point(ObjectRef item) {
    std::int32_t cursor = 0;
    ObjectRef surface;
    // Only the first dependent surface is looked at, and it settles the answer: the curves below
    // are tried only when there is no surface.
    if (next_dependent(item, ModelType::SURFACE_GROUP, &surface, &cursor) == 1) {
        if (is_type(surface, ModelType::CYLINDER)) return cylinder_centre_point(surface);
        if (object_construction(surface) != PLANE_TURNED) return ObjectRef{};
        const ObjectRef pivot = get_member(3, surface);
        return is_type(pivot, ModelType::POINT) ? pivot : ObjectRef{};
    }
    // The walk starts again from the beginning, since the cursor was already used for the
    // surfaces.
    cursor = 0;
    ObjectRef curve;
    while (next_dependent(item, ModelType::ANY_TYPE, &curve, &cursor) == 1) {
        const ModelType type = object_type(curve);
        if (!is_curve_type(type)) continue;
        // The first curve met decides. A line listed before an arc gives null, and the arc is not
        // reached.
        return type == ModelType::ARC ? arc_centre_point(curve) : ObjectRef{};
    }
    return ObjectRef{};
}

}  // namespace

bool radial_dimension_type(std::int32_t type) { return type == 3 || type == 4 || type == 131 || type == 132; }

int dimension_uses_surface(ObjectRef surface) {
    if (surface.serial < 1) return 0;
    // Entity numbers run from 1 up to and including the count.
    for (std::int32_t i = 1; i <= entity_count(); ++i) {
        const EntityRecord* r = entity_record(i);
        if (r == nullptr || entity_kind(i) != EntityKind::DIMENSION || !linear_type(r->dimension().dimension_type))
            continue;
        if (r->surface_1.serial == surface.serial || r->surface_2.serial == surface.serial) return 1;
    }
    return 0;
}

void mark_locked_dimension_value(std::int32_t index) {
    if (entity_index_ok(kLayerLockSite, index) == 0) return;
    const EntityRecord* r = entity_record(index);
    // The bit is written both ways, so a record without the locked mark also clears one left from
    // before.
    set_object_bit0(r->object, r->locked_layer != 0 ? 1 : 0);
}

int surfaces_aligned(ObjectRef a, ObjectRef b) {
    // The order of the arguments matters: a PLANE and a LINE can be aligned, a LINE and a PLANE
    // give 0.
    if (!is_type(a, ModelType::PLANE)) return 0;
    const PlaneValue plane = eval_plane(a);
    if (is_type(b, ModelType::PLANE)) return directions_aligned(plane.direction, eval_plane(b).direction) ? 1 : 0;
    if (!is_type(b, ModelType::LINE)) return 0;
    const LineValue line = eval_line(b);
    if (!directions_aligned(plane.direction, line.direction)) return 0;
    const double off = point_line_distance(part_origin_position(), line.point, line.direction);
    return off <= geometry_tolerances().up_length ? 1 : 0;
}

int plane_chain_reaches(ObjectRef x, ObjectRef plane) {
    ObjectRef current = plane;
    for (std::int32_t step = 1; step <= kLongestPlaneChain; ++step) {
        // The walk tests the parent first, not the plane itself, so x equal to the plane is not a
        // match unless the chain comes back to it.
        const ObjectRef next = follow_plane_chain(CHAIN_PARENT, current);
        // Catches only an object that is its own parent; a longer loop is ended by the step limit.
        if (next.serial == 0 || next.serial == current.serial) return 0;
        if (next.serial == x.serial) return 1;
        current = next;
    }
    return 0;
}

int probe_plane_chain(ObjectRef plane) {
    const ObjectRef item = plane_dimension_value(plane);
    const ObjectRef below = follow_plane_chain(CHAIN_PARENT, plane);
    if (is_type(below, ModelType::PLANE) && is_object_defined(below) == 0 &&
        entity_index_ok(kProbeSite, object_entity_index(item)) == 1) {
        (void)eval_value(item);
        list_objects();
    }
    return 0;
}

ObjectRef dimension_point_object(ObjectRef object) {
    switch (object_type(object)) {
        case ModelType::POINT: return object;
        case ModelType::DIMENSION: return value_item_point(object);
        case ModelType::CYLINDER: return cylinder_centre_point(object);
        default: return ObjectRef{};
    }
}

ObjectRef find_or_create_plane(Vec3 point, Vec3 normal) {
    Vec3 n = vec_normalize(normal);
    if (vec_length(n) == 0.0) return ObjectRef{};
    Vec3 shared{};
    // The normal is replaced before the search and the creation, so both work with the shared one.
    // It is normalised again because its length is not taken for granted.
    if (find_plane_parallel(n, &shared) == 1) n = vec_normalize(shared);
    const ObjectRef found = find_plane_through_line_marking(PlaneValue{point, n});
    if (is_type(found, ModelType::PLANE)) return found;
    return create_plane(current_model(), PlaneValue{point, n});
}

}  // namespace kv
