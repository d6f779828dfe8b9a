// Dependency walks and levels: the examples of plain models, cycles, the
// reference-plane barrier and nesting limit of depends_on, and the
// remembered level walk against the plain one on random graphs.
#include <gtest/gtest.h>

#include <random>

#include "tests/support/model/model_fixture.h"

namespace kv::test {
namespace {

class LevelsTest : public ModelTest {
protected:
    void SetUp() override {
        ModelTest::SetUp();
        init_load_model();
    }
    // A ladder where every rung uses both objects of the rung below.
    struct Ladder {
        ObjectRef bottom[2];
        ObjectRef top;
    };
    static Ladder ladder(int rungs) {
        Ladder l{{make_object(ModelType::PLANE), make_object(ModelType::PLANE)}, {}};
        ObjectRef a = l.bottom[0], b = l.bottom[1];
        for (int i = 0; i < rungs; ++i) {
            const ObjectRef na = make_object(ModelType::PLANE), nb = make_object(ModelType::PLANE);
            define(na, -2006, {a, b});
            define(nb, -2006, {a, b});
            a = na;
            b = nb;
        }
        l.top = a;
        return l;
    }
    static void recompute(bool remembered) {
        reset_level_walks();
        if (remembered)
            compute_object_levels();
        else
            compute_object_levels_literal();
    }
};

TEST_F(LevelsTest, LevelsOfASmallModelWithACycle) {
    const ObjectRef p1 = make_object(ModelType::PLANE);
    const ObjectRef p2 = make_object(ModelType::PLANE);
    const ObjectRef p3 = make_object(ModelType::PLANE);
    const ObjectRef line = make_object(ModelType::LINE);
    const ObjectRef point = make_object(ModelType::POINT);
    define(line, -2146, {p1, p2});
    define(point, -2008, {line, p3});
    // Two constructed planes that are each other's member.
    const ObjectRef c1 = make_object(ModelType::PLANE);
    const ObjectRef c2 = make_object(ModelType::PLANE);
    define(c1, -2006, {c2});
    define(c2, -2006, {c1});
    // A point with five members counts only its first three.
    const ObjectRef far = make_object(ModelType::POINT);
    define(far, -2008, {p1, p2, p3, point, point});
    // A constructed object without members.
    const ObjectRef bare = make_object(ModelType::PLANE);
    define(bare, -2134, {});
    compute_object_levels();
    EXPECT_EQ(object_level(p1), 1);
    EXPECT_EQ(object_level(line), 1);
    EXPECT_EQ(object_level(point), 2);
    EXPECT_EQ(object_level(far), 1);
    EXPECT_EQ(object_level(bare), 0);
    EXPECT_EQ(level_state().cycle_count, 2);
    // The walk from c1 steps into c2 and meets c1 again one step further: the
    // chain is cut there with depth 2.
    EXPECT_EQ(object_level(c1), 2);
    EXPECT_EQ(object_level(c2), 2);
    EXPECT_EQ(level_state().maximum_level, 2);
    EXPECT_EQ(is_on_cycle(c1), 1);
    EXPECT_EQ(is_on_cycle(point), 0);
    // Once computed, the levels stay until the registry is reset.
    define(bare, -2134, {point});
    compute_object_levels();
    EXPECT_EQ(object_level(bare), 0);
    std::vector<std::int32_t> level_two;
    std::int32_t cursor = 0;
    ObjectRef out;
    while (next_object_of_level(2, &cursor, &out)) level_two.push_back(out.serial);
    EXPECT_EQ(level_two, (std::vector<std::int32_t>{point.serial, c1.serial, c2.serial}));
}

TEST_F(LevelsTest, DependsOnStopsAtReferencePlanesAndDeepNesting) {
    const ObjectRef base = make_object(ModelType::PLANE);
    const ObjectRef mid = make_object(ModelType::PLANE);
    const ObjectRef top = make_object(ModelType::POINT);
    define(mid, -2006, {base});
    define(top, -2008, {mid});
    EXPECT_EQ(depends_on(top, base), 1);
    EXPECT_EQ(depends_on(base, top), 0);
    const ObjectRef ref_plane = object_ref_of_serial(2);
    const ObjectRef behind = make_object(ModelType::PLANE);
    define(ref_plane, -2006, {behind});
    const ObjectRef user = make_object(ModelType::PLANE);
    define(user, -2006, {ref_plane});
    EXPECT_EQ(depends_on(user, ref_plane), 1) << "a direct member is found";
    EXPECT_EQ(depends_on(user, behind), 0) << "no walk passes a reference plane";
    // A chain of 30: the walk answers yes once nested deeper than 24 calls.
    std::vector<ObjectRef> chain{make_object(ModelType::PLANE)};
    for (int i = 1; i < 30; ++i) {
        chain.push_back(make_object(ModelType::PLANE));
        define(chain.back(), -2006, {chain[chain.size() - 2]});
    }
    const ObjectRef unrelated = make_object(ModelType::PLANE);
    EXPECT_EQ(depends_on(chain.back(), unrelated), 1);
    EXPECT_EQ(depends_on(chain[20], unrelated), 0);
    EXPECT_EQ(level_state().dependency_nesting, 1);
}

TEST_F(LevelsTest, SharedSubGraphsAreMeasuredOnce) {
    // The plain walk of the ladder would take 2^40 steps.
    const ObjectRef a = ladder(40).top;
    compute_object_levels();
    EXPECT_EQ(object_level(a), 40);
    EXPECT_EQ(level_state().maximum_level, 40);
    EXPECT_EQ(level_state().cycle_count, 0);
}

TEST_F(LevelsTest, ACycleSearchWalksSharedSubGraphsOnce) {
    // The ladder again: the plain search would take 2^40 steps.
    const Ladder l = ladder(40);
    const ObjectRef a = l.top, a0 = l.bottom[0], b0 = l.bottom[1];
    EXPECT_EQ(is_on_cycle(a), 0);
    // The bottom rung tied back to the top: a cycle below every rung.
    define(b0, -2006, {a});
    const std::int32_t cycles = level_state().cycle_count;
    EXPECT_EQ(is_on_cycle(a), 1);
    EXPECT_EQ(is_on_cycle(a0), 0);
    EXPECT_EQ(level_state().cycle_count, cycles + 1);
}

TEST_F(LevelsTest, RememberedWalkEqualsThePlainWalkOnRandomGraphs) {
    std::mt19937 rng(20261214);
    for (int round = 0; round < 300; ++round) {
        start_from_module_load();
        init_load_model();
        const int n = 3 + static_cast<int>(rng() % 12);
        std::vector<ObjectRef> objects;
        for (int i = 0; i < n; ++i) {
            objects.push_back(make_object((rng() % 3 == 0) ? ModelType::POINT : ModelType::PLANE));
        }
        for (const ObjectRef& o : objects) {
            if (rng() % 4 == 0) continue;  // stays unconstructed
            const int members = static_cast<int>(rng() % 6);
            std::vector<ObjectRef> list{ObjectRef{}};
            for (int m = 0; m < members; ++m) {
                const unsigned pick = rng() % 10;
                if (pick == 0)
                    list.push_back(ObjectRef{1, 900, 0, 0, 0});  // absent
                else if (pick == 1)
                    list.push_back(o);  // itself
                else
                    list.push_back(objects[rng() % objects.size()]);
            }
            set_object_definition(o, -2006, members, list.data());
            if (rng() % 5 == 0) set_object_construction(o, CONSTRUCTION_UNDEFINED);
        }
        recompute(false);
        std::vector<std::int32_t> plain;
        for (const ObjectRef& o : objects) plain.push_back(object_level(o));
        const std::int32_t plain_cycles = level_state().cycle_count;
        const std::int32_t plain_max = level_state().maximum_level;
        for (const ObjectRef& o : objects) registry_entry(find_object_slot(o))->level = -7;
        recompute(true);
        for (std::size_t i = 0; i < objects.size(); ++i) {
            ASSERT_EQ(object_level(objects[i]), plain[i]) << "round " << round << " object " << i;
            ASSERT_EQ(is_object_busy(objects[i]), 0);
        }
        ASSERT_EQ(level_state().cycle_count, plain_cycles) << "round " << round;
        ASSERT_EQ(level_state().maximum_level, plain_max) << "round " << round;
        // The cycle search from each object: the answer, the cycles counted
        // and the busy marks left as the plain search leaves them.
        for (std::size_t i = 0; i < objects.size(); ++i) {
            const std::int32_t before = level_state().cycle_count;
            const int plain_answer = is_on_cycle_literal(objects[i]);
            const std::int32_t plain_counted = level_state().cycle_count - before;
            std::vector<int> plain_busy;
            for (const ObjectRef& o : objects) plain_busy.push_back(is_object_busy(o));
            ASSERT_EQ(is_on_cycle(objects[i]), plain_answer) << "round " << round << " object " << i;
            ASSERT_EQ(level_state().cycle_count - before - plain_counted, plain_counted);
            for (std::size_t k = 0; k < objects.size(); ++k) ASSERT_EQ(is_object_busy(objects[k]), plain_busy[k]);
        }
    }
}

TEST_F(LevelsTest, NestingCounterKeepsItsMaximum) {
    recursion_counter(1, 0);
    recursion_counter(1, 0);
    recursion_counter(-1, 0);
    recursion_counter(7, 0);
    EXPECT_EQ(level_state().recursion_depth, 1);
    EXPECT_EQ(level_state().recursion_maximum, 2);
    recursion_counter(0, 0);
    EXPECT_EQ(level_state().recursion_maximum, 0);
}

}  // namespace
}  // namespace kv::test
