// The dimension steps of the load on hand-made records: equal dimensions of
// the drawing tied so that the later follows the earlier (and marked for
// write-back when their numbers differ), the radial pass keeping radii and
// diameters apart, the acute-angle test of a free angle, and the measured
// surfaces of a linear dimension put in order.
#include "dimensions/load/dimension_load_steps.h"

#include <gtest/gtest.h>

#include "dimensions/styles/dimension_variables.h"
#include "foundation/geometry/geometry_tolerances.h"
#include "model/objects/equal_value_links.h"
#include "model/services/command_services.h"
#include "model/value_tables.h"
#include "tests/support/dimensions/dimension_model_fixture.h"

namespace kv::test {
namespace {

class DimensionLoadStepsTest : public DimensionModelTest {
protected:
    void SetUp() override {
        DimensionModelTest::SetUp();
        geometry_tolerances().up_length = 1e-5;
        geometry_tolerances().lo_length = 1e-6;
    }
    void TearDown() override {
        command_services() = CommandServices{};
        DimensionModelTest::TearDown();
    }
    // A dimension record of the type whose free item holds the value.
    std::int32_t dimension_of(std::int32_t type, double value, ValueKind kind) {
        const std::int32_t index = add_dimension(type, {});
        ObjectRef item = value_item(value);
        ValueRecord r{};
        get_dimension_value(&item, &r);
        r.dimension_kind = kind;
        set_dimension_value(&item, &r);
        set_saved_dimension_value(&item, &r);
        rec(index).object = item;
        EXPECT_TRUE(create_dimension_variables(index));
        dimension_variables(index)->DIMLFAC = 1.0;
        return index;
    }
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
    const Case cases[] = {
        {"equal", 20.0, 20.0, true, false},
        {"within the upper tolerance", 20.0, 20.000004, true, true},
        {"apart", 20.0, 20.1, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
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
    EXPECT_EQ(link_equal_linear_dimensions(), 2);
    EXPECT_TRUE(follows(second, first));
    EXPECT_TRUE(follows(third, first)) << "each follows the first earlier equal item";
}

TEST_F(DimensionLoadStepsTest, AnglesLinkWithinTheAngleToleranceAndRadiiStayApartFromDiameters) {
    const std::int32_t a = dimension_of(2, 30.0, ValueKind::ANGULAR);
    const std::int32_t b = dimension_of(2, 30.0000001, ValueKind::ANGULAR);
    const std::int32_t c = dimension_of(5, 30.001, ValueKind::ANGULAR);
    EXPECT_EQ(link_equal_angular_dimensions(), 2);
    EXPECT_TRUE(follows(b, a));
    EXPECT_TRUE(follows(c, a));
    EXPECT_EQ(rec(b).changed, 0);
    EXPECT_EQ(rec(c).changed, 1);

    reset_entity_table();
    dimension_of(4, 5.0, ValueKind::RADIAL);
    dimension_of(3, 5.0, ValueKind::DIAMETRAL);
    EXPECT_EQ(link_equal_radial_dimensions(), 0) << "a radius and a diameter of one circle";
}

TEST_F(DimensionLoadStepsTest, AFreeAngleIsTestedByItsAcuteEquivalent) {
    ObjectRef item = value_item(120.0);
    ValueRecord r{};
    get_dimension_value(&item, &r);
    r.display_class = 103;
    r.secondary_value = 60.0;
    set_dimension_value(&item, &r);
    EXPECT_EQ(value_not_to_dim(item), 0);
    EXPECT_EQ(is_object_visited(item), 1);
    r.secondary_value = 50.0;
    set_dimension_value(&item, &r);
    EXPECT_EQ(value_not_to_dim(item), 1);
}

TEST_F(DimensionLoadStepsTest, ResetPlanesPutsTheDrivenPlaneSecond) {
    const ObjectRef base = plane_at(O, X);
    const ObjectRef driven = plane_at(Vec3{50, 0, 0}, X);
    const std::int32_t index = dimension_of(0, 50.0, ValueKind::LINEAR);
    ASSERT_EQ(define_offset_plane(0, driven, base, rec(index).object), 1);
    static ObjectRef g_driven;
    g_driven = driven;
    command_services().dimension_counterpart = [](ObjectRef) { return g_driven; };
    set_entity_point(index, 3, Vec3{50, 0, 0});
    set_entity_point(index, 4, Vec3{0, 0, 0});
    rec(index).surface_1 = driven;
    rec(index).surface_2 = base;
    rec(index).dimension.completion_mark = 1;

    reset_planes();
    EXPECT_EQ(rec(index).surface_2.serial, driven.serial);
    EXPECT_EQ(rec(index).surface_1.serial, base.serial);
    EXPECT_EQ(rec(index).point_block[3].x, 0.0) << "the origins changed places";
    EXPECT_EQ(rec(index).point_block[4].x, 50.0);
    EXPECT_EQ(rec(index).dimension.legs_swapped, 1);
    EXPECT_EQ(rec(index).dimension.completion_mark, 0);

    reset_planes();  // already in order: left as it is
    EXPECT_EQ(rec(index).dimension.legs_swapped, 1);
    EXPECT_EQ(rec(index).point_block[4].x, 50.0);
}

}  // namespace
}  // namespace kv::test
