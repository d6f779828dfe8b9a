// Cylinder records: builders and the comparison by radius magnitude and axis.
#include "foundation/geometry/cylinders.h"

#include <gtest/gtest.h>

#include "foundation/geometry/geometry_tolerances.h"
#include "tests/foundation/geometry/geometry_expect.h"

namespace kv {
namespace {

// Builds cylinder and cone records and checks their fields, then compares pairs of cylinders with
// the library's tolerances and with one given by the caller. The tolerances are shared state that
// the comparison test changes, so the fixture resets them before and after each test and a
// loosened value cannot leak into the next one.
class Cylinders : public ::testing::Test {
protected:
    void SetUp() override { reset_geometry_tolerances(); }
    void TearDown() override { reset_geometry_tolerances(); }
};

TEST_F(Cylinders, Builders) {
    const CylinderRecord e = empty_cylinder_record();
    EXPECT_EQ(e.circular, 1);
    EXPECT_EQ(e.radius1, 0.0);
    EXPECT_TRUE(same_bits(e.axis.direction, {0, 0, 0}));

    const CylinderRecord k = make_cylinder_record(5.0, {1, 1, 1}, {1, 1, 3});
    EXPECT_EQ(k.circular, 1);
    EXPECT_EQ(k.radius1, 5.0);
    EXPECT_EQ(k.radius2, 5.0);
    EXPECT_EQ(k.axis_length, 2.0);
    EXPECT_TRUE(same_bits(k.axis.point, {1, 1, 1}));
    EXPECT_TRUE(same_bits(k.axis.direction, {0, 0, 1}));
    EXPECT_TRUE(same_bits(k.ref_direction, {0, 0, 0}));

    // The record's position comes from the first argument alone, while the last two points give
    // only direction and length: (0,0,0) to (0,3,0) makes (0,1,0) and 3.
    const CylinderRecord c = make_cone_record({7, 8, 9}, 4, 2, {4, 0, 0}, {0, 0, 0}, {0, 3, 0});
    EXPECT_TRUE(same_bits(c.axis.point, {7, 8, 9}));  // not the first axis point
    EXPECT_TRUE(same_bits(c.axis.direction, {0, 1, 0}));
    EXPECT_EQ(c.axis_length, 3.0);
    EXPECT_EQ(c.radius1, 4.0);
    EXPECT_EQ(c.radius2, 2.0);
    EXPECT_TRUE(same_bits(c.ref_direction, {4, 0, 0}));
}

TEST_F(Cylinders, Equality) {
    const CylinderRecord a = make_cylinder_record(2.0, {0, 0, 0}, {0, 0, 1});
    const CylinderRecord minus = make_cylinder_record(-2.0, {0, 0, 0}, {0, 0, 1});
    EXPECT_EQ(cylinders_equal(a, minus), 1);
    // The same axis line walked the other way still coincides.
    EXPECT_EQ(cylinders_equal(a, make_cylinder_record(2.0, {0, 0, 1}, {0, 0, 0})), 1);
    EXPECT_EQ(cylinders_equal(a, make_cylinder_record(2.001, {0, 0, 0}, {0, 0, 1})), 0);
    EXPECT_EQ(cylinders_equal(a, make_cylinder_record(2.0, {0.1, 0, 0}, {0.1, 0, 1})), 0);
    EXPECT_EQ(cylinders_equal_tol(a, make_cylinder_record(2.001, {0, 0, 0}, {0, 0, 1}), 0.01), 1);
    CylinderRecord elliptic = a;
    elliptic.circular = 0;
    // A record not marked circular equals nothing here, not even itself.
    EXPECT_EQ(cylinders_equal(elliptic, elliptic), 0);
    // Without a tolerance argument the comparison follows this shared value, so radii 0.001 apart,
    // unequal above, now match.
    geometry_tolerances().lo_length = 0.01;
    EXPECT_EQ(cylinders_equal(a, make_cylinder_record(2.001, {0, 0, 0}, {0, 0, 1})), 1);
}

}  // namespace
}  // namespace kv
