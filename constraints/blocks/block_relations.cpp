// The relations of inserted blocks: the nodes of each block, the tests of
// points and planes against its nodes and members, and the classifiers that
// record one pair of relation kinds per related entity.
#include "constraints/blocks/block_relations.h"

#include <algorithm>
#include <cmath>
#include <initializer_list>
#include <vector>

#include "annotations/notes/leaders.h"
#include "constraints/blocks/block_relation_handlers.h"
#include "dimensions/points/definition_points.h"
#include "drawing/complete/geometry_completion.h"
#include "drawing/ends/curve_end_points.h"
#include "drawing/point_surfaces/point_surfaces.h"
#include "foundation/geometry/arcs.h"
#include "foundation/geometry/curve_record.h"
#include "foundation/geometry/geometry_tolerances.h"
#include "foundation/geometry/plane_geometry.h"
#include "foundation/runtime/break_gates.h"
#include "foundation/runtime/options_timing.h"
#include "foundation/settings/settings.h"
#include "model/curves_store.h"
#include "model/entity_table.h"
#include "model/extents.h"
#include "model/members.h"
#include "model/object_registry.h"
#include "model/objects/arc_objects.h"
#include "model/objects/curves_objects.h"
#include "model/value_tables.h"

namespace kv {
namespace {

// Gates go to check_loop_break and sites to entity_index_ok. The values 5403 and 5404 occur in
// both groups, so change a number by its name and not by searching for its value.
constexpr SiteId kMemberGate = 5401;
constexpr SiteId kRecordGate = 5403;
constexpr SiteId kBlockGate = 5404;
constexpr SiteId kPointBlockSite = 5403;
constexpr SiteId kInsertSite = 5404;
constexpr SiteId kLeaderSite = 5405;
constexpr SiteId kNotToDimSite = 411;
constexpr int kExtentsSwitch = 8;
constexpr int kLinePlaneOption = 10;
constexpr int kDimensionPlaneOption = 16;
// Constructions, as object_construction returns them, that make first_member_not_on_curve answer
// 0; the member searches then find nothing on the block.
constexpr std::int32_t kPointOnLine = -2143;
constexpr std::int32_t kPointOnCircle = -2126;
// Definition-point codes of a linear dimension.
constexpr std::int32_t kFirstOrigin = 3;
constexpr std::int32_t kSecondOrigin = 0;

// The box of the nodes on the XY plane, for the nodes there were when it was
// made (made afresh when nodes are added; dropped with them); none while a
// node is no finite point.
struct NodesBox {
    // The key of the cache: the box holds as long as this equals the size of the node list. That
    // works because nodes are only appended between two clearings, and the clearings reset the box
    // as well.
    std::size_t nodes = 0;
    bool finite = false;
    double lo_x = 0.0, lo_y = 0.0, hi_x = 0.0, hi_y = 0.0;
};

// Working data for one block at a time. find_block_relations clears it, fills it, lets the
// handlers read it and frees it, so nothing here outlives that call and a nested run for another
// block would wipe the outer one's data.
struct BlockRelationState {
    // Indexed from 1 through block_node, with 0 standing for "no node". Node 1 is the base point
    // of the block, and the classifiers rely on that when they tell base kinds from node kinds.
    std::vector<Vec3> nodes;
    std::vector<BlockRelationPair> pairs;
    NodesBox nodes_box;
};

BlockRelationState& state() {
    static BlockRelationState s;
    return s;
}

BlockRelationServices& services_storage() {
    static BlockRelationServices services;
    return services;
}

// Read afresh at each call, so a change of the settings takes effect at once. The lower tolerance
// decides when two nodes are the same one; the upper one decides when a point of another entity
// matches a node or a member.
double up_tol() { return geometry_tolerances().up_length; }
double lo_tol() { return geometry_tolerances().lo_length; }

constexpr std::int32_t code(BlockRelationKind kind) { return static_cast<std::int32_t>(kind); }

// 0 when the chain's first parent is a point placed along a line or on a
// circle: such a block slides, its members are no fixed place to attach to.
int first_member_not_on_curve(ObjectRef block) {
    const std::int32_t construction = object_construction(first_parent(block));
    return construction == kPointOnLine || construction == kPointOnCircle ? 0 : 1;
}

// The result of get_point is not looked at: where it writes nothing, the zero point comes back.
// Callers that can't be sure of the object test it with is_point first.
Vec3 position_of(ObjectRef point) {
    Vec3 p{};
    get_point(&point, &p);
    return p;
}

bool is_point(ObjectRef object) { return object.serial > 0 && object_type(object) == ModelType::POINT; }

// The first point of an INSERT record's point block, the zero point
// without one.
Vec3 recorded_base_point(std::int32_t insert) {
    if (entity_index_ok(kPointBlockSite, insert) != 1) return Vec3{};
    const EntityRecord* record = entity_record(insert);
    return record->point_block != nullptr ? record->point_block[0] : Vec3{};
}

// Drops a point that coincides with a node already held, so the earlier node keeps its index. A
// line member starting at the base point adds just its far end, and the start stays known as node
// 1.
void add_node(Vec3 p) {
    std::vector<Vec3>& nodes = state().nodes;
    for (const Vec3& node : nodes) {
        if (points_equal_tol(node, p, lo_tol()) == 1) return;
    }
    nodes.push_back(p);
}

// A member of the block; a spline comes back freed with only its end
// points kept.
struct Member {
    // Says which of the values below was filled; the others keep their zero defaults and must not
    // be read for another type.
    ModelType type = ModelType::NULL_ENT;
    Vec3 point{};
    LineValue line{};
    ArcRecord arc{};
    Vec3 spline_first{};
    Vec3 spline_last{};
    bool spline_has_ends = false;
};

Member member_of(ObjectRef block, std::int32_t i) {
    Member m;
    CurveRecord spline{};
    m.type = curves_member_curve(block, i, &m.point, &m.line, &m.arc, &spline);
    if (m.type == ModelType::SPLINE) {
        // At least two fit points are needed to have two ends. They are copied here because
        // curve_free below releases the record they are read from.
        if (spline.fit_points != nullptr && spline.last_index >= 1) {
            m.spline_first = spline.fit_points[0];
            m.spline_last = spline.fit_points[spline.last_index];
            m.spline_has_ends = true;
        }
        curve_free(&spline);
    }
    return m;
}

// The direction of a LineValue spans the whole segment and is no unit vector: point (1, 0) with
// direction (4, 0) ends at (5, 0). Normalize it before comparing angles.
Vec3 line_end(const LineValue& line) { return vec_add(line.point, line.direction); }

// Each accepted type also counts with 128 added: 129 is treated as 1, and 133 as 5 in the angular
// test. A dimension of a type in neither set gets no pair.
bool is_linear_type(std::int32_t type) { return type == 0 || type == 1 || type == 128 || type == 129; }
bool is_angular_type(std::int32_t type) { return type == 2 || type == 5 || type == 130 || type == 133; }

// The plane value of a surface; false when it is no PLANE.
bool plane_of(ObjectRef surface, PlaneValue* plane) {
    if (surface.serial <= 0 || object_type(surface) != ModelType::PLANE) return false;
    return get_plane(&surface, plane) != 0;
}

std::int32_t member_in_surface(ObjectRef block, ObjectRef surface, std::int32_t insert) {
    PlaneValue plane{};
    if (!plane_of(surface, &plane)) return 0;
    return find_member_in_plane(block, plane, insert);
}

// An index that fails the check gives a default reference, which the classifiers turn away by
// testing its serial.
ObjectRef block_of(std::int32_t insert) {
    return entity_index_ok(kInsertSite, insert) == 1 ? entity_record(insert)->object : ObjectRef{};
}

// Tells whether a line member lies in the plane or an arc member touches it. It is more than a
// query: a line accepted on the wider tolerance alone marks the insert, so a call can change the
// model's later treatment of that insert.
bool member_in_plane(const Member& m, const PlaneValue& plane, std::int32_t insert) {
    if (m.type == ModelType::LINE) {
        const double d1 = std::fabs(signed_plane_distance(m.line.point, plane.point, plane.direction));
        const double d2 = std::fabs(signed_plane_distance(line_end(m.line), plane.point, plane.direction));
        if (d1 <= lo_tol() && d2 <= lo_tol()) return true;
        if (d1 >= up_tol() && d2 >= up_tol()) return false;
        // Reached when the ends are neither both close nor both far, so the angle decides. With
        // tolerances 0.01 and 0.1, ends at 0.05 and 0.05 pass if the line runs parallel to the
        // plane, and mark the insert; ends at 0.005 and 0.05 can pass too, but without the mark.
        if (directions_perpendicular(vec_normalize(m.line.direction), plane.direction,
                                     settings_state().active.angle_tol) != 1)
            return false;
        // Lying in the plane only within the wider tolerance: the insert is
        // not to be dimensioned from.
        if (d1 > lo_tol() && d2 > lo_tol()) set_entity_not_to_dim(kNotToDimSite, insert, 1);
        return true;
    }
    // An arc counts when the plane is tangent to it: for radius 5 the plane must be about 5 from
    // the centre, while one through the centre (distance 0) is refused. The foot of the centre on
    // the plane is then the touching point, and it has to fall on the drawn part of the arc.
    if (m.type == ModelType::ARC) {
        const double d = std::fabs(signed_plane_distance(m.arc.centre, plane.point, plane.direction));
        if (std::fabs(d - m.arc.radius1) >= up_tol()) return false;
        const Vec3 foot = project_point_to_plane(m.arc.centre, plane.point, plane.direction);
        return point_on_arc(foot, m.arc) == 1;
    }
    return false;
}

}  // namespace

BlockRelationServices& block_relation_services() { return services_storage(); }

std::int32_t block_node_count() { return static_cast<std::int32_t>(state().nodes.size()); }

// An index outside 1 to the node count gives the zero point, which looks like a real position;
// check block_node_count where the difference matters.
Vec3 block_node(std::int32_t i) {
    if (i < 1 || i > block_node_count()) return Vec3{};
    return state().nodes[static_cast<std::size_t>(i - 1)];
}

void record_block_relation(const BlockRelationPair& pair) { state().pairs.push_back(pair); }

std::int32_t block_relation_count() { return static_cast<std::int32_t>(state().pairs.size()); }

// The reference points into the pair list, so recording another pair or clearing the list may
// leave it dangling. An index out of range gives a shared default pair instead.
const BlockRelationPair& block_relation(std::int32_t i) {
    static const BlockRelationPair none{};
    if (i < 1 || i > block_relation_count()) return none;
    return state().pairs[static_cast<std::size_t>(i - 1)];
}

// Empties the lists but leaves their storage for the next block; free_block_relations swaps with
// empty vectors to give the storage back too.
void clear_block_relations() {
    state().pairs.clear();
    state().nodes.clear();
    state().nodes_box = NodesBox{};
}

void free_block_relations() {
    BlockRelationState& s = state();
    std::vector<Vec3>().swap(s.nodes);
    s.nodes_box = NodesBox{};
    std::vector<BlockRelationPair>().swap(s.pairs);
}

void collect_block_nodes(ObjectRef block) {
    state().nodes.clear();
    // Must go with the nodes: a new block with as many nodes as the last one would otherwise pass
    // the size check in nodes_box and be tested against the old box.
    state().nodes_box = NodesBox{};
    const ObjectRef parent = first_parent(block);
    const Vec3 base = is_point(parent) ? position_of(parent) : recorded_base_point(object_entity_index(block));
    // Pushed before any member and without a coincidence test, so that index 1 is the base point
    // even for a block whose members give no nodes.
    state().nodes.push_back(base);
    const std::int32_t count = curves_member_count(block);
    for (std::int32_t i = 1; i <= count; ++i) {
        if (check_loop_break(kMemberGate) != 0) break;
        const Member m = member_of(block, i);
        switch (m.type) {
            case ModelType::POINT: add_node(m.point); break;
            case ModelType::LINE:
                add_node(m.line.point);
                add_node(line_end(m.line));
                break;
            case ModelType::ARC:
                add_node(m.arc.centre);
                // A full circle has no real ends, so its start and end would be arbitrary places
                // to attach to; its centre alone becomes a node.
                if (arc_is_full_circle(m.arc) != 1) {
                    add_node(m.arc.start);
                    add_node(m.arc.end);
                }
                break;
            case ModelType::SPLINE:
                if (m.spline_has_ends) {
                    add_node(m.spline_first);
                    add_node(m.spline_last);
                }
                break;
            default: break;
        }
    }
}

std::int32_t find_coincident_node(ObjectRef block, Vec3 p) {
    if (extents_contain_point(kExtentsSwitch, block, p) != 1) {
        // The base point may lie outside the block's geometry.
        return block_node_count() >= 1 && points_equal_tol(block_node(1), p, up_tol()) == 1 ? 1 : 0;
    }
    // The first match wins, not the nearest, so the base point takes precedence over another node
    // that is also within the tolerance.
    for (std::int32_t i = 1; i <= block_node_count(); ++i) {
        if (points_equal_tol(block_node(i), p, up_tol()) == 1) return i;
    }
    return 0;
}

// Prefers a member that ends at the point to one that merely passes through it. If member 2 runs
// through the point and member 5 ends there, the answer is 5; without member 5 it is 2. POINT and
// SPLINE members are passed over, and a block that slides on a curve gives 0.
std::int32_t find_member_under_point(ObjectRef block, Vec3 p) {
    if (extents_contain_point(kExtentsSwitch, block, p) != 1) return 0;
    const std::int32_t count = curves_member_count(block);
    if (count < 1 || first_member_not_on_curve(block) != 1) return 0;
    std::int32_t first = 0;
    for (std::int32_t i = 1; i <= count; ++i) {
        const Member m = member_of(block, i);
        bool at_end = false;
        if (m.type == ModelType::LINE) {
            if (point_on_segment_tol(p, m.line.point, m.line.direction, up_tol()) != 1) continue;
            at_end = point_distance(p, m.line.point) <= up_tol() || point_distance(p, line_end(m.line)) <= up_tol();
        } else if (m.type == ModelType::ARC) {
            if (point_on_arc_tol(p, m.arc, up_tol()) != 1) continue;
            at_end = arc_is_full_circle(m.arc) != 1 &&
                     (point_distance(p, m.arc.start) <= up_tol() || point_distance(p, m.arc.end) <= up_tol());
        } else {
            continue;
        }
        if (at_end) return i;
        if (first == 0) first = i;
    }
    return first;
}

std::int32_t find_member_in_plane(ObjectRef block, PlaneValue plane, std::int32_t insert) {
    if (line_meets_extents(kExtentsSwitch, block, plane.point, plane.direction) != 1) return 0;
    const std::int32_t count = curves_member_count(block);
    if (count < 1 || first_member_not_on_curve(block) != 1) return 0;
    // Stops at the first hit, which also limits the side effect of member_in_plane: members after
    // the hit are not tested and can't mark the insert.
    for (std::int32_t i = 1; i <= count; ++i) {
        if (member_in_plane(member_of(block, i), plane, insert)) return i;
    }
    return 0;
}

// The plane has no bounds here, so a node matches however far along it lies from the entity that
// owns the plane. The lowest index wins, which puts the base point first.
std::int32_t find_node_on_plane(PlaneValue plane) {
    for (std::int32_t i = 1; i <= block_node_count(); ++i) {
        if (std::fabs(signed_plane_distance(block_node(i), plane.point, plane.direction)) <= up_tol()) return i;
    }
    return 0;
}

namespace {

const NodesBox& nodes_box() {
    BlockRelationState& s = state();
    NodesBox& box = s.nodes_box;
    // The second condition keeps an empty list from matching the default box, whose count is 0
    // too.
    if (box.nodes == s.nodes.size() && box.nodes != 0) return box;
    // An empty list leaves the box not finite, and nodes_may_meet then rules nothing out.
    box = NodesBox{s.nodes.size(), !s.nodes.empty()};
    if (box.finite) {
        box.lo_x = box.hi_x = s.nodes[0].x;
        box.lo_y = box.hi_y = s.nodes[0].y;
    }
    for (const Vec3& n : s.nodes) {
        // Once one node has failed, the flag stays false. The limits may then be meaningless,
        // which does no harm as nodes_may_meet tests the flag before reading them.
        box.finite = box.finite && std::isfinite(n.x) && std::isfinite(n.y);
        box.lo_x = std::min(box.lo_x, n.x);
        box.lo_y = std::min(box.lo_y, n.y);
        box.hi_x = std::max(box.hi_x, n.x);
        box.hi_y = std::max(box.hi_y, n.y);
    }
    return box;
}

// false only when no node can lie within `reach` of the box of the points on
// the XY plane (a node on a curve lies within the tolerance of its box).
bool nodes_may_meet(std::initializer_list<Vec3> points, double reach) {
    // A doubtful case answers true, which costs only the exact tests that follow; a wrong false
    // would lose a relation. The list must hold at least one point, since its first element seeds
    // the limits. Z plays no part.
    const NodesBox& box = nodes_box();
    if (!box.finite || !std::isfinite(reach)) return true;
    for (const Vec3& p : points)
        if (!std::isfinite(p.x) || !std::isfinite(p.y)) return true;
    double lo_x = points.begin()->x, hi_x = lo_x, lo_y = points.begin()->y, hi_y = lo_y;
    for (const Vec3& p : points) {
        lo_x = std::min(lo_x, p.x);
        hi_x = std::max(hi_x, p.x);
        lo_y = std::min(lo_y, p.y);
        hi_y = std::max(hi_y, p.y);
    }
    // Rounding may take a little from a test of touching.
    const double slack =
        reach + 1e-9 * (1.0 + std::max({std::fabs(lo_x), std::fabs(hi_x), std::fabs(lo_y), std::fabs(hi_y)}));
    // Two boxes meet when each begins before the other ends, on both axes. Nodes from x 0 to 10
    // and a line from x 12 to 20 with slack 0.5 fail at once, as 11.5 is greater than 10.
    return lo_x - slack <= box.hi_x && box.lo_x <= hi_x + slack && lo_y - slack <= box.hi_y && box.lo_y <= hi_y + slack;
}

// How far past its box a point still lies on a curve: the tolerance across
// and the larger of it and its root beyond a line's end.
double curve_reach() {
    // A negative tolerance is raised to 0, as its root would be no number. Below 1 the root is the
    // larger term: a tolerance of 0.0001 has the root 0.01 and gives a reach of 0.0101.
    const double tau = std::max(geometry_tolerances().geometry_tolerance, 0.0);
    return tau + std::max(tau, std::sqrt(tau));
}

}  // namespace

// Gives the lowest node lying on the line or arc, so the base point is reported before others. The
// box test only spares the loop for curves far from the block; the exact tests below decide.
std::int32_t find_node_on_curve(ObjectRef curve) {
    const ModelType type = object_type(curve);
    LineValue line{};
    ArcRecord arc{};
    if (type == ModelType::LINE) {
        if (get_line(&curve, &line) == 0) return 0;
        if (!nodes_may_meet({line.point, line_end(line)}, curve_reach())) return 0;
    } else if (type == ModelType::ARC) {
        if (get_arc(&curve, &arc) == 0) return 0;
        // A deliberately generous bound: the sum is at least as large as each of its terms, so it
        // covers the arc whichever of them gives its true size. A circle whose six terms are all 5
        // gets 30, so only circles well away from the nodes are skipped.
        const double radius = std::fabs(arc.radius1) + std::fabs(arc.radius2) + point_distance(arc.centre, arc.ref0) +
                              point_distance(arc.centre, arc.ref90) + point_distance(arc.centre, arc.start) +
                              point_distance(arc.centre, arc.end);
        if (!nodes_may_meet({arc.centre}, radius + curve_reach())) return 0;
    } else {
        return 0;
    }
    for (std::int32_t i = 1; i <= block_node_count(); ++i) {
        const Vec3 node = block_node(i);
        const int on =
            type == ModelType::LINE ? point_on_segment(node, line.point, line.direction) : point_on_arc(node, arc);
        if (on == 1) return i;
    }
    return 0;
}

// Only a yes or no, so the first LINE or ARC member under the point settles it, and an end gets no
// preference as it does in find_member_under_point.
std::int32_t point_lies_on_block(ObjectRef block, ObjectRef point) {
    if (!is_point(point)) return 0;
    const Vec3 p = position_of(point);
    if (extents_contain_point(kExtentsSwitch, block, p) != 1) return 0;
    const std::int32_t count = curves_member_count(block);
    if (count < 1 || first_member_not_on_curve(block) != 1) return 0;
    for (std::int32_t i = 1; i <= count; ++i) {
        const Member m = member_of(block, i);
        if (m.type == ModelType::LINE && point_on_segment_tol(p, m.line.point, m.line.direction, up_tol()) == 1)
            return 1;
        if (m.type == ModelType::ARC && point_on_arc_tol(p, m.arc, up_tol()) == 1) return 1;
    }
    return 0;
}

// Looks for the closest tie first: each end at a node, then on a member, then the line's own plane
// holding a member, and only when both ends are free a node somewhere along the curve. A curve
// with no tie records nothing.
void classify_curve_relation(std::int32_t entity, std::int32_t insert) {
    const EntityRecord* record = entity_record(entity);
    const ObjectRef block = block_of(insert);
    if (record == nullptr || block.serial <= 0) return;
    const ObjectRef object = record->object;
    ObjectRef e1, e2;
    if (get_curve_end_points(object, &e1, &e2) != 1) return;
    const Vec3 ends[2] = {position_of(e1), position_of(e2)};
    BlockRelationPair pair;
    pair.entity = entity;
    pair.insert = insert;
    // The arrays point into the pair, so the loops below treat both ends alike and write straight
    // into its fields.
    std::int32_t* nodes[2] = {&pair.node_1, &pair.node_2};
    std::int32_t* members[2] = {&pair.member_1, &pair.member_2};
    std::int32_t* kinds[2] = {&pair.kind_1, &pair.kind_2};
    for (int k = 0; k < 2; ++k) {
        *nodes[k] = find_coincident_node(block, ends[k]);
        // A member is sought only when the end has no node, so at each end at most one of the two
        // indices is set. The choice of kinds below depends on this.
        if (*nodes[k] == 0) *members[k] = find_member_under_point(block, ends[k]);
    }
    ObjectRef own_plane, second;
    if (option_enabled(kLinePlaneOption) == 1 && record->kind == EntityKind::LINE &&
        get_defining_surfaces(object, &own_plane, &second) == 1) {
        // The plane is the same for both ends, so a line in the prolongation of block member 3
        // that touches the block nowhere gets 3 at both ends and is classed as ENDS_ON_MEMBERS.
        for (int k = 0; k < 2; ++k) {
            if (*nodes[k] == 0 && *members[k] == 0) *members[k] = member_in_surface(block, own_plane, insert);
        }
    }
    const bool end_related[2] = {pair.node_1 > 0 || pair.member_1 > 0, pair.node_2 > 0 || pair.member_2 > 0};
    if (!end_related[0] && !end_related[1]) {
        pair.node_on_curve = find_node_on_curve(object);
        if (pair.node_on_curve == 0) return;
        const BlockRelationKind kind =
            pair.node_on_curve == 1 ? BlockRelationKind::BASE_ON_CURVE : BlockRelationKind::NODE_ON_CURVE;
        pair.kind_1 = pair.kind_2 = code(kind);
    }
    if (pair.node_on_curve == 0) {
        BlockRelationKind both = BlockRelationKind::NONE;
        // A kind for both ends hides whether one of them is the base point: nodes 1 and 3 give
        // ENDS_AT_NODES. The base is told apart only in the loop below, when the other end is
        // unrelated.
        if (pair.node_1 > 0 && pair.node_2 > 0)
            both = BlockRelationKind::ENDS_AT_NODES;
        else if (pair.member_1 > 0 && pair.member_2 > 0)
            both = BlockRelationKind::ENDS_ON_MEMBERS;
        else if ((pair.node_1 > 0 && pair.member_2 > 0) || (pair.member_1 > 0 && pair.node_2 > 0))
            both = BlockRelationKind::END_AT_NODE_END_ON_MEMBER;
        if (both != BlockRelationKind::NONE) pair.kind_1 = pair.kind_2 = code(both);
    }
    // Fills in the kinds when just one end is related. With node_1 at 1 and nothing at the second
    // end, kind_1 becomes END_AT_BASE and kind_2 keeps its default.
    for (int k = 0; k < 2; ++k) {
        if (*kinds[k] != 0) continue;
        if (*nodes[k] == 1)
            *kinds[k] = code(BlockRelationKind::END_AT_BASE);
        else if (*nodes[k] > 1)
            *kinds[k] = code(BlockRelationKind::END_AT_NODE);
        else if (*members[k] > 0)
            *kinds[k] = code(BlockRelationKind::END_ON_MEMBER);
    }
    record_block_relation(pair);
}

// Asks in the opposite order to classify_curve_relation: a node on the circumference comes first,
// and the centre is tried only without one. A circle centred on the base point that also passes
// through node 4 is recorded as NODE_ON_CURVE.
void classify_circle_relation(std::int32_t entity, std::int32_t insert) {
    const EntityRecord* record = entity_record(entity);
    const ObjectRef block = block_of(insert);
    if (record == nullptr || block.serial <= 0) return;
    const ObjectRef centre = arc_centre_point(record->object);
    if (!is_point(centre)) return;
    const Vec3 p = position_of(centre);
    BlockRelationPair pair;
    pair.entity = entity;
    pair.insert = insert;
    pair.node_on_curve = find_node_on_curve(record->object);
    BlockRelationKind kind = BlockRelationKind::NONE;
    if (pair.node_on_curve == 1) {
        kind = BlockRelationKind::BASE_ON_CURVE;
    } else if (pair.node_on_curve > 1) {
        kind = BlockRelationKind::NODE_ON_CURVE;
    } else {
        pair.node_1 = find_coincident_node(block, p);
        if (pair.node_1 == 0) pair.member_1 = find_member_under_point(block, p);
        if (pair.node_1 == 1)
            kind = BlockRelationKind::CENTRE_AT_BASE;
        else if (pair.node_1 > 1)
            kind = BlockRelationKind::CENTRE_AT_NODE;
        else if (pair.member_1 > 0)
            kind = BlockRelationKind::CENTRE_ON_MEMBER;
        else
            return;
    }
    // A circle has a single relation, so both kinds carry it.
    pair.kind_1 = pair.kind_2 = code(kind);
    record_block_relation(pair);
}

// The two sides are not treated alike. The first point may match a node or a member; the second
// may also be tied through its plane, when surface_2 passes through a node. With option 16 on, a
// side still unmatched is tried by its surface against the members.
void classify_linear_dimension_relation(std::int32_t entity, std::int32_t insert) {
    const EntityRecord* record = entity_record(entity);
    const ObjectRef block = block_of(insert);
    if (record == nullptr || block.serial <= 0) return;
    const Vec3 pa = get_dimension_point(entity, kFirstOrigin);
    const Vec3 pb = get_dimension_point(entity, kSecondOrigin);
    const bool plane_tests = option_enabled(kDimensionPlaneOption) == 1;
    BlockRelationPair pair;
    pair.entity = entity;
    pair.insert = insert;

    pair.node_1 = find_coincident_node(block, pa);
    if (pair.node_1 == 0) pair.member_1 = find_member_under_point(block, pa);
    if (plane_tests && pair.node_1 == 0 && pair.member_1 == 0)
        pair.member_1 = member_in_surface(block, record->surface_1, insert);

    pair.node_2 = find_coincident_node(block, pb);
    if (pair.node_2 == 0) {
        PlaneValue second{};
        // Tried before the member under the point, so a plane through a node wins and both later
        // member searches for this side are skipped.
        if (plane_of(record->surface_2, &second)) pair.plane_node = find_node_on_plane(second);
        if (pair.plane_node == 0) pair.member_2 = find_member_under_point(block, pb);
    }
    if (plane_tests && pair.node_2 == 0 && pair.plane_node == 0 && pair.member_2 == 0)
        pair.member_2 = member_in_surface(block, record->surface_2, insert);

    const bool end_1 = pair.node_1 > 0 || pair.member_1 > 0;
    const bool end_2 = pair.node_2 > 0 || pair.plane_node > 0 || pair.member_2 > 0;
    if (!end_1 && !end_2) return;

    // The combined kinds leave plane_node out. A dimension with node_1 at 2 and plane_node at 1
    // therefore gets two separate kinds, FIRST_POINT_AT_NODE and SECOND_PLANE_THROUGH_BASE.
    BlockRelationKind both = BlockRelationKind::NONE;
    if (pair.node_1 > 0 && pair.node_2 > 0)
        both = BlockRelationKind::POINTS_AT_NODES;
    else if (pair.member_1 > 0 && pair.member_2 > 0)
        both = BlockRelationKind::POINTS_ON_MEMBERS;
    else if ((pair.member_1 > 0 && pair.node_2 > 0) || (pair.node_1 > 0 && pair.member_2 > 0))
        both = BlockRelationKind::POINT_AT_NODE_POINT_ON_MEMBER;
    if (both != BlockRelationKind::NONE) {
        pair.kind_1 = pair.kind_2 = code(both);
    } else {
        if (pair.node_1 == 1)
            pair.kind_1 = code(BlockRelationKind::FIRST_POINT_AT_BASE);
        else if (pair.node_1 > 1)
            pair.kind_1 = code(BlockRelationKind::FIRST_POINT_AT_NODE);
        else if (pair.member_1 > 0)
            pair.kind_1 = code(BlockRelationKind::FIRST_POINT_ON_MEMBER);
        // node_2 and plane_node are never both set, since the plane is searched only without a
        // node, so the order of these tests doesn't affect the outcome.
        if (pair.node_2 == 1)
            pair.kind_2 = code(BlockRelationKind::SECOND_POINT_AT_BASE);
        else if (pair.plane_node == 1)
            pair.kind_2 = code(BlockRelationKind::SECOND_PLANE_THROUGH_BASE);
        else if (pair.node_2 > 1)
            pair.kind_2 = code(BlockRelationKind::SECOND_POINT_AT_NODE);
        else if (pair.plane_node > 1)
            pair.kind_2 = code(BlockRelationKind::SECOND_PLANE_THROUGH_NODE);
        else if (pair.member_2 > 0)
            pair.kind_2 = code(BlockRelationKind::SECOND_POINT_ON_MEMBER);
    }
    record_block_relation(pair);
}

// Works from the leg planes alone; the definition points are not compared with the nodes. A pair
// is recorded only when the first leg holds a block member.
void classify_angular_dimension_relation(std::int32_t entity, std::int32_t insert) {
    const EntityRecord* record = entity_record(entity);
    const ObjectRef block = block_of(insert);
    if (record == nullptr || block.serial <= 0) return;
    BlockRelationPair pair;
    pair.entity = entity;
    pair.insert = insert;
    pair.member_1 = member_in_surface(block, record->surface_1, insert);
    pair.member_2 = member_in_surface(block, record->surface_2, insert);
    if (pair.member_1 == 0) {
        // Only the second leg holds a block edge: the leg plane goes with the
        // block instead of a relation.
        if (pair.member_2 != 0) set_member_after_last(block, record->surface_2);
        return;
    }
    if (pair.member_2 != 0) {
        pair.kind_1 = pair.kind_2 = code(BlockRelationKind::POINTS_ON_MEMBERS);
    } else {
        pair.kind_1 = code(BlockRelationKind::FIRST_POINT_ON_MEMBER);
    }
    record_block_relation(pair);
}

void classify_dimension_relation(std::int32_t entity, std::int32_t insert) {
    const EntityRecord* record = entity_record(entity);
    if (record == nullptr) return;
    const std::int32_t type = record->dimension().dimension_type;
    if (is_linear_type(type))
        classify_linear_dimension_relation(entity, insert);
    else if (is_angular_type(type))
        classify_angular_dimension_relation(entity, insert);
}

// Compares every record of the entity table with this one insert and records pairs in table order.
// A break ends the scan early, and the caller still runs the handlers on the pairs found so far.
void classify_block_relations(std::int32_t insert) {
    for (std::int32_t i = 1; i <= entity_count(); ++i) {
        if (check_loop_break(kRecordGate) != 0) break;
        const EntityRecord* record = entity_record(i);
        if (record == nullptr) continue;
        switch (entity_kind(i)) {
            case EntityKind::DIMENSION: classify_dimension_relation(i, insert); break;
            case EntityKind::ARC:
            case EntityKind::LINE: classify_curve_relation(i, insert); break;
            case EntityKind::CIRCLE: classify_circle_relation(i, insert); break;
            default: break;
        }
    }
}

// Nodes must be collected before the anchor is settled, because node 1 is where the leader is
// sought and where a missing anchor point is found or made. The result is the number of pairs,
// plus one if the anchor was given planes; it is 0 for a block anchored to a leader, which isn't
// classified at all.
std::int32_t find_block_relations(ObjectRef block) {
    clear_block_relations();
    ObjectRef anchor = first_parent(block);
    collect_block_nodes(block);
    const std::int32_t insert = object_entity_index(block);
    const std::int32_t leader = leader_near_point(block_node(1));
    const bool leader_case =
        leader > 0 && entity_index_ok(kInsertSite, insert) == 1 && entity_index_ok(kLeaderSite, leader) == 1;
    if (leader_case) {
        anchor = entity_record(leader)->object;
    } else if (!is_point(anchor)) {
        anchor = find_or_make_point(block_node(1));
    }
    define_curves_anchor(block, anchor);
    std::int32_t result = 0;
    if (!leader_case) {
        classify_block_relations(insert);
        run_block_relation_handlers(insert);
        result = block_relation_count();
        // Comes after the handlers because they may tie the anchor themselves, and
        // tie_anchor_to_plane treats an anchor short of three members differently. Adding the
        // planes earlier would send it down the other path.
        if (member_count(anchor) < 3) {
            add_planes_to_point(anchor);
            ++result;
        }
    }
    free_block_relations();
    return result;
}

// Handles all CURVES objects that have members, one by one, and adds up their results. Without
// inserts in the selection it returns 0 before doing anything, the shifting of inserts included.
std::int32_t constrain_inserts() {
    if (block_relation_services().selection_has_inserts() != 1) return 0;
    std::int32_t result = 0;
    std::int32_t cursor = 0;
    ObjectRef block;
    while (true) {
        if (check_loop_break(kBlockGate) != 0) break;
        if (next_object_of_type(ModelType::CURVES, &cursor, &block) == 0) break;
        if (curves_member_count(block) >= 1) result += find_block_relations(block);
    }
    // Inserts not to be dimensioned from are moved by their anchor's shift
    // from the recorded base point.
    for (std::int32_t i = 1; i <= entity_count(); ++i) {
        const EntityRecord* record = entity_record(i);
        if (record == nullptr || entity_kind(i) != EntityKind::INSERT) continue;
        if ((record->flags & ENTITY_NOT_TO_DIMENSION) == 0) continue;
        const ObjectRef anchor = first_parent(record->object);
        if (!is_point(anchor)) continue;
        // With the anchor at (12, 5) and the recorded base point at (10, 5) the curves move by (2,
        // 0); an anchor still at the base point gives a zero shift.
        translate_curves(record->object, vec_sub(position_of(anchor), recorded_base_point(i)));
    }
    return result;
}

}  // namespace kv
