// The dimension steps of the load on hand-made records: equal dimensions of
// the drawing tied so that the later follows the earlier (and marked for
// write-back when their numbers differ), the radial pass keeping radii and
// diameters apart, the acute-angle test of a free angle, and the measured
// surfaces of a linear dimension put in order.
#include "dimensions/load/dimension_load_steps.h"

#include <gtest/gtest.h>

#include <array>
#include <cstdio>
#include <random>
#include <string>
#include <vector>

#include "dimensions/styles/dimension_variables.h"
#include "foundation/geometry/geometry_tolerances.h"
#include "foundation/settings/settings.h"
#include "model/members.h"
#include "model/objects/equal_value_links.h"
#include "model/objects/value_items.h"
#include "model/services/command_services.h"
#include "model/value_tables.h"
#include "tests/support/dimensions/dimension_model_fixture.h"

namespace kv::test {
namespace {

// Fixture for hand-made dimension records. SetUp pins the two length tolerances the cases are
// built around, and dimension_of and follows are the shared means to make a record and to ask
// whether one record's item is tied to another's.
class DimensionLoadStepsTest : public DimensionModelTest {
protected:
    void SetUp() override {
        DimensionModelTest::SetUp();
        // The cases depend on the gap between these two: a difference below 1e-6 counts as the
        // same number, one between 1e-6 and 1e-5 still links but marks the later record for
        // write-back, and a larger one does not link.
        geometry_tolerances().up_length = 1e-5;
        geometry_tolerances().lo_length = 1e-6;
    }
    void TearDown() override {
        // ResetPlanesPutsTheDrivenPlaneSecond installs a callback here, so the table goes back to
        // its defaults and the callback does not outlast its test.
        command_services() = CommandServices{};
        DimensionModelTest::TearDown();
    }
    // A dimension record of the type whose free item holds the value.
    std::int32_t dimension_of(std::int32_t type, double value, ValueKind kind) {
        const std::int32_t index = add_dimension(type, {});
        ObjectRef item = value_item(value);
        ValueRecord r{};
        get_dimension_value(&item, &r);
        // The record is read first and only its kind changed, so the value given to value_item is
        // written back untouched.
        r.dimension_kind = kind;
        set_dimension_value(&item, &r);
        // Current and saved value start out equal, so a later difference comes from the step under
        // test.
        set_saved_dimension_value(&item, &r);
        rec(index).object = item;
        EXPECT_TRUE(create_dimension_variables(index));
        // One common factor for the records made here leaves the value, type and kind as the
        // differences between cases.
        dimension_variables(index)->DIMLFAC = 1.0;
        return index;
    }
    // True when the later item's master is the earlier record's item. The second condition rules
    // out two records that share one item, where the serials would match without a link.
    static bool follows(std::int32_t later, std::int32_t earlier) {
        const ObjectRef master = equal_value_master(rec(later).object);
        return master.serial == rec(earlier).object.serial && master.serial != rec(later).object.serial;
    }
};

TEST_F(DimensionLoadStepsTest, EqualLinearDimensionsFollowTheFirstAndDifferingNumbersAreRewritten) {
    struct Case {
        const char* what;
        double a, b;
        bool linked, marked;
    };
    // In the middle case the numbers differ by 0.000004, which is above the lower tolerance of
    // 0.000001 and below the upper one of 0.00001: linked, and marked. In the last case 0.1 is far
    // past both.
    const Case cases[] = {
        {"equal", 20.0, 20.0, true, false},
        {"within the upper tolerance", 20.0, 20.000004, true, true},
        {"apart", 20.0, 20.1, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Without the reset, the records of the case before, also at 20.0, would be linked too and
        // the count would no longer be 0 or 1.
        reset_entity_table();
        const std::int32_t a = dimension_of(0, c.a, ValueKind::LINEAR);
        const std::int32_t b = dimension_of(0, c.b, ValueKind::LINEAR);
        EXPECT_EQ(link_equal_linear_dimensions(), c.linked ? 1 : 0);
        EXPECT_EQ(follows(b, a), c.linked);
        EXPECT_EQ(rec(b).changed, c.marked ? 1 : 0);
        EXPECT_EQ(rec(a).changed, 0);
    }
    reset_entity_table();
    const std::int32_t first = dimension_of(0, 20.0, ValueKind::LINEAR);
    const std::int32_t second = dimension_of(128, 20.0, ValueKind::LINEAR);
    const std::int32_t third = dimension_of(1, 20.0, ValueKind::LINEAR);
    // Types 0, 128 and 1 are compared in one linear pass. Three equal sizes give two links, since
    // the first has nothing earlier to follow.
    EXPECT_EQ(link_equal_linear_dimensions(), 2);
    EXPECT_TRUE(follows(second, first));
    EXPECT_TRUE(follows(third, first)) << "each follows the first earlier equal item";
}

TEST_F(DimensionLoadStepsTest, AnglesLinkWithinTheAngleToleranceAndRadiiStayApartFromDiameters) {
    const std::int32_t a = dimension_of(2, 30.0, ValueKind::ANGULAR);
    const std::int32_t b = dimension_of(2, 30.0000001, ValueKind::ANGULAR);
    // Type 5 links with type 2 here. Its 0.001 difference is within the angle tolerance but large
    // enough for a write-back mark, while the 0.0000001 of b is not.
    const std::int32_t c = dimension_of(5, 30.001, ValueKind::ANGULAR);
    EXPECT_EQ(link_equal_angular_dimensions(), 2);
    EXPECT_TRUE(follows(b, a));
    EXPECT_TRUE(follows(c, a));
    EXPECT_EQ(rec(b).changed, 0);
    EXPECT_EQ(rec(c).changed, 1);

    reset_entity_table();
    // Both numbers are 5.0, so it cannot be the size that keeps the two records apart.
    dimension_of(4, 5.0, ValueKind::RADIAL);
    dimension_of(3, 5.0, ValueKind::DIAMETRAL);
    EXPECT_EQ(link_equal_radial_dimensions(), 0) << "a radius and a diameter of one circle";
}

TEST_F(DimensionLoadStepsTest, AFreeAngleIsTestedByItsAcuteEquivalent) {
    ObjectRef item = value_item(120.0);
    ValueRecord r{};
    get_dimension_value(&item, &r);
    r.display_class = 103;
    // The acute equivalent of 120 is 180 - 120 = 60, so this secondary value agrees with the angle
    // and the result is 0, with the item marked visited.
    r.secondary_value = 60.0;
    set_dimension_value(&item, &r);
    EXPECT_EQ(value_not_to_dim(item), 0);
    EXPECT_EQ(is_object_visited(item), 1);
    // 50 no longer equals 180 - 120, and nothing else in the record changes, so the result turns
    // to 1.
    r.secondary_value = 50.0;
    set_dimension_value(&item, &r);
    EXPECT_EQ(value_not_to_dim(item), 1);
}

TEST_F(DimensionLoadStepsTest, ResetPlanesPutsTheDrivenPlaneSecond) {
    const ObjectRef base = plane_at(O, X);
    const ObjectRef driven = plane_at(Vec3{50, 0, 0}, X);
    const std::int32_t index = dimension_of(0, 50.0, ValueKind::LINEAR);
    // The driven plane is placed from the base by the dimension's own item. The rest of the test
    // depends on that relation, hence the assertion.
    ASSERT_EQ(define_offset_plane(0, driven, base, rec(index).object), 1);
    // The lambda captures nothing and so cannot read an automatic local; a static one is within
    // its reach. It is assigned on its own line because a static initializer runs once and would
    // keep an old plane if the test were repeated in one process.
    static ObjectRef g_driven;
    g_driven = driven;
    command_services().dimension_counterpart = [](ObjectRef) { return g_driven; };
    // Point 3 belongs to surface_1 and point 4 to surface_2, so the record starts consistent but
    // with the driven plane first. A swap has to move points and surfaces together.
    set_entity_point(index, 3, Vec3{50, 0, 0});
    set_entity_point(index, 4, Vec3{0, 0, 0});
    rec(index).surface_1 = driven;
    rec(index).surface_2 = base;
    // Set beforehand so that the check below can see the swap clear it.
    rec(index).dimension().completion_mark = 1;

    reset_planes();
    EXPECT_EQ(rec(index).surface_2.serial, driven.serial);
    EXPECT_EQ(rec(index).surface_1.serial, base.serial);
    EXPECT_EQ(rec(index).point_block[3].x, 0.0) << "the origins changed places";
    EXPECT_EQ(rec(index).point_block[4].x, 50.0);
    EXPECT_EQ(rec(index).dimension().legs_swapped, 1);
    EXPECT_EQ(rec(index).dimension().completion_mark, 0);

    // A second call must not toggle: legs_swapped stays 1 and the origins do not change back.
    reset_planes();  // already in order: left as it is
    EXPECT_EQ(rec(index).dimension().legs_swapped, 1);
    EXPECT_EQ(rec(index).point_block[4].x, 50.0);
}

// One item of the drawing the search test makes: a dimension record's item,
// or a free item drawn by no record (type -1).
struct SizePlan {
    std::int32_t type;
    ValueKind kind;
    double value, secondary, dimlfac;
    std::int32_t tag;
    // How the item starts: Free as sized_item makes it, AlreadyLinked tied to an earlier item
    // before the search, DefinedFree given the VALUE_FREE construction, SharesPrevious with no
    // item of its own but the one before it.
    enum State { Free, AlreadyLinked, DefinedFree, SharesPrevious } state;
};

// Sizes at and near the tolerances of lengths (1e-5, 1e-6) and angles (1
// degree): equal, within the lower, within the upper, at and past it, half
// and double under another scale.
std::vector<SizePlan> size_plans(unsigned seed, int n) {
    std::mt19937 rng(seed);
    // A draw is uniform over the list entries, so repeating an entry raises its weight: 0.0 is two
    // of the ten length offsets, and Free is five of the eight states.
    auto pick = [&rng](const auto& list) { return list[rng() % std::size(list)]; };
    const std::int32_t types[] = {0, 1, 128, 129, 2, 5, 130, 133, 3, 4, 131, 132, 6, -1, -1};
    const double lengths[] = {10.0, 20.0, 30.5};
    const double angles[] = {30.0, 45.0, 90.0};
    const double length_offsets[] = {0.0, 0.0, 5e-7, -5e-7, 5e-6, -9e-6, 1e-5, -1e-5, 1.5e-5, 3e-5};
    const double angle_offsets[] = {0.0, 0.0, 1e-7, 1e-5, 0.5, -0.9, 1.0, 1.5, -2.5};
    const double factors[] = {1.0, 1.0, 1.0, 2.0, 0.5};
    const std::int32_t tags[] = {0, 1, 4, 5, 10, 3};
    const SizePlan::State states[] = {SizePlan::Free,        SizePlan::Free,          SizePlan::Free,
                                      SizePlan::Free,        SizePlan::Free,          SizePlan::AlreadyLinked,
                                      SizePlan::DefinedFree, SizePlan::SharesPrevious};
    std::vector<SizePlan> plans;
    for (int i = 0; i < n; ++i) {
        SizePlan p{};
        p.type = pick(types);
        const bool angle = p.type == 2 || p.type == 5 || p.type == 130 || p.type == 133;
        // The kind of a non-angular plan is drawn without regard to its type, so a record of type
        // 3 may hold a LINEAR item. Both searches have to treat such mixtures alike.
        p.kind =
            angle
                ? ValueKind::ANGULAR
                : pick(std::array{ValueKind::LINEAR, ValueKind::LINEAR_SIZE, ValueKind::RADIAL, ValueKind::DIAMETRAL});
        // Closeness does not carry over from one pair to the next: 10.000005 and 9.999991 both lie
        // within 0.00001 of 10.0 but are 0.000014 apart. The result therefore depends on which
        // earlier item is found first, and the index must keep that order.
        p.value = angle ? pick(angles) + pick(angle_offsets) : pick(lengths) + pick(length_offsets);
        p.secondary = rng() % 3 == 0 ? p.value / 2.0 : p.value + (angle ? 0.0 : pick(length_offsets));
        p.dimlfac = pick(factors);
        p.tag = pick(tags);
        // The first plan must be Free, because the shared and linked states reach back to an item
        // already made.
        p.state = i == 0 ? SizePlan::Free : pick(states);
        plans.push_back(p);
    }
    return plans;
}

std::string exact(double v) {
    char text[32];
    // Seventeen significant digits tell any two different doubles apart, so equal text means equal
    // numbers, not merely close ones.
    std::snprintf(text, sizeof text, "%.17g", v);
    return text;
}

// What the links left: every value item's construction, parents, flag,
// value and saved value, and every record's write-back mark.
std::vector<std::string> link_listing() {
    std::vector<std::string> lines;
    std::int32_t cursor = 0;
    ObjectRef item{};
    while (next_object_of_type(ModelType::DIMENSION, &cursor, &item) == 1) {
        ValueRecord v{}, saved{};
        get_dimension_value(&item, &v);
        get_saved_dimension_value(&item, &saved);
        std::string line = "item " + std::to_string(item.serial) + " c" + std::to_string(object_construction(item)) +
                           " bit11=" + std::to_string(get_object_bit11(item)) + " v=" + exact(v.value) +
                           " s=" + exact(v.secondary_value) + " saved=" + exact(saved.value) + " parents";
        // Members are counted from 1. Their order is part of the text, so the same parents in
        // another order would show as a difference.
        for (std::int32_t m = 1; m <= member_count(item); ++m) line += " " + std::to_string(get_member(m, item).serial);
        lines.push_back(line);
    }
    for (std::int32_t i = 1; i <= entity_count(); ++i)
        lines.push_back("record " + std::to_string(i) + " changed=" + std::to_string(entity_record(i)->changed) +
                        " flags=" + std::to_string(entity_record(i)->flags));
    return lines;
}

TEST_F(DimensionLoadStepsTest, TheIndexedSearchLinksExactlyWhatTheAllPairsSearchLinks) {
    struct Run {
        std::int32_t count = 0;
        std::vector<std::string> listing;
    };
    // Builds the whole drawing anew for one search, since the search changes the items it links.
    // Starting from the same state lets the serials in the two listings be compared.
    auto run = [this](const std::vector<SizePlan>& plans, LinkSearch search) {
        start_from_module_load();
        ObjectTest::start_model();
        set_registry_current_model(1);
        // Set after the restart, so both searches work with these values whatever the restart
        // leaves in them.
        geometry_tolerances().up_length = 1e-5;
        geometry_tolerances().lo_length = 1e-6;
        settings_state().active.angle_tol = 1.0;
        settings_state().active.switches.assoc_flag = 1;
        settings_state().active.switches.assoc_dims = 1;
        std::vector<ObjectRef> made;
        for (const SizePlan& p : plans) {
            // A shared item keeps the numbers of the plan that made it. The sharing plan adds only
            // its record, with its own type and DIMLFAC.
            ObjectRef item = p.state == SizePlan::SharesPrevious ? made.back() : sized_item(p.value, p.kind);
            if (p.state != SizePlan::SharesPrevious) {
                ValueRecord r{};
                get_dimension_value(&item, &r);
                r.value = p.value;
                r.secondary_value = p.secondary;
                r.tag = p.tag;
                set_dimension_value(&item, &r);
                set_saved_dimension_value(&item, &r);
                set_dimension_value_tag(item, p.tag);
            }
            if (p.type >= 0) {
                const std::int32_t index = add_dimension(p.type, {});
                rec(index).object = item;
                set_object_entity_index(item, index);
                EXPECT_TRUE(create_dimension_variables(index));
                dimension_variables(index)->DIMLFAC = p.dimlfac;
            }
            // The current item is not yet in the list, so the middle entry is an earlier one: with
            // 7 made, it is made[3].
            if (p.state == SizePlan::AlreadyLinked) link_equal_value(0, item, item, made[made.size() / 2]);
            if (p.state == SizePlan::DefinedFree) set_object_construction(item, VALUE_FREE);
            // A shared item is pushed again, which keeps the list in step with the plans.
            made.push_back(item);
        }
        Run r;
        r.count = clone_all_dimensions_with(search);
        r.listing = link_listing();
        return r;
    };
    for (unsigned seed : {1u, 7u, 31u}) {
        SCOPED_TRACE("seed " + std::to_string(seed));
        const std::vector<SizePlan> plans = size_plans(seed, 500);
        const Run all_pairs = run(plans, LinkSearch::AllPairs);
        const Run indexed = run(plans, LinkSearch::Indexed);
        // Guards against an empty success: two searches that link nothing would agree as well.
        EXPECT_GT(all_pairs.count, 50) << "the drawing has many equal sizes";
        EXPECT_EQ(indexed.count, all_pairs.count);
        // The loop below indexes both listings by the length of one, so a difference in length has
        // to stop the test here.
        ASSERT_EQ(indexed.listing.size(), all_pairs.listing.size());
        for (std::size_t k = 0; k < indexed.listing.size(); ++k) EXPECT_EQ(indexed.listing[k], all_pairs.listing[k]);
    }
}

}  // namespace
}  // namespace kv::test
