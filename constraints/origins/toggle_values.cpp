/*
 * Finds linear dimensions and lines whose planes hang on an origin angle, and redefines that angle
 * from measured geometry. The link is reached by stepping back along the plane chain: from a
 * record's first surface to the turned plane, whose value is the angle, and once more to the base
 * plane it is turned from. One route ties two dimensions that end at the same point into a toggle
 * pair. The other defines the angle from two points, and takes only angles not yet defined. Both
 * return how many definitions were made.
 */
#include "constraints/origins/toggle_values.h"

#include "drawing/point_surfaces/point_surfaces.h"
#include "model/entity_table.h"
#include "model/members.h"
#include "model/object_registry.h"
#include "model/object_types.h"
#include "model/objects/plane_chains.h"
#include "model/objects/value_items.h"
#include "model/value_tables.h"

namespace kv {

namespace {

constexpr std::int32_t kOriginAngleTag = 15;

// Types 128 and 129 are 0 and 1 with 128 added, so each type passes with or without that offset. A
// null record fails, so callers can pass a lookup result straight in.
bool linear_dimension(const EntityRecord* r) {
    if (r == nullptr || r->kind != EntityKind::DIMENSION) return false;
    const std::int32_t type = r->dimension().dimension_type;
    return type == 0 || type == 1 || type == 128 || type == 129;
}

// One step back along the plane's chain.
ObjectRef base_plane(ObjectRef plane) { return follow_plane_chain(CHAIN_PARENT, plane); }

bool is_origin_angle(ObjectRef item) {
    return object_type(item) == ModelType::DIMENSION && get_dimension_value_tag(item) == kOriginAngleTag;
}

// An origin angle that no step has redefined yet.
bool is_free_origin_angle(ObjectRef item) { return is_origin_angle(item) && is_object_defined(item) == 0; }

}  // namespace

// The last record has no later partner, so the walk stops one short of it; with fewer than two
// records there is nothing to pair.
std::int32_t constrain_toggle_pairs() {
    const std::int32_t count = entity_count();
    if (count < 2) return 0;
    std::int32_t made = 0;
    for (std::int32_t i = 1; i < count; ++i)
        if (linear_dimension(entity_record(i))) made += make_toggle_values(i);
    return made;
}

std::int32_t make_toggle_values(std::int32_t index) {
    const EntityRecord* a = entity_record(index);
    if (a == nullptr) return 0;
    const ObjectRef turned = base_plane(a->surface_1);
    const ObjectRef angle = plane_dimension_value(turned);
    // Partners are matched by the serial of point 2. A zero serial must be refused here, or it
    // would match other dimensions that have no second point.
    if (!is_origin_angle(angle) || a->dimension().point_2.serial == 0) return 0;
    const ObjectRef base = base_plane(turned);
    for (std::int32_t j = index + 1; j <= entity_count(); ++j) {
        const EntityRecord* b = entity_record(j);
        if (!linear_dimension(b) || b->dimension().point_2.serial != a->dimension().point_2.serial) continue;
        const ObjectRef other_turned = base_plane(b->surface_1);
        const ObjectRef other_angle = plane_dimension_value(other_turned);
        if (!is_origin_angle(other_angle)) continue;
        const ObjectRef other_base = base_plane(other_turned);
        // The two calls mirror each other: each angle gets its own dimension and first point ahead
        // of the partner's, and its own base plane.
        define_toggle_value(angle, a->object, b->object, a->dimension().point_1, b->dimension().point_1, base);
        define_toggle_value(other_angle, b->object, a->object, b->dimension().point_1, a->dimension().point_1,
                            other_base);
        // The first partner ends the search. With dimensions 1, 2 and 3 ending at one point, index
        // 1 pairs with 2 and not with 3.
        return 1;
    }
    return 0;
}

std::int32_t constrain_origin_angle_dimensions() {
    std::int32_t made = 0;
    for (std::int32_t i = 1; i <= entity_count(); ++i) {
        const EntityRecord* d = entity_record(i);
        if (!linear_dimension(d)) continue;
        const ObjectRef turned = base_plane(d->surface_1);
        if (!is_free_origin_angle(plane_dimension_value(turned))) continue;
        made += make_two_point_plane_value(d->dimension().point_1, d->dimension().point_2, d->dimension_plane, turned,
                                           d->surface_1, d->surface_2);
    }
    // For a line, its first end member stands in for the turned plane and its second for the plane
    // the angle is measured across.
    for (std::int32_t i = 1; i <= entity_count(); ++i) {
        const EntityRecord* r = entity_record(i);
        if (entity_kind(i) != EntityKind::LINE) continue;
        const ObjectRef line = r->object;
        ObjectRef m1, m2, e1, e2, q1, q2;
        if (line_defining_members(line, &m1, &m2) != 1 || get_end_members(line, &e1, &e2) != 1 ||
            line_member_planes(line, &q1, &q2) != 1)
            continue;
        if (!is_free_origin_angle(plane_dimension_value(e1))) continue;
        made += make_two_point_plane_value(m1, m2, e2, e1, q1, q2);
    }
    return made;
}

std::int32_t make_two_point_plane_value(ObjectRef p1, ObjectRef p2, ObjectRef w, ObjectRef c, ObjectRef, ObjectRef e) {
    // Whether the second point stands on something drawn besides the angle
    // plane: a drawn item of the angle plane itself ends the search.
    std::int32_t found = 0;
    const std::int32_t n = member_count(p2);
    for (std::int32_t i = 1; i <= n; ++i) {
        const ObjectRef r = get_member(i, p2);
        const ObjectRef item = plane_dimension_value(r);
        const bool drawn = object_entity_index(item) >= 1;
        if (r.serial == w.serial || r.serial == c.serial || r.serial == e.serial) {
            if (!drawn) continue;
            // A drawn item on C overrides what was counted before it: with two planes already
            // found, the count drops to 0 and the value is refused.
            if (r.serial == c.serial) {
                found = 0;
                break;
            }
            if (r.serial == e.serial) ++found;
            continue;
        }
        if (object_type(r) != ModelType::PLANE) continue;
        // A further plane counts once, whether its item is drawn, is a dimension value, or both.
        if (drawn || object_type(item) == ModelType::DIMENSION) ++found;
    }
    if (found < 1) return 0;
    const ObjectRef base = base_plane(c);
    const ObjectRef angle = plane_dimension_value(c);
    // Nothing is changed for a value that could not be defined.
    if (object_type(angle) != ModelType::DIMENSION || object_type(p1) != ModelType::POINT ||
        object_type(p2) != ModelType::POINT || object_type(base) != ModelType::PLANE ||
        object_type(w) != ModelType::PLANE)
        return 0;
    // The reordering changes the model, so it comes after the type checks.
    reorder_plane_dependency(c, p2);
    return define_two_point_plane_value(angle, p1, p2, base, w);
}

}  // namespace kv
