// The handlers of block relations. Each pair of the block being handled has
// a relation kind at each end; the handler of a kind turns the pair into
// model relations: planes carried by the block's anchor point, definition
// points carried by the block, the anchor tied to a dimension's plane by a
// free distance, dimension values measured from the anchor, line ends that
// slide along a block segment.
#include "constraints/blocks/block_relation_handlers.h"

#include <array>
#include <cmath>
#include <vector>

#include "constraints/blocks/block_chain.h"
#include "constraints/blocks/block_relations.h"
#include "dimensions/helpers/dimension_helpers.h"
#include "dimensions/points/definition_points.h"
#include "drawing/attach/point_attachment.h"
#include "drawing/ends/curve_end_points.h"
#include "drawing/point_surfaces/point_surfaces.h"
#include "foundation/geometry/arcs.h"
#include "foundation/geometry/curve_record.h"
#include "foundation/geometry/cylinders.h"
#include "foundation/geometry/geometry_tolerances.h"
#include "foundation/geometry/line_plane_helpers.h"
#include "foundation/geometry/plane_geometry.h"
#include "foundation/runtime/break_gates.h"
#include "foundation/runtime/options_timing.h"
#include "model/entity_table.h"
#include "model/members.h"
#include "model/object_registry.h"
#include "model/object_types.h"
#include "model/objects/arc_objects.h"
#include "model/objects/curves_objects.h"
#include "model/objects/plane_chains.h"
#include "model/objects/plane_objects.h"
#include "model/objects/point_objects.h"
#include "model/objects/value_items.h"
#include "model/value_tables.h"

