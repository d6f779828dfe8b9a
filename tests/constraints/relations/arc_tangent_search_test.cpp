// The planes-to-arcs step through its index against the walk over every
// record and plane: on a drawing of many look-alike circles and arcs with
// touching and passing lines, dimensions whose extension lines touch them
// and free planes (some slanted, some far), both make the same relations and
// objects, count the same single tangencies, prefilter answers and loop
// gates, also when a user break stops the step part way.
#include "constraints/relations/arc_tangent_search.h"

#include <string>
#include <vector>

#include "constraints/constraint_count.h"
#include "constraints/contact/curve_contact.h"
#include "foundation/runtime/break_gates.h"
#include "foundation/runtime/options_timing.h"
#include "host/files/path_map.h"
#include "model/entity_table.h"
#include "model/extents.h"
#include "model/object_registry.h"
#include "tests/support/constraints/walk_outcome.h"
#include "tests/support/drawing/completion_fixture.h"
#include "tests/support/temp_dir.h"

namespace kv::test {
namespace {

using kvtest::circle;
using kvtest::line;

Vec3 at(double x, double y) { return make_vec(x, y, 0); }

std::int32_t objects_of(ModelType type) {
    std::int32_t n = 0, cursor = 0;
    ObjectRef x;
    while (next_object_of_type(type, &cursor, &x) == 1) ++n;
    return n;
}

struct Outcome {
    std::int32_t pairs = 0, singles = 0, constraints = 0, planes = 0, items = 0;
    std::int32_t gates = 0, last_site = 0;
    std::int64_t refused = 0, passed = 0;
    std::vector<std::vector<std::int32_t>> centre_members;

    bool operator==(const Outcome&) const = default;
};

class ArcTangentSearchTest : public CompletionTest {
protected:
    void TearDown() override {
        set_break_query({});
        reset_break_gates();
        reset_user_break();
        set_breaks_allowed(0);
        set_option(kTouchExtentsOption, option_);
        CompletionTest::TearDown();
    }

    // A linear dimension record between the two planes with its
    // extension-line origins.
    static void add_linear_dimension(ObjectRef s1, ObjectRef s2, Vec3 origin_1, Vec3 origin_2) {
        static std::int32_t next_name = 1;
        const std::int32_t index = add_entity(EntityName{{next_name++, 91}});
        EntityRecord& r = *entity_record(index);
        set_entity_kind(index, EntityKind::DIMENSION);
        r.dimension().dimension_type = 0;
        r.surface_1 = s1;
        r.surface_2 = s2;
        for (int slot = 0; slot < 7; ++slot) set_entity_point(index, slot, O);
        set_entity_point(index, 3, origin_1);
        set_entity_point(index, 4, origin_2);
    }

    // Cells of a grid, each a circle or an arc of radius 5 with what may
    // touch it: a line along its bottom, one along its top, one passing
    // clear, a second piece on its cylinder, a dimension from its side to a plane clear of it, free
    // planes touching it or slanted past it. Then the prefilter's boxes.
    void load_grid() {
        std::vector<kvtest::Groups> entities;
        std::vector<std::string> names;
        for (int i = 0; i < 400; ++i) names.push_back("E" + std::to_string(i));
        std::size_t name = 0;
        const auto next = [&] { return names[name++].c_str(); };
        for (int i = 0; i < 30; ++i) {
            const double x = 40.0 * (i % 6), y = 40.0 * (i / 6);
            if (i % 4 == 3) {
                entities.push_back(arc(next(), x, y, 5, 10, 80));
                if (i % 8 == 3) entities.push_back(arc(next(), x, y, 5, 190, 260));
            } else {
                entities.push_back(circle(next(), "0", x, y, 5));
            }
            if (i % 3 != 1) entities.push_back(line(next(), "0", x - 8, y - 5, x + 8, y - 5));
            if (i % 5 == 0) entities.push_back(line(next(), "0", x - 8, y + 5, x + 8, y + 5));
            entities.push_back(line(next(), "0", x + 12, y - 9, x + 18, y + 9));
        }
        load_case(kvtest::entities_drawing(entities));
        for (int i = 0; i < 30; ++i) {
            const double x = 40.0 * (i % 6), y = 40.0 * (i / 6);
            if (i % 7 == 2) {
                add_linear_dimension(plane_at(at(x - 5, y), X), plane_at(at(x + 9, y), X), at(x - 5, y), at(x + 9, y));
            }
            if (i % 6 == 4) plane_at(at(x, y + 5), Y);
            if (i % 5 == 2) plane_at(at(x + 3.5355339059327378, y + 3.5355339059327378), make_vec(0.6, 0.8, 0));
        }
        set_option(kTouchExtentsOption, 1);
        set_extent_frames(Axis{at(0, 0), X}, Axis{at(0, 0), Y}, Axis{at(0, 0), make_vec(0, 0, 1)});
        for (const std::int32_t i : indices_) {
            ObjectRef object = record(i).object;
            if (object_type(object) == ModelType::ARC) widen_extents_by_arc(object, stored_arc(object));
            if (object_type(object) == ModelType::LINE) {
                LineValue l{};
                get_line(&object, &l);
                widen_extents_by_segment(object, l.point, l.direction);
            }
        }
        save_all_geometry(1);
    }

