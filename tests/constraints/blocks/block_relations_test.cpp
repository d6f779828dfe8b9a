// The relations of an inserted block with the loaded drawing: the block's
// nodes, the node and member tests, and the relation kind every classifier
// gives, on a block of two edges whose base point is one corner.
#include "constraints/blocks/block_relations.h"

#include <map>
#include <utility>

#include "foundation/runtime/options_timing.h"
#include "model/curves_store.h"
#include "model/object_registry.h"
#include "model/objects/curves_objects.h"
#include "model/objects/plane_objects.h"
#include "tests/constraints/blocks/block_fixture.h"

namespace kv::test {
namespace {

using Kinds = std::pair<std::int32_t, std::int32_t>;

class BlockRelations : public BlockFixture {
protected:
    static ObjectRef y_plane(double y) { return create_plane(1, PlaneValue{make_vec(0, y, 0), make_vec(0, 1, 0)}); }
    // A linear dimension record with its extension-line planes and
    // definition points.
    std::int32_t add_linear_dimension(Vec3 pa, Vec3 pb, ObjectRef plane_a, ObjectRef plane_b) {
        return add_dimension(0, plane_a, plane_b, pa, pb);
    }
    std::int32_t add_dimension(std::int32_t type, ObjectRef a, ObjectRef b, Vec3 pa = {}, Vec3 pb = {}) {
        const std::int32_t index = add_entity(EntityName{});
        EntityRecord* r = entity_record(index);
        set_entity_kind(index, EntityKind::DIMENSION);
        r->dimension().dimension_type = type;
        r->surface_1 = a;
        r->surface_2 = b;
        set_dimension_origins(index, pa, pb);
        return index;
    }

    // The loaded record of the line from a to b (either way round), or of
    // the circle centred at c.
    std::int32_t line_record(Vec3 a, Vec3 b) {
        for (const auto& [index, line] : lines_read_) {
            const Vec3 end = vec_add(line.point, line.direction);
            if ((points_equal_tol(line.point, a, 1e-9) == 1 && points_equal_tol(end, b, 1e-9) == 1) ||
                (points_equal_tol(line.point, b, 1e-9) == 1 && points_equal_tol(end, a, 1e-9) == 1))
                return index;
        }
        ADD_FAILURE() << "no line from " << a.x << "," << a.y;
        return 0;
    }
    std::int32_t circle_record(Vec3 c) {
        for (const auto& [index, arc] : arcs_read_)
            if (points_equal_tol(arc.centre, c, 1e-9) == 1) return index;
        ADD_FAILURE() << "no circle at " << c.x << "," << c.y;
        return 0;
    }