namespace kv {
namespace {

constexpr SiteId kReparentGate = 5402;
constexpr SiteId kInsertSite = 5404;
// Sites of the points put on surfaces here.
constexpr std::int32_t kBaseOnLineSite = 208;
constexpr std::int32_t kBaseOnCylinderSite = 209;
constexpr std::int32_t kNewDefinitionPointSite = 2205;
constexpr std::int32_t kAnchorOnTiedPlaneSite = 206;
constexpr std::int32_t kAnchorOnPlaneSite = 207;
// Definition-point codes of a linear dimension.
constexpr std::int32_t kFirstOrigin = 3;
constexpr std::int32_t kSecondOrigin = 0;
// The codes of constrain_plane_to_anchor that change what it does.
constexpr std::int32_t kFirstPlaneCode = 131;
constexpr std::int32_t kSecondPlaneCode = 141;

// The kinds in the order their handlers run.
constexpr std::array<BlockRelationKind, 24> kKindOrder = {
    BlockRelationKind::SECOND_POINT_AT_BASE,
    BlockRelationKind::SECOND_PLANE_THROUGH_BASE,
    BlockRelationKind::SECOND_POINT_AT_NODE,
    BlockRelationKind::SECOND_PLANE_THROUGH_NODE,
    BlockRelationKind::SECOND_POINT_ON_MEMBER,
    BlockRelationKind::PLANES_ON_MEMBERS,
    BlockRelationKind::CENTRE_AT_BASE,
    BlockRelationKind::END_AT_BASE,
    BlockRelationKind::CENTRE_AT_NODE,
    BlockRelationKind::BASE_ON_CURVE,
    BlockRelationKind::FIRST_POINT_AT_BASE,
    BlockRelationKind::END_ON_MEMBER,
    BlockRelationKind::PLANE_ON_MEMBER,
    BlockRelationKind::ENDS_ON_MEMBERS,
    BlockRelationKind::CENTRE_ON_MEMBER,
    BlockRelationKind::FIRST_POINT_ON_MEMBER,
    BlockRelationKind::POINTS_ON_MEMBERS,
    BlockRelationKind::END_AT_NODE,
    BlockRelationKind::NODE_ON_CURVE,
    BlockRelationKind::ENDS_AT_NODES,
    BlockRelationKind::FIRST_POINT_AT_NODE,
    BlockRelationKind::POINTS_AT_NODES,
    BlockRelationKind::END_AT_NODE_END_ON_MEMBER,
    BlockRelationKind::POINT_AT_NODE_POINT_ON_MEMBER,
};

double up_tol() { return geometry_tolerances().up_length; }

bool is_type(ObjectRef object, ModelType type) { return object.serial > 0 && object_type(object) == type; }
bool is_point(ObjectRef object) { return is_type(object, ModelType::POINT); }
bool is_plane(ObjectRef object) { return is_type(object, ModelType::PLANE); }
bool is_value_item(ObjectRef object) { return is_type(object, ModelType::DIMENSION); }
bool is_undefined(ObjectRef object) { return object_construction(object) == CONSTRUCTION_UNDEFINED; }
bool same(ObjectRef a, ObjectRef b) { return a.model == b.model && a.serial == b.serial; }
bool is_chain_cut(ObjectRef point) { return object_construction(point) == POINT_CHAIN_CUT; }

Vec3 position_of(ObjectRef point) {
    Vec3 p{};
    get_point(&point, &p);
    return p;
}

PlaneValue plane_value(ObjectRef plane) {
    PlaneValue v{};
    get_plane(&plane, &v);
    return v;
}

double distance_from_plane(Vec3 p, ObjectRef plane) {
    const PlaneValue v = plane_value(plane);
    return signed_plane_distance(p, v.point, v.direction);
}

bool is_linear_type(std::int32_t type) { return type == 0 || type == 1 || type == 128 || type == 129; }
bool is_angular_type(std::int32_t type) { return type == 2 || type == 5 || type == 130 || type == 133; }

int attach(std::int32_t site, ObjectRef point, ObjectRef surface) {
    return attach_point_to_surface(site, 0, point, surface);
}

// The members of an object as they are now: the walks below change the
// lists they walk.
std::vector<ObjectRef> members_of(ObjectRef object) {
    std::vector<ObjectRef> members;
    const std::int32_t n = member_count(object);
    for (std::int32_t i = 1; i <= n; ++i) members.push_back(get_member(i, object));
    return members;
}

// What the handlers of one pair work with.
struct PairContext {
    std::int32_t insert = 0;
    std::int32_t index = 0;  // the pair's index
    const BlockRelationPair* pair = nullptr;
    ObjectRef block;
    ObjectRef anchor;
    EntityRecord* record = nullptr;  // the related record
};

// A related dimension's two ends: its extension-line plane, definition
// POINT field, the plane's value item and the definition point's position.
struct DimensionEnd {
    ObjectRef surface;
    ObjectRef* point = nullptr;
    ObjectRef value;
    Vec3 position{};
};

DimensionEnd dimension_end(const PairContext& c, int end) {
    DimensionEnd e;
    EntityRecord& r = *c.record;
    e.surface = end == 1 ? r.surface_1 : r.surface_2;
    e.point = end == 1 ? &r.dimension().point_1 : &r.dimension().point_2;
    e.value = plane_dimension_value(e.surface);
    e.position = get_dimension_point(c.pair->entity, end == 1 ? kFirstOrigin : kSecondOrigin);
    return e;
}

bool is_dimension(const PairContext& c) { return c.record->kind == EntityKind::DIMENSION; }

// A definition point that is not yet a POINT: an existing one at its
// position, else a new one on the end's plane with its defining planes.
// True when a new point was made.
bool make_sure_on_plane(DimensionEnd& e) {
    if (is_point(*e.point)) return false;
    *e.point = find_point_near_marking(e.position);
    if (is_point(*e.point)) return false;
    *e.point = create_point(current_model(), e.position);
    attach(kNewDefinitionPointSite, *e.point, e.surface);
    add_planes_to_point(*e.point);
    return true;
}

// A definition point about to be carried by the block: an existing POINT
// hands its other planes over to depend on it and loses its construction;
// without one a bare POINT is made at the position.
void make_sure_free(DimensionEnd& e) {
    if (e.point->serial == 0) *e.point = find_point_near_marking(e.position);
    if (e.point->serial != 0)
        reparent_point_planes(*e.point, e.surface);
    else
        *e.point = create_point(current_model(), e.position);
}

// The end's plane carried by the anchor unless a value item places it.
void carry_unless_measured(const PairContext& c, const DimensionEnd& e) {
    if (!is_value_item(e.value)) carry_plane_by_point(0, e.surface, c.anchor, c.block);
}

// The value item that places an offset plane becomes the distance of the
// point from the plane's base, so that the plane goes through the point.
// Measured from the plane it places, the value would depend on itself.
void measure_plane_to_point(ObjectRef value, ObjectRef plane, ObjectRef point) {
    const ObjectRef base = follow_plane_chain(CHAIN_PARENT, plane);
    if (is_plane(base)) define_point_plane_value(value, base, point);
}

// Unless the anchor gets tied to the second plane: the plane's value
// measured to the anchor, or the plane carried by it.
void second_plane_follows_anchor(const PairContext& c, const DimensionEnd& b) {
    if (tie_anchor_to_plane(0, c.anchor, b.surface, c.block) != 0) return;
    if (is_value_item(b.value))
        measure_plane_to_point(b.value, b.surface, c.anchor);
    else
        carry_plane_by_point(0, b.surface, c.anchor, c.block);
}

// Both definition points of a linear dimension on the block: both carried
// by it, and the dimension's value free.
void both_points_on_block(const PairContext& c) {
    DimensionEnd a = dimension_end(c, 1);
    DimensionEnd b = dimension_end(c, 2);
    carry_unless_measured(c, a);
    make_sure_free(a);
    define_point_on_curves(*a.point, c.block);
    if (is_value_item(b.value)) define_free_value(b.value);
    make_sure_free(b);
    define_point_on_curves(*b.point, c.block);
}

void base_on_curve(const PairContext& c) {
    if (member_count(c.anchor) >= 3) return;
    const ObjectRef object = c.record->object;
    if (is_type(object, ModelType::LINE)) {
        ObjectRef own_plane, second;
        if (get_end_members(object, &own_plane, &second) != 0 && own_plane.serial > 0)
            attach(kBaseOnLineSite, c.anchor, own_plane);
    } else if (is_type(object, ModelType::ARC)) {
        const ObjectRef cylinder = arc_cylinder(object);
        if (cylinder.serial > 0) attach(kBaseOnCylinderSite, c.anchor, cylinder);
    }
}

void first_point_at_base(const PairContext& c) {
    if (!is_dimension(c) || c.pair->node_1 <= 0) return;
    DimensionEnd a = dimension_end(c, 1);
    carry_unless_measured(c, a);
    if (a.point->serial == 0) {
        *a.point = create_point(current_model(), a.position);
        define_point_on_curves(*a.point, c.block);
    }
}

void second_point_at_base(const PairContext& c) {
    if (!is_dimension(c) || c.pair->node_2 <= 0) return;
    DimensionEnd b = dimension_end(c, 2);
    make_sure_on_plane(b);
    tie_anchor_to_plane(0, c.anchor, b.surface, c.block);
}

void second_plane_through_node(const PairContext& c) {
    if (!is_dimension(c) || c.pair->plane_node <= 0) return;
    second_plane_follows_anchor(c, dimension_end(c, 2));
}

void first_point_on_member(const PairContext& c) {
    if (!is_dimension(c) || c.pair->member_1 <= 0) return;
    DimensionEnd a = dimension_end(c, 1);
    ObjectRef third;
    if (make_sure_on_plane(a)) third = get_member(3, *a.point);
    const ObjectRef value = c.record->object;
    constrain_plane_to_anchor(kFirstPlaneCode, a.surface, c.anchor, c.block, value, c.pair->member_1, *a.point);
    if (is_plane(third)) constrain_plane_to_anchor(132, third, c.anchor, c.block, value, c.pair->member_1, *a.point);
}

void second_point_on_member(const PairContext& c) {
    if (!is_dimension(c) || c.pair->member_2 <= 0) return;
    DimensionEnd b = dimension_end(c, 2);
    make_sure_on_plane(b);
    if (tie_anchor_to_plane(0, c.anchor, b.surface, c.block) != 0) return;
    constrain_plane_to_anchor(kSecondPlaneCode, b.surface, c.anchor, c.block, c.record->object, c.pair->member_2,
                              *b.point);
}

void points_on_members(const PairContext& c) {
    if (!is_dimension(c) || c.pair->member_1 < 1 || c.pair->member_2 < 1) return;
    const std::int32_t type = c.record->dimension().dimension_type;
    if (is_linear_type(type)) {
        both_points_on_block(c);
        return;
    }
    if (!is_angular_type(type)) return;
    const DimensionEnd a = dimension_end(c, 1);
    const DimensionEnd b = dimension_end(c, 2);
    carry_unless_measured(c, a);
    if (is_value_item(b.value)) define_free_value(b.value);
    // The turning point of the second leg goes with the block.
    const ObjectRef pivot = get_member(3, b.surface);
    if (is_point(pivot)) {
        reparent_point_planes(pivot, b.surface);
        define_point_on_curves(pivot, c.block);
    }
}

void end_on_member(const PairContext& c) {
    if (c.pair->member_1 > 0)
        constrain_end_on_member(0, c.insert, c.index, c.pair->member_1, 1);
    else
        constrain_end_on_member(0, c.insert, c.index, c.pair->member_2, 2);
}

void ends_on_members(const PairContext& c) {
    constrain_end_on_member(0, c.insert, c.index, c.pair->member_1, 1);
    constrain_end_on_member(0, c.insert, c.index, c.pair->member_2, 2);
}

// A line end at a block node other than the base point: the free planes of
// the end nearer the node follow the anchor.
void end_at_node(const PairContext& c) {
    const std::int32_t node = c.pair->node_1 > 0 ? c.pair->node_1 : c.pair->node_2;
    if (node < 1 || node > block_node_count() || c.record->kind != EntityKind::LINE) return;
    ObjectRef e1, e2;
    if (get_curve_end_points(c.record->object, &e1, &e2) != 1) return;
    const Vec3 at = block_node(node);
    const ObjectRef end = point_distance(position_of(e1), at) < point_distance(position_of(e2), at) ? e1 : e2;
    const Vec3 anchor_at = position_of(c.anchor);
    for (const ObjectRef& m : members_of(end)) {
        if (!is_plane(m) || is_origin_plane(m) == 1) continue;
        const ObjectRef value = plane_dimension_value(m);
        if (!is_value_item(value)) {
            if (!is_undefined(m)) continue;
            if (std::fabs(distance_from_plane(anchor_at, m)) <= up_tol()) continue;
            carry_plane_by_point(0, m, c.anchor, c.block);
        } else {
            if (!is_undefined(value) || object_entity_index(value) != 0) continue;
            measure_plane_to_point(value, m, c.anchor);
        }
    }
}

// Both ends of a line or arc on block nodes (or one on a node, one on a
// member): the free planes of its ends and centre go with the anchor.
void ends_at_nodes(const PairContext& c) {
    const ObjectRef object = c.record->object;
    if (!is_type(object, ModelType::LINE) && !is_type(object, ModelType::ARC)) return;
    ObjectRef e1, e2;
    if (get_curve_end_points(object, &e1, &e2) == 1) {
        carry_point_planes(e1, c.anchor, c.block);
        carry_point_planes(e2, c.anchor, c.block);
    }
    if (is_type(object, ModelType::ARC)) {
        const ObjectRef centre = arc_centre_point(object);
        if (is_point(centre)) carry_point_planes(centre, c.anchor, c.block);
    }
}

void first_point_at_node(const PairContext& c) {
    if (!is_dimension(c) || c.pair->node_1 <= 0) return;
    DimensionEnd a = dimension_end(c, 1);
    carry_unless_measured(c, a);
    make_sure_free(a);
    define_point_on_curves(*a.point, c.block);
}

void second_point_at_node(const PairContext& c) {
    if (!is_dimension(c) || c.pair->node_1 != 0 || c.pair->node_2 < 1) return;
    DimensionEnd b = dimension_end(c, 2);
    make_sure_free(b);
    if (is_undefined(*b.point)) define_point_on_curves(*b.point, c.block);
    second_plane_follows_anchor(c, b);
}

void points_at_nodes(const PairContext& c) {
    if (!is_dimension(c) || c.pair->node_1 < 1 || c.pair->node_2 < 1) return;
    both_points_on_block(c);
}

void point_at_node_point_on_member(const PairContext& c) {
    const BlockRelationPair& p = *c.pair;
    if (!is_dimension(c)) return;
    if ((p.node_1 >= 1 && p.member_2 >= 1) || (p.member_1 >= 1 && p.node_2 >= 1)) both_points_on_block(c);
}

void handle(BlockRelationKind kind, const PairContext& c) {
    switch (kind) {
        case BlockRelationKind::BASE_ON_CURVE: base_on_curve(c); break;
        case BlockRelationKind::FIRST_POINT_AT_BASE: first_point_at_base(c); break;
        case BlockRelationKind::SECOND_POINT_AT_BASE: second_point_at_base(c); break;
        case BlockRelationKind::SECOND_PLANE_THROUGH_BASE:
        case BlockRelationKind::SECOND_PLANE_THROUGH_NODE: second_plane_through_node(c); break;
        case BlockRelationKind::END_ON_MEMBER: end_on_member(c); break;
        case BlockRelationKind::ENDS_ON_MEMBERS: ends_on_members(c); break;
        case BlockRelationKind::FIRST_POINT_ON_MEMBER: first_point_on_member(c); break;
        case BlockRelationKind::SECOND_POINT_ON_MEMBER: second_point_on_member(c); break;
        case BlockRelationKind::POINTS_ON_MEMBERS: points_on_members(c); break;
        case BlockRelationKind::END_AT_NODE: end_at_node(c); break;
        case BlockRelationKind::ENDS_AT_NODES:
        case BlockRelationKind::END_AT_NODE_END_ON_MEMBER: ends_at_nodes(c); break;
        case BlockRelationKind::FIRST_POINT_AT_NODE: first_point_at_node(c); break;
        case BlockRelationKind::SECOND_POINT_AT_NODE: second_point_at_node(c); break;
        case BlockRelationKind::POINTS_AT_NODES: points_at_nodes(c); break;
        case BlockRelationKind::POINT_AT_NODE_POINT_ON_MEMBER: point_at_node_point_on_member(c); break;
        // The remaining kinds have no handler: their relation is made by
        // the anchor itself or not at all.
        default: break;
    }
}

// The intersection of a block arc's circle with the line where the plane
// cuts the arc's plane: 0, 1 (touching) or 2 points.
std::int32_t line_meets_arc_circle(const PlaneValue& plane, const ArcRecord& arc) {
    const Vec3 normal = vec_normalize(vec_cross(vec_sub(arc.ref0, arc.centre), vec_sub(arc.ref90, arc.centre)));
    const LineValue cut = plane_intersection_line(plane, PlaneValue{arc.centre, normal});
    if (vec_length(cut.direction) == 0.0) return 0;
    const CylinderRecord cylinder = make_cylinder_record(arc.radius1, arc.centre, vec_add(arc.centre, normal));
    Vec3 p1{}, p2{};
    return line_cylinder_intersection(cut, cylinder, p1, p2);
}

}  // namespace

std::int32_t find_anchor_plane_equal(ObjectRef anchor, ObjectRef plane, ObjectRef* found) {
    *found = ObjectRef{};
    if (!is_plane(plane)) return 0;
    const ObjectRef m = find_member_plane_equal(anchor, plane_value(plane));
    if (!is_plane(m)) return 0;
    *found = m;
    return 1;
}

std::int32_t tie_anchor_to_plane(std::int32_t, ObjectRef anchor, ObjectRef plane, ObjectRef block) {
    if (!is_plane(plane)) return 0;
    const PlaneValue p = plane_value(plane);
    if (member_count(anchor) < 3) {
        if (!is_point(anchor)) return 0;
        for (const ObjectRef& m : members_of(anchor)) {
            if (is_plane(m) &&
                directions_parallel(plane_value(m).direction, p.direction, geometry_tolerances().angle_sine) == 1)
                return 0;
        }
        const ObjectRef through = find_or_create_plane(position_of(anchor), p.direction);
        if (!is_plane(through)) return 0;
        // A plane already placed (or the plane itself, when the anchor lies
        // on it: a plane is never tied to itself) just takes the anchor.
        if (is_value_item(plane_dimension_value(through)) || same(through, plane))
            return attach(kAnchorOnPlaneSite, anchor, through);
        const ObjectRef distance = dimension_plane_from_plane(through, plane);
        if (!is_value_item(distance)) return 0;
        define_free_value(distance);
        attach(kAnchorOnTiedPlaneSite, anchor, through);
        return 1;
    }
    ObjectRef own;
    if (find_anchor_plane_equal(anchor, plane, &own) == 0 || !is_undefined(own) || same(own, plane)) return 0;
    if (is_plane(get_member(2, block))) return 0;
    // Made only when the tie was taken: a refused one leaves the caller its
    // other way.
    return is_value_item(dimension_plane_from_plane(own, plane)) ? 1 : 0;
}

void reparent_point_planes(ObjectRef point, ObjectRef plane) {
    for (const ObjectRef& m : members_of(point)) {
        if (check_loop_break(kReparentGate) != 0) break;
        if (same(m, plane)) continue;
        reorder_plane_dependency(m, point);
    }
    detach_object(point);
}

void constrain_end_on_member(std::int32_t, std::int32_t insert, std::int32_t pair, std::int32_t k, std::int32_t end) {
    if (entity_index_ok(kInsertSite, insert) != 1 || k < 1) return;
    const EntityRecord* related = entity_record(block_relation(pair).entity);
    if (related == nullptr) return;
    const ObjectRef line = related->object;
    ObjectRef e1, e2;
    if (get_curve_end_points(line, &e1, &e2) != 1) return;
    const ObjectRef e = end == 1 ? e1 : e2;
    if (!is_type(line, ModelType::LINE)) return;
    ObjectRef own_plane, second;
    if (get_end_members(line, &own_plane, &second) == 0 || !is_plane(own_plane)) return;
    const ObjectRef block = entity_record(insert)->object;
    const ObjectRef anchor = first_parent(block);
    Vec3 point{};
    LineValue member_line{};
    ArcRecord arc{};
    CurveRecord spline{};
    const ModelType type = curves_member_curve(block, k, &point, &member_line, &arc, &spline);
    if (type == ModelType::SPLINE) curve_free(&spline);
    const PlaneValue own = plane_value(own_plane);
    if (type == ModelType::LINE) {
        std::int32_t found = 0;
        line_plane_intersection(own, member_line, found);
        if (found != 1) return;
    } else if (type == ModelType::ARC) {
        const std::int32_t cuts = line_meets_arc_circle(own, arc);
        if (cuts == 1) {
            // The line touches the arc: its end's free planes go with the
            // anchor.
            carry_point_planes(e, anchor, block);
            return;
        }
        if (cuts != 2) return;
    } else {
        return;
    }
    constrain_end_point_planes(e, anchor, block, k, line);
}

void constrain_end_point_planes(ObjectRef end, ObjectRef anchor, ObjectRef block, std::int32_t k, ObjectRef line) {
    if (object_construction(end) == POINT_SURFACES) {
        ObjectRef s[3];
        point_surfaces(end, &s[0], &s[1], &s[2]);
        for (int i = 0; i < 3; ++i) {
            if (!is_plane(s[i]) || !is_undefined(s[i]) || is_origin_plane(s[i]) == 1) continue;
            constrain_plane_to_anchor(102 + i, s[i], anchor, block, line, k, end);
        }
    }
    if (object_construction(end) != POINT_SURFACES || !is_type(line, ModelType::LINE)) return;
    ObjectRef own_plane, second;
    if (get_end_members(line, &own_plane, &second) == 0 || own_plane.serial <= 0) return;
    define_point_chain_cut(end, own_plane, block, k);
}

std::int32_t constrain_plane_to_anchor(std::int32_t code, ObjectRef plane, ObjectRef anchor, ObjectRef block,
                                       ObjectRef line_or_value, std::int32_t k, ObjectRef point) {
    if (!is_plane(plane)) return 0;
    const PlaneValue p = plane_value(plane);
    const Vec3 anchor_at = position_of(anchor);
    const double d = signed_plane_distance(anchor_at, p.point, p.direction);
    std::int32_t made = 0;
    if (find_member(anchor, plane) == 0 && std::fabs(d) > up_tol()) {
        const bool holder = is_type(line_or_value, ModelType::LINE) || is_type(line_or_value, ModelType::DIMENSION);
        const std::int32_t in_line = holder ? find_member(line_or_value, plane) : 0;
        const ObjectRef origin = find_origin_plane(p);
        const std::int32_t origin_code = object_construction(origin);
        made = origin_code == CONSTRUCTION_UNDEFINED ||
                       (origin_code == PLANE_CARRIED && (is_undefined(plane) || same(plane, origin)))
                   ? 1
                   : 0;
        const ObjectRef through = made == 1 ? find_or_create_plane(anchor_at, p.direction) : ObjectRef{};
        if (made == 1 && !is_plane(through)) made = 0;
        if (made == 1) {
            ObjectRef value = plane_dimension_value(through);
            if (!is_value_item(value)) value = dimension_plane_from_plane(plane, through);
            define_carried_plane(through, block);
            if (in_line == 0) {
                if (is_value_item(value)) define_free_value(value);
            } else if (!is_chain_cut(point)) {
                define_point_chain_cut(point, plane, block, k);
            }
        } else if (in_line > 0) {
            if (!is_chain_cut(point)) define_point_chain_cut(point, plane, block, k);
        } else if (code == kSecondPlaneCode) {
            const ObjectRef value = plane_dimension_value(plane);
            const ObjectRef base = follow_plane_chain(CHAIN_PARENT, plane);
            if (is_plane(base) && is_value_item(value) && is_undefined(value))
                define_point_plane_value(value, base, point);
            ObjectRef s1, s2, s3;
            point_surfaces(point, &s1, &s2, &s3);
            if (is_plane(s2) && is_plane(s3)) {
                if (same(plane, s2))
                    define_point_chain_cut(point, s3, block, k);
                else if (same(plane, s3))
                    define_point_chain_cut(point, s2, block, k);
            }
        } else if (code == kFirstPlaneCode) {
            ObjectRef own;
            if (is_undefined(plane) && find_anchor_plane_equal(anchor, plane, &own) == 1 && !same(own, plane)) {
                const ObjectRef value = dimension_plane_from_plane(plane, own);
                if (is_value_item(value)) define_point_plane_value(value, own, point);
            }
        }
    }
    if (code == kFirstPlaneCode) {
        const ObjectRef value = plane_dimension_value(plane);
        const ObjectRef base = follow_plane_chain(CHAIN_PARENT, plane);
        if (is_value_item(value) && is_plane(base) && object_construction(base) == PLANE_CARRIED)
            define_point_plane_value(value, base, point);
    }
    return made;
}

void run_block_relation_kind(std::int32_t insert, std::int32_t kind) {
    if (option_enabled(kind) != 1) return;
    if (entity_index_ok(kInsertSite, insert) != 1) return;
    PairContext c;
    c.insert = insert;
    c.block = entity_record(insert)->object;
    c.anchor = first_parent(c.block);
    for (std::int32_t i = 1; i <= block_relation_count(); ++i) {
        const BlockRelationPair& pair = block_relation(i);
        if (pair.kind_1 != kind && pair.kind_2 != kind) continue;
        c.index = i;
        c.pair = &pair;
        c.record = entity_record(pair.entity);
        if (c.record == nullptr) continue;
        handle(static_cast<BlockRelationKind>(kind), c);
    }
}

void run_block_relation_handlers(std::int32_t insert) {
    if (block_relation_count() < 1) return;
    for (const BlockRelationKind kind : kKindOrder) run_block_relation_kind(insert, static_cast<std::int32_t>(kind));
}

}  // namespace kv
