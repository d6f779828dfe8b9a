// The arcs of each cylinder as gathered in one pass answer what the walk of
// next_dependent over the cylinder (and the registry's general index of
// dependents) answers: the same arcs, once each with the place of the first
// member naming the cylinder, in registry order, also when freed slots put
// later arcs before earlier ones and when lines name cylinders too.
#include "drawing/complete/cylinder_arc_index.h"

#include <gtest/gtest.h>

#include <random>
#include <vector>

#include "foundation/geometry/arcs.h"
#include "model/members.h"
#include "model/object_registry.h"
#include "model/object_types.h"
#include "model/objects/arc_objects.h"
#include "model/objects/line_objects.h"
#include "tests/support/model/object_fixture.h"

namespace kv::test {
namespace {

class CylinderArcIndexTest : public ObjectTest {
protected:
    void SetUp() override {
        ObjectTest::SetUp();
        set_registry_current_model(1);
    }
};

std::vector<ObjectRef> arcs_by_walk(ObjectRef cylinder) {
    std::vector<ObjectRef> arcs;
    std::int32_t cursor = 0;
    ObjectRef arc;
    while (next_dependent(cylinder, ModelType::ARC, &arc, &cursor) != 0) arcs.push_back(arc);
    return arcs;
}

void expect_same(const std::vector<ObjectRef>& want, std::span<const ObjectRef> got, std::int32_t cylinder,
                 const char* what) {
    ASSERT_EQ(got.size(), want.size()) << what << ", cylinder " << cylinder;
    for (std::size_t k = 0; k < want.size(); ++k) {
        EXPECT_EQ(got[k].model, want[k].model) << what << ", cylinder " << cylinder << " arc " << k;
        EXPECT_EQ(got[k].serial, want[k].serial) << what << ", cylinder " << cylinder << " arc " << k;
        EXPECT_EQ(got[k].aux, want[k].aux) << what << ", cylinder " << cylinder << " arc " << k;
        EXPECT_EQ(got[k].registry_hint, want[k].registry_hint) << what << ", cylinder " << cylinder << " arc " << k;
        EXPECT_EQ(got[k].store_hint, want[k].store_hint) << what << ", cylinder " << cylinder << " arc " << k;
    }
}

TEST_F(CylinderArcIndexTest, ArcsOfEachCylinderAreTheOnesTheWalkOfDependentsFinds) {
    std::mt19937 random(1612);
    std::vector<ObjectRef> cylinders, others, spare;
    for (int i = 0; i < 30; ++i) {
        cylinders.push_back(cylinder_at(make_vec(i % 5, i / 5, 0), 1 + i % 3));
        others.push_back(plane_at(make_vec(i, 0, 0), X));
        others.push_back(point_at(make_vec(i, i, 0)));
        spare.push_back(plane_at(make_vec(0, i, 0), Y));
    }
    const auto pick = [&](int percent_cylinder) {
        if (static_cast<int>(random() % 100) < percent_cylinder) return cylinders[random() % cylinders.size()];
        if (random() % 8 == 0) return ObjectRef{};
        return others[random() % others.size()];
    };
    const auto make_arc = [&] {
        const ObjectRef arc = create_circle_item(1, arc_from_circle(O, Z, 1 + random() % 4));
        ObjectRef parents[7];
        for (int m = 1; m <= 6; ++m) parents[m] = pick(25);
        // Now and then the same cylinder twice in one arc.
        if (random() % 5 == 0) parents[6] = parents[5] = cylinders[random() % cylinders.size()];
        set_object_definition(arc, ARC_SIX_PARENTS, 6, parents);
    };
    for (int i = 0; i < 120; ++i) make_arc();
    // Lines that name cylinders are no arcs of them.
    for (int i = 0; i < 20; ++i) {
        const ObjectRef line = create_line(1, LineValue{make_vec(i, 0, 0), X});
        ObjectRef parents[3] = {ObjectRef{}, cylinders[random() % cylinders.size()], pick(50)};
        set_object_definition(line, LINE_TWO_POINTS, 2, parents);
    }
    // Freed slots among the early ones, handed out again once the registry
    // is full: arcs made later take them and so stand before earlier ones.
    for (std::size_t i = 0; i < spare.size(); i += 2) ASSERT_EQ(delete_object(spare[i]), 1);
    while (registry_used() < registry_capacity()) plane_at(O, Z);
    for (int i = 0; i < 60; ++i) make_arc();

    CylinderArcIndex index;
    index.build();
    DependentIndex general;
    general.build(ModelType::ARC);
    std::size_t shared = 0, out_of_order = 0;
    std::int32_t cursor = 0;
    ObjectRef cylinder;
    while (next_object_of_type(ModelType::CYLINDER, &cursor, &cylinder) != 0) {
        const std::vector<ObjectRef> want = arcs_by_walk(cylinder);
        expect_same(want, index.of(cylinder), cylinder.serial, "walk");
        expect_same(general.of(cylinder), index.of(cylinder), cylinder.serial, "general index");
        if (want.size() > 1) ++shared;
        for (std::size_t k = 1; k < want.size(); ++k)
            if (want[k].serial < want[k - 1].serial) ++out_of_order;
    }
    EXPECT_GT(shared, 10u) << "cylinders should carry several arcs";
    EXPECT_GT(out_of_order, 0u) << "freed slots should put later arcs first somewhere";
    // Anything that was no cylinder when the index was built has no arcs.
    EXPECT_TRUE(index.of(others.front()).empty());
    EXPECT_TRUE(index.of(ObjectRef{}).empty());
}

}  // namespace
}  // namespace kv::test