    // The kinds of every pair by related record.
    std::map<std::int32_t, Kinds> classify() {
        clear_block_relations();
        collect_block_nodes(block_);
        classify_block_relations(insert_);
        std::map<std::int32_t, Kinds> out;
        for (std::int32_t i = 1; i <= block_relation_count(); ++i) {
            const BlockRelationPair& pair = block_relation(i);
            EXPECT_EQ(pair.insert, insert_);
            out[pair.entity] = {pair.kind_1, pair.kind_2};
        }
        return out;
    }
};

TEST_F(BlockRelations, NodesAreTheBasePointAndTheDistinctMemberEnds) {
    load(kvtest::entities_drawing({kvtest::line("A1", "0", 50, 50, 60, 50)}));
    make_block();
    collect_block_nodes(block_);
    ASSERT_EQ(block_node_count(), 3);
    expect_near(make_vec(10, 0, 0), block_node(1));
    expect_near(make_vec(20, 0, 0), block_node(2));
    expect_near(make_vec(20, 10, 0), block_node(3));

    // Each coordinate within the tolerance on its own counts, whatever the
    // distance; beyond it on one axis does not.
    const double up = geometry_tolerances().up_length;
    const struct {
        Vec3 p;
        std::int32_t node;
    } cases[] = {
        {make_vec(20 + 0.5 * up, 0, 0), 2},
        {make_vec(20 + 0.9 * up, 0.9 * up, 0.9 * up), 2},
        {make_vec(20 + 1.5 * up, 0, 0), 0},
        {make_vec(10, 0, 0), 1},
    };
    for (const auto& c : cases) EXPECT_EQ(find_coincident_node(block_, c.p), c.node) << c.p.x << "," << c.p.y;
    // A point in the middle of an edge is on that member, one at a corner
    // on the member that ends there.
    EXPECT_EQ(find_member_under_point(block_, make_vec(15, 0, 0)), 1);
    EXPECT_EQ(find_member_under_point(block_, make_vec(20, 5, 0)), 2);
    EXPECT_EQ(find_member_under_point(block_, make_vec(15, 5, 0)), 0);
}

TEST_F(BlockRelations, LinesAndCirclesGetTheKindOfHowTheyTouchTheBlock) {
    load(kvtest::entities_drawing({
        kvtest::line("A1", "0", 10, 0, 10, -20),  // end 1 at the base point
        kvtest::line("A2", "0", 20, 10, 30, 10),  // end 1 at a corner node
        kvtest::line("A3", "0", 20, 10, 15, 0),   // a node and a member
        kvtest::line("A4", "0", 5, -5, 15, 5),    // through the base point
        kvtest::line("A5", "0", 15, 15, 25, 5),   // through another node
        kvtest::line("A6", "0", 15, 0, 20, 5),    // both ends on edges
        kvtest::line("A7", "0", 10, 0, 20, 10),   // both ends at nodes
        kvtest::line("A8", "0", 15, 0, 15, -10),  // end 1 on an edge
        kvtest::line("A9", "0", 40, 40, 50, 40),  // apart
        kvtest::circle("B1", "0", 10, 0, 3),      // centred on the base point
        kvtest::circle("B2", "0", 20, 0, 2),      // centred on another node
        kvtest::circle("B3", "0", 10, -5, 5),     // through the base point
        kvtest::circle("B4", "0", 15, 0, 1),      // centred on an edge
    }));
    make_block();
    const std::map<std::int32_t, Kinds> kinds = classify();
    auto expect_kinds = [&](std::int32_t record, Kinds expected, const char* what) {
        const auto found = kinds.find(record);
        ASSERT_NE(found, kinds.end()) << what;
        EXPECT_EQ(found->second, expected) << what;
    };
    expect_kinds(line_record(make_vec(10, 0, 0), make_vec(10, -20, 0)), {1, 0}, "end at the base point");
    expect_kinds(line_record(make_vec(20, 10, 0), make_vec(30, 10, 0)), {19, 0}, "end at a node");
    expect_kinds(line_record(make_vec(20, 10, 0), make_vec(15, 0, 0)), {27, 27}, "a node and a member");
    expect_kinds(line_record(make_vec(5, -5, 0), make_vec(15, 5, 0)), {2, 2}, "the base point on the line");
    expect_kinds(line_record(make_vec(15, 15, 0), make_vec(25, 5, 0)), {20, 20}, "a node on the line");
    expect_kinds(line_record(make_vec(15, 0, 0), make_vec(20, 5, 0)), {11, 11}, "both ends on edges");
    expect_kinds(line_record(make_vec(10, 0, 0), make_vec(20, 10, 0)), {21, 21}, "both ends at nodes");
    expect_kinds(line_record(make_vec(15, 0, 0), make_vec(15, -10, 0)), {9, 0}, "end 1 on an edge");
    EXPECT_EQ(kinds.count(line_record(make_vec(40, 40, 0), make_vec(50, 40, 0))), 0u) << "apart";
    expect_kinds(circle_record(make_vec(10, 0, 0)), {3, 3}, "circle centred on the base point");
    expect_kinds(circle_record(make_vec(20, 0, 0)), {22, 22}, "circle centred on a node");
    expect_kinds(circle_record(make_vec(10, -5, 0)), {2, 2}, "circle through the base point");
    expect_kinds(circle_record(make_vec(15, 0, 0)), {12, 12}, "circle centred on an edge");
}

// A node lies on a curve wherever the curve comes from: a line stopping
// within the span tolerance short of it, a circle centred far away, and,
// after the nodes of another block of as many nodes, a line through one of
// those.
TEST_F(BlockRelations, ANodeOnACurveIsFoundWhereverTheCurveComesFrom) {
    const double tau = 1e-4;
    load(kvtest::entities_drawing({
        kvtest::line("A1", "0", 30, 10, 20 + 0.5 * tau, 10),  // stops just short of node 3
        kvtest::line("A2", "0", 30, 10, 20 + 3 * tau, 10),    // stops too short
        kvtest::circle("B1", "0", 100, 10, 80),               // through node 3 from afar
        kvtest::circle("B2", "0", 100, 10, 79),               // passes it by
        kvtest::line("A3", "0", 120, -5, 120, 5),             // through the other block's node
    }));
    ASSERT_NEAR(geometry_tolerances().geometry_tolerance, tau, 1e-12);
    make_block();
    collect_block_nodes(block_);
    ASSERT_EQ(block_node_count(), 3);
    const auto node_on = [&](std::int32_t record) { return find_node_on_curve(entity_record(record)->object); };
    EXPECT_EQ(node_on(line_record(make_vec(30, 10, 0), make_vec(20 + 0.5 * tau, 10, 0))), 3);
    EXPECT_EQ(node_on(line_record(make_vec(30, 10, 0), make_vec(20 + 3 * tau, 10, 0))), 0);
    EXPECT_EQ(node_on(circle_record(make_vec(100, 10, 0))), 3);
    const std::int32_t far_line = line_record(make_vec(120, -5, 0), make_vec(120, 5, 0));
    EXPECT_EQ(node_on(far_line), 0);
    // Another block of three nodes: (0,0), (110,0) and (120,0).
    const ObjectRef other = create_curves(1);
    curves_add_line(other, LineValue{make_vec(110, 0, 0), make_vec(10, 0, 0)});
    collect_block_nodes(other);
    ASSERT_EQ(block_node_count(), 3);
    EXPECT_EQ(node_on(far_line), 3);
    EXPECT_EQ(node_on(circle_record(make_vec(100, 10, 0))), 0);
}

TEST_F(BlockRelations, DimensionsGetTheKindOfTheirDefinitionPointsAndPlanes) {
    load(kvtest::entities_drawing({kvtest::line("A1", "0", 50, 50, 60, 50)}));
    make_block();
    const std::int32_t base_only =
        add_linear_dimension(make_vec(10, 0, 0), make_vec(40, 0, 0), x_plane(10), x_plane(40));
    const std::int32_t both_nodes =
        add_linear_dimension(make_vec(10, 0, 0), make_vec(20, 10, 0), x_plane(10), x_plane(20));
    const std::int32_t both_members =
        add_linear_dimension(make_vec(15, 0, 0), make_vec(20, 5, 0), x_plane(15), y_plane(5));
    const std::int32_t second_at_base =
        add_linear_dimension(make_vec(-30, 5, 0), make_vec(10, 0, 0), x_plane(-30), x_plane(10));
    const std::int32_t plane_at_node =
        add_linear_dimension(make_vec(-30, 5, 0), make_vec(20, 40, 0), x_plane(-30), x_plane(20));
    const std::int32_t node_and_member =
        add_linear_dimension(make_vec(20, 10, 0), make_vec(15, 0, 0), x_plane(20), x_plane(15));
    const std::int32_t apart =
        add_linear_dimension(make_vec(-30, 5, 0), make_vec(-20, 5, 0), x_plane(-30), x_plane(-20));
    const ObjectRef along_edge_1 = y_plane(0);
    const ObjectRef along_edge_2 = x_plane(20);
    const ObjectRef away = y_plane(50);
    const std::int32_t angular_both = add_dimension(2, along_edge_1, along_edge_2);
    const std::int32_t angular_first = add_dimension(2, along_edge_1, away);
    const std::int32_t members_before = member_count(block_);
    const std::int32_t angular_second = add_dimension(130, away, along_edge_2);

    const std::map<std::int32_t, Kinds> kinds = classify();
    const struct {
        std::int32_t record;
        Kinds kinds;
        const char* what;
    } cases[] = {
        {base_only, {4, 0}, "first point at the base point"},
        {both_nodes, {25, 25}, "both points at nodes"},
        {both_members, {15, 15}, "both points on edges"},
        {second_at_base, {0, 5}, "second point at the base point"},
        {plane_at_node, {0, 26}, "second plane through a node"},
        {node_and_member, {28, 28}, "a node and an edge"},
        {angular_both, {15, 15}, "both legs along edges"},
        {angular_first, {13, 0}, "first leg along an edge"},
    };
    for (const auto& c : cases) {
        const auto found = kinds.find(c.record);
        ASSERT_NE(found, kinds.end()) << c.what;
        EXPECT_EQ(found->second, c.kinds) << c.what;
    }
    EXPECT_EQ(kinds.count(apart), 0u);
    // The second leg alone along an edge: the leg plane joins the block.
    EXPECT_EQ(kinds.count(angular_second), 0u);
    EXPECT_EQ(member_count(block_), members_before + 1);
    EXPECT_EQ(get_member(member_count(block_), block_).serial, along_edge_2.serial);
}

TEST_F(BlockRelations, PlaneTestsFindEdgesInTheOwnPlaneOfALine) {
    // A line along edge 1, beyond the block: its ends touch nothing, its own
    // plane holds the edge.
    load(kvtest::entities_drawing({kvtest::line("A1", "0", 25, 0, 30, 0)}));
    make_block();
    const std::int32_t line = line_record(make_vec(25, 0, 0), make_vec(30, 0, 0));
    set_option(10, 0);
    EXPECT_EQ(classify().count(line), 0u);
    set_option(10, 1);
    EXPECT_EQ(classify()[line], (Kinds{11, 11}));
    EXPECT_EQ(block_relation(1).member_1, 1);
    EXPECT_EQ(entity_record(insert_)->flags & ENTITY_NOT_TO_DIMENSION, 0u);
}

TEST_F(BlockRelations, AnEdgeOffAPlaneWithinTheWiderToleranceMarksTheInsert) {
    load(kvtest::entities_drawing({kvtest::line("A1", "0", 50, 50, 60, 50)}));
    make_block();
    // Both ends of edge 1 lie between the two length tolerances off the leg
    // plane, and the edge runs along it.
    const double off = 0.5 * geometry_tolerances().up_length;
    ASSERT_GT(off, geometry_tolerances().lo_length);
    const std::int32_t angular = add_dimension(2, y_plane(off), y_plane(50));
    EXPECT_EQ(classify()[angular], (Kinds{13, 0}));
    EXPECT_NE(entity_record(insert_)->flags & ENTITY_NOT_TO_DIMENSION, 0u);
}

TEST_F(BlockRelations, WithoutInsertsInTheSelectionNothingIsRelated) {
    load(kvtest::entities_drawing({kvtest::line("A1", "0", 10, 0, 10, -20)}));
    make_block();
    EXPECT_EQ(constrain_inserts(), 0);
    EXPECT_EQ(first_parent(block_).serial, 0);
}

TEST_F(BlockRelations, ABlockIsAnchoredAtItsBasePoint) {
    load(kvtest::entities_drawing({kvtest::line("A1", "0", 10, 0, 10, -20)}));
    make_block();
    block_relation_services().selection_has_inserts = [] { return 1; };
    // The line's end at the base point becomes the anchor: one pair, and
    // one more when the anchor still lacks its defining planes.
    ObjectRef end_1, end_2;
    ASSERT_EQ(
        get_curve_end_points(record(line_record(make_vec(10, 0, 0), make_vec(10, -20, 0))).object, &end_1, &end_2), 1);
    const std::int32_t expected = member_count(end_1) < 3 ? 2 : 1;
    EXPECT_EQ(constrain_inserts(), expected);
    const ObjectRef anchor = first_parent(block_);
    EXPECT_EQ(anchor.serial, end_1.serial);
    EXPECT_EQ(object_construction(block_), CURVES_ANCHORED);
    EXPECT_EQ(block_relation_count(), 0);
}

}  // namespace
}  // namespace kv::test
