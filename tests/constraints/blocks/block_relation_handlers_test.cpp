// What the handlers of block relations make of the pairs of one block: the
// planes and points each kind ties to the block's anchor, the fixed order of
// the kinds, the options that switch a kind off, and the planes carried by
// the anchor. The block has two edges, (10,0)-(20,0) and (20,0)-(20,10), its
// anchor a POINT at the base point (10,0); the pairs are recorded by hand,
// as the classifiers would.
#include "constraints/blocks/block_relation_handlers.h"

#include <map>
#include <utility>

#include "constraints/blocks/block_chain.h"
#include "constraints/blocks/block_relations.h"
#include "drawing/point_surfaces/point_surfaces.h"
#include "foundation/runtime/options_timing.h"
#include "model/object_registry.h"
#include "model/objects/curves_objects.h"
#include "model/objects/plane_objects.h"
#include "tests/constraints/blocks/block_fixture.h"

namespace kv::test {
namespace {

// Puts every constraint option at its default.
constexpr int kDefaultOptions = -10;

class BlockRelationHandlers : public BlockFixture {
protected:
    // Loads the lines and makes the block, its INSERT record and its
    // anchor (with the three axis planes through it unless `bare`); the
    // services the handlers use are the layers' own.
    void load_block(const std::vector<kvtest::Groups>& entities, bool bare = false) {
        free_block_relations();
        load_case(kvtest::entities_drawing(entities));
        set_option(kDefaultOptions, 0);
        make_block();
        anchor_ = create_point(1, make_vec(10, 0, 0));
        if (!bare) add_planes_to_point(anchor_);
        define_curves_anchor(block_, anchor_);
        clear_block_relations();
        collect_block_nodes(block_);
    }

    // A linear dimension from x = xa to x = xb along y = y: its second
    // plane offset from its first by its value item.
    std::int32_t add_linear_dimension(double xa, double xb, double ya, double yb) {
        const std::int32_t index = add_entity(EntityName{});
        EntityRecord* r = entity_record(index);
        set_entity_kind(index, EntityKind::DIMENSION);
        r->dimension().dimension_type = 0;
        r->surface_1 = x_plane(xa);
        r->surface_2 = x_plane(xb);
        r->object = dimension_plane_from_plane(r->surface_2, r->surface_1);
        set_dimension_origins(index, make_vec(xa, ya, 0), make_vec(xb, yb, 0));
        return index;
    }

    void record_pair(std::int32_t entity, BlockRelationPair pair) {
        pair.entity = entity;
        pair.insert = insert_;
        record_block_relation(pair);
    }

    // The record's line and its two end points.
    struct LineEnds {
        ObjectRef line, start, end;
    };
    LineEnds line_ends(std::int32_t index) {
        LineEnds l;
        l.line = record(index).object;
        get_curve_end_points(l.line, &l.start, &l.end);
        return l;
    }

    static bool is_member(ObjectRef object, ObjectRef member) { return find_member(object, member) > 0; }
    bool carried_by_anchor(ObjectRef plane) const {
        return object_construction(plane) == PLANE_CARRIED && get_member(1, plane).serial == anchor_.serial;
    }