    // The step over the grid's curves, stopped by a user break at the given
    // poll of the host (0: none).
    Outcome run(ArcTangentWalk walk, int break_at_poll) {
        load_grid();
        CurveList list;
        collect_curves(list);
        reset_break_gates();
        reset_user_break();
        // Breaks allowed, so that the gates count; the host answers a break
        // at the chosen poll only.
        int polls = 0;
        set_breaks_allowed(1);
        set_break_query({[&] { return ++polls == break_at_poll ? 1 : 0; }, [] { return 0; }});
        dimension_constraint_count() = 0;
        const ExtentCounters before = extent_counters();
        const std::int32_t planes = objects_of(ModelType::PLANE);
        const std::int32_t items = objects_of(ModelType::DIMENSION);
        Outcome o;
        o.pairs = constrain_tangent_planes_to_arcs(list, &o.singles, walk);
        o.constraints = dimension_constraint_count();
        o.gates = loop_gate_count();
        o.last_site = last_loop_site();
        set_break_query({});
        set_breaks_allowed(0);
        o.planes = objects_of(ModelType::PLANE) - planes;
        o.items = objects_of(ModelType::DIMENSION) - items;
        o.refused = extent_counters().plane_rejected - before.plane_rejected;
        o.passed = extent_counters().plane_passed - before.plane_passed;
        o.centre_members = kvtest::arc_centre_members(list);
        return o;
    }

    int option_ = option_enabled(kTouchExtentsOption);
};

TEST_F(ArcTangentSearchTest, TheIndexedStepDoesWhatTheFullWalkDoes) {
    const Outcome full = run(ArcTangentWalk::Full, 0);
    ASSERT_GT(full.pairs, 0);
    ASSERT_GT(full.singles, 0) << "the dimension surfaces must be made tangent on their own";
    ASSERT_GT(full.refused, 0) << "the prefilter must turn lines down for the index to skip them";
    const Outcome indexed = run(ArcTangentWalk::Indexed, 0);
    EXPECT_EQ(indexed.pairs, full.pairs);
    EXPECT_EQ(indexed.singles, full.singles);
    EXPECT_EQ(indexed.constraints, full.constraints);
    EXPECT_EQ(indexed.planes, full.planes);
    EXPECT_EQ(indexed.items, full.items);
    EXPECT_EQ(indexed.gates, full.gates);
    EXPECT_EQ(indexed.refused, full.refused);
    EXPECT_EQ(indexed.passed, full.passed);
    EXPECT_EQ(indexed.centre_members, full.centre_members);
}

// A break at the first poll, in the middle of the walks and near their end:
// both stop at the same gate with the same work done.
TEST_F(ArcTangentSearchTest, ABreakStopsBothWalksAtTheSameGate) {
    const Outcome whole = run(ArcTangentWalk::Full, 0);
    // A break shows its progress line through the host's files.
    kvtest::TempDir root("arc_tangent_break_root");
    host::set_root(root.path());
    const int polls = whole.gates / kPollInterval;
    ASSERT_GT(polls, 4);
    for (const int at_poll : {1, polls / 2, polls - 1}) {
        const Outcome full = run(ArcTangentWalk::Full, at_poll);
        const Outcome indexed = run(ArcTangentWalk::Indexed, at_poll);
        EXPECT_LT(full.gates, whole.gates) << "poll " << at_poll;
        EXPECT_TRUE(indexed == full) << "poll " << at_poll << ": pairs " << indexed.pairs << " / " << full.pairs
                                     << ", gates " << indexed.gates << " / " << full.gates << ", refused "
                                     << indexed.refused << " / " << full.refused;
    }
}

}  // namespace
}  // namespace kv::test