    ObjectRef anchor_;
};

TEST_F(BlockRelationHandlers, DimensionKindsTieTheirPlanesAndPointsToTheBlock) {
    // The first plane follows the anchor in every case (it has no value
    // item); a definition point at the base point is the anchor itself.
    constexpr std::int32_t kAnchor = 1;
    const struct {
        const char* what;
        double xa, xb, ya, yb;
        BlockRelationPair pair;
        // What the value and the two definition points become.
        std::int32_t value;
        std::int32_t point_1;
        std::int32_t point_2;
    } cases[] = {
        // Kind 4: a new first point rides on the block; the dimension's
        // value stays as it was.
        {"first point at the base point",
         10,
         40,
         0,
         0,
         {.node_1 = 1, .kind_1 = 4},
         CONSTRUCTION_UNDEFINED,
         POINT_ON_CURVES,
         0},
        // Kind 25: both points ride on the block and the value is free.
        {"both points at nodes",
         10,
         20,
         0,
         10,
         {.node_1 = 1, .node_2 = 3, .kind_1 = 25, .kind_2 = 25},
         VALUE_FREE,
         kAnchor,
         POINT_ON_CURVES},
        // Kind 15 on a linear dimension: the same with both points on edges.
        {"both points on edges",
         15,
         20,
         0,
         5,
         {.member_1 = 1, .member_2 = 2, .kind_1 = 15, .kind_2 = 15},
         VALUE_FREE,
         POINT_ON_CURVES,
         POINT_ON_CURVES},
        // Kind 28: a node and an edge.
        {"a node and an edge",
         20,
         15,
         10,
         0,
         {.node_1 = 3, .member_2 = 1, .kind_1 = 28, .kind_2 = 28},
         VALUE_FREE,
         POINT_ON_CURVES,
         POINT_ON_CURVES},
        // Kind 23: only the first point, at a node other than the base.
        {"first point at a node",
         20,
         50,
         10,
         10,
         {.node_1 = 3, .kind_1 = 23},
         CONSTRUCTION_UNDEFINED,
         POINT_ON_CURVES,
         0},
    };
    for (const auto& c : cases) {
        load_block({kvtest::line("A1", "0", 50, 50, 60, 50)});
        const std::int32_t dim = add_linear_dimension(c.xa, c.xb, c.ya, c.yb);
        const ObjectRef first = record(dim).surface_1;
        record_pair(dim, c.pair);
        run_block_relation_handlers(insert_);
        const EntityRecord& r = record(dim);
        EXPECT_TRUE(carried_by_anchor(first)) << c.what;
        EXPECT_EQ(object_construction(r.object), c.value) << c.what;
        const struct {
            ObjectRef point;
            std::int32_t wanted;
            Vec3 at;
        } ends[] = {{r.dimension().point_1, c.point_1, make_vec(c.xa, c.ya, 0)},
                    {r.dimension().point_2, c.point_2, make_vec(c.xb, c.yb, 0)}};
        for (const auto& e : ends) {
            if (e.wanted == 0) {
                EXPECT_EQ(e.point.serial, 0) << c.what;
                continue;
            }
            if (e.wanted == kAnchor) {
                EXPECT_EQ(e.point.serial, anchor_.serial) << c.what;
                continue;
            }
            ASSERT_EQ(object_type(e.point), ModelType::POINT) << c.what;
            EXPECT_EQ(object_construction(e.point), e.wanted) << c.what;
            EXPECT_EQ(get_member(1, e.point).serial, block_.serial) << c.what;
            expect_near(e.at, point_of(e.point));
        }
    }
}

TEST_F(BlockRelationHandlers, TheAnchorIsTiedToTheSecondPlaneOfADimensionMeasuredToIt) {
    // The dimension from x = -30 to a point of the block, the anchor a bare
    // POINT at the base point. Kind 5 (the base point) puts the anchor on
    // the second plane, placed by the dimension's value; kind 24 (a corner)
    // ties a plane through the anchor to the second plane by a free
    // distance and carries the second point on the block.
    const struct {
        const char* what;
        Vec3 to;
        BlockRelationPair pair;
    } cases[] = {
        {"to the base point", make_vec(10, 0, 0), {.node_2 = 1, .kind_2 = 5}},
        {"to a corner", make_vec(20, 10, 0), {.node_2 = 3, .kind_2 = 24}},
    };
    for (const auto& c : cases) {
        load_block({kvtest::line("A1", "0", 50, 50, 60, 50)}, true);
        const std::int32_t dim = add_linear_dimension(-30, c.to.x, 5, c.to.y);
        const ObjectRef second = record(dim).surface_2;
        record_pair(dim, c.pair);
        run_block_relation_handlers(insert_);
        if (c.pair.kind_2 == 5) {
            EXPECT_TRUE(is_member(anchor_, second)) << c.what;
            EXPECT_EQ(record(dim).dimension().point_2.serial, anchor_.serial) << c.what;
            continue;
        }
        ObjectRef tied;
        for (std::int32_t i = 1; i <= member_count(anchor_); ++i)
            if (object_construction(get_member(i, anchor_)) == PLANE_OFFSET) tied = get_member(i, anchor_);
        ASSERT_EQ(object_type(tied), ModelType::PLANE) << c.what;
        EXPECT_NEAR(point_of(anchor_).x, stored_plane(tied).point.x, 1e-9) << c.what;
        EXPECT_EQ(get_member(1, tied).serial, second.serial) << c.what;
        EXPECT_EQ(object_construction(get_member(2, tied)), VALUE_FREE) << c.what;
        EXPECT_EQ(object_construction(record(dim).dimension().point_2), POINT_ON_CURVES) << c.what;
    }
}

TEST_F(BlockRelationHandlers, ADimensionValueFollowingTheAnchorIsMeasuredFromItsFirstPlane) {
    // Kind 24 with an anchor whose own planes are placed already: no tie is
    // made, and the dimension's value becomes the distance of the anchor
    // from the plane the second plane is offset from. Measured from the
    // second plane itself, the value would depend on itself.
    load_block({kvtest::line("A1", "0", 50, 50, 60, 50)});
    const std::int32_t dim = add_linear_dimension(-30, 20, 5, 10);
    const ObjectRef value = record(dim).object;
    record_pair(dim, {.node_2 = 3, .kind_2 = 24});
    run_block_relation_handlers(insert_);
    EXPECT_EQ(object_construction(value), VALUE_POINT_PLANE);
    EXPECT_EQ(get_member(1, value).serial, record(dim).surface_1.serial);
    EXPECT_EQ(get_member(2, value).serial, anchor_.serial);
}

TEST_F(BlockRelationHandlers, APlaneIsNeverTiedToItself) {
    // The anchor lies on a free plane: the plane through it is that plane,
    // which takes the anchor instead of becoming an offset of itself.
    load_block({kvtest::line("A1", "0", 50, 50, 60, 50)}, true);
    const ObjectRef plane = x_plane(10);
    EXPECT_EQ(tie_anchor_to_plane(0, anchor_, plane, block_), 1);
    EXPECT_EQ(object_construction(plane), CONSTRUCTION_UNDEFINED);
    EXPECT_TRUE(is_member(anchor_, plane));
    // An anchor with its three planes already holds one equal to the plane:
    // nothing is tied and nothing is made.
    const ObjectRef other = create_point(1, make_vec(10, 0, 0));
    add_planes_to_point(other);
    ObjectRef own;
    ASSERT_EQ(find_anchor_plane_equal(other, plane, &own), 1);
    EXPECT_EQ(tie_anchor_to_plane(0, other, own, block_), 0);
    EXPECT_NE(object_construction(own), PLANE_OFFSET);
}

TEST_F(BlockRelationHandlers, CurveKindsCarryTheFreePlanesOfTheirEnds) {
    // Kind 2 puts a bare anchor on the line through it, kind 21 carries the
    // free planes at both ends of a line between two nodes, kind 19 those of
    // the end at a node, and kind 9 makes an end on an edge the cut of the
    // line's own plane with the block.
    const struct {
        const char* what;
        Vec3 a, b;
        BlockRelationPair pair;
    } cases[] = {
        {"through the base point",
         make_vec(5, -5, 0),
         make_vec(15, 5, 0),
         {.kind_1 = 2, .kind_2 = 2, .node_on_curve = 1}},
        {"both ends at nodes",
         make_vec(10, 0, 0),
         make_vec(20, 10, 0),
         {.node_1 = 1, .node_2 = 3, .kind_1 = 21, .kind_2 = 21}},
        {"end at a node", make_vec(20, 10, 0), make_vec(30, 10, 0), {.node_1 = 3, .kind_1 = 19}},
        {"end at a node, the line through the anchor",
         make_vec(20, 0, 0),
         make_vec(30, 0, 0),
         {.node_1 = 2, .kind_1 = 19}},
        {"end on an edge", make_vec(15, 0, 0), make_vec(15, -10, 0), {.member_1 = 1, .kind_1 = 9}},
    };
    for (const auto& c : cases) {
        load_block({kvtest::line("A1", "0", c.a.x, c.a.y, c.b.x, c.b.y)}, c.pair.kind_1 == 2);
        const std::int32_t index = record_of(line_from(c.a));
        const LineEnds l = line_ends(index);
        const ObjectRef own = side_of(l.line);
        const std::int32_t own_before = object_construction(own);
        // The free planes of the ends that do not hold the anchor.
        std::vector<ObjectRef> free_planes;
        for (const ObjectRef end : {l.start, l.end}) {
            for (std::int32_t i = 1; i <= member_count(end); ++i) {
                const ObjectRef m = get_member(i, end);
                if (object_type(m) == ModelType::PLANE && object_construction(m) == CONSTRUCTION_UNDEFINED &&
                    is_origin_plane(m) == 0 && !is_member(anchor_, m))
                    free_planes.push_back(m);
            }
        }
        record_pair(index, c.pair);
        run_block_relation_handlers(insert_);
        switch (c.pair.kind_1) {
            case 2: EXPECT_TRUE(is_member(anchor_, own)) << c.what; break;
            case 21:
                ASSERT_FALSE(free_planes.empty()) << c.what;
                for (const ObjectRef p : free_planes) EXPECT_TRUE(carried_by_anchor(p)) << c.what;
                break;
            case 19:
                // The line's own plane is carried unless it passes through
                // the anchor; the far end's planes stay free.
                if (c.a.y == 0.0)
                    EXPECT_EQ(object_construction(own), own_before) << c.what;
                else
                    EXPECT_TRUE(carried_by_anchor(own)) << c.what;
                for (const ObjectRef p : free_planes) {
                    if (find_member(l.end, p) > 0 && find_member(l.start, p) == 0) {
                        EXPECT_EQ(object_construction(p), CONSTRUCTION_UNDEFINED) << c.what;
                    }
                }
                break;
            case 9:
                EXPECT_EQ(object_construction(l.start), POINT_CHAIN_CUT) << c.what;
                EXPECT_EQ(object_construction(l.end), POINT_SURFACES) << c.what;
                break;
            default: break;
        }
    }
}

TEST_F(BlockRelationHandlers, KindsRunInTheirOrderOncePerKindOfAPair) {
    // One pair carries kind 21 at end 1 and kind 2 at end 2. Kind 2 runs
    // first and puts the bare anchor on the line's own plane; kind 21 then
    // carries the other free planes of the ends but leaves that plane, now
    // a member of the anchor, as it is.
    load_block({kvtest::line("A1", "0", 10, 0, 20, 10)}, true);
    const std::int32_t index = record_of(line_from(make_vec(10, 0, 0)));
    const LineEnds l = line_ends(index);
    const ObjectRef own = side_of(l.line);
    record_pair(index, {.node_1 = 1, .node_2 = 3, .kind_1 = 21, .kind_2 = 2});
    run_block_relation_handlers(insert_);
    EXPECT_TRUE(is_member(anchor_, own));
    EXPECT_EQ(object_construction(own), CONSTRUCTION_UNDEFINED);
    std::int32_t carried = 0;
    for (std::int32_t i = 1; i <= member_count(l.end); ++i)
        if (carried_by_anchor(get_member(i, l.end))) ++carried;
    EXPECT_GE(carried, 1);
}

TEST_F(BlockRelationHandlers, AKindSwitchedOffIsSkipped) {
    const struct {
        std::int32_t option;
        bool carried;
    } cases[] = {{1, true}, {0, false}};
    for (const auto& c : cases) {
        load_block({kvtest::line("A1", "0", 50, 50, 60, 50)});
        const std::int32_t dim = add_linear_dimension(10, 40, 0, 0);
        record_pair(dim, {.node_1 = 1, .kind_1 = 4});
        set_option(4, c.option);
        run_block_relation_handlers(insert_);
        EXPECT_EQ(carried_by_anchor(record(dim).surface_1), c.carried) << c.option;
        EXPECT_EQ(record(dim).dimension().point_1.serial != 0, c.carried) << c.option;
    }
    set_option(4, 1);
    // Kinds off by default do nothing even when pairs carry them.
    load_block({kvtest::line("A1", "0", 50, 50, 60, 50)});
    const std::int32_t dim = add_linear_dimension(-30, 40, 5, 5);
    std::vector<std::int32_t> before;
    for (std::int32_t i = 1; i <= member_count(anchor_); ++i)
        before.push_back(object_construction(get_member(i, anchor_)));
    record_pair(dim, {.plane_node = 1, .kind_2 = 6});
    run_block_relation_handlers(insert_);
    for (std::int32_t i = 1; i <= member_count(anchor_); ++i)
        EXPECT_EQ(object_construction(get_member(i, anchor_)), before[static_cast<std::size_t>(i - 1)]) << i;
    EXPECT_EQ(object_construction(record(dim).surface_2), PLANE_OFFSET);
}

TEST_F(BlockRelationHandlers, APlaneIsCarriedByTheAnchorByItsDistance) {
    load_block({kvtest::line("A1", "0", 50, 50, 60, 50)});
    const ObjectRef own = get_member(1, anchor_);
    const ObjectRef through_free = x_plane(10);
    const ObjectRef through_defined = x_plane(10);
    define_carried_plane(through_defined, block_);
    const ObjectRef far_defined = x_plane(30);
    define_plane_through_point(far_defined, create_point(1, make_vec(30, 0, 0)));
    const struct {
        const char* what;
        ObjectRef plane;
        std::int32_t before;
        bool carried;
    } cases[] = {
        {"a member of the anchor", own, object_construction(own), false},
        {"through the anchor, free", through_free, CONSTRUCTION_UNDEFINED, true},
        {"through the anchor, defined", through_defined, PLANE_CARRIED, false},
        {"away from the anchor, defined", far_defined, PLANE_THROUGH_POINT, true},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(carry_plane_by_point(0, c.plane, anchor_, block_), 0) << c.what;
        EXPECT_EQ(carried_by_anchor(c.plane), c.carried) << c.what;
        if (!c.carried) {
            EXPECT_EQ(object_construction(c.plane), c.before) << c.what;
        }
    }
}

}  // namespace
}  // namespace kv::test
