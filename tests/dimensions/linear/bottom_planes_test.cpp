// Bottom planes and extension lines on hand-built models: the plane at the
// foot of each extension line (shared, from a POINT's own planes, or a
// centre mark's cylinder), the extension-line direction and line, and the
// offsets of the definition points that the write-back re-applies.
#include "dimensions/linear/bottom_planes.h"

#include <cmath>

#include "foundation/core/run_flags.h"
#include "foundation/runtime/break_gates.h"
#include "model/evaluation.h"
#include "tests/support/dimensions/dimension_model_fixture.h"

namespace kv::test {
namespace {

class BottomPlanesTest : public DimensionModelTest {
protected:
    // A linear dimension from (0,0) to (50,0), its line at y 10 and its text
    // at (text_x, 12), measured between the planes x = 0 and x = 50.
    std::int32_t linear_dimension(double text_x = 25.0) {
        const std::int32_t index =
            add_dimension(0, {{10, {50, 10, 0}}, {11, {text_x, 12, 0}}, {13, O}, {14, {50, 0, 0}}});
        rec(index).surface_1 = plane_at(O, X);
        rec(index).surface_2 = plane_at({50, 0, 0}, X);
        return index;
    }
    static const double* offsets(std::int32_t index) { return rec(index).dimension().offsets; }
    static double y_normal(ObjectRef plane) { return eval_plane(plane).direction.y; }
};

// Both extension lines stand on the edge y = 0: one bottom plane, shared,
// and the offsets of every definition point from it.
TEST_F(BottomPlanesTest, ExtensionLinesOnOneEdgeShareItsPlane) {
    const ObjectRef edge = plane_at(O, Y);
    rec(linear_dimension()).dimension().point_1 = model_point(O);
    const std::int32_t index = 1;
    rec(index).dimension().point_2 = model_point({50, 0, 0});
    add_linear_bottom_planes(index);
    const DimensionFields& d = rec(index).dimension();
    EXPECT_EQ(edge.serial, d.bottom_plane_1.serial);
    EXPECT_EQ(edge.serial, d.bottom_plane_2.serial);
    const double expected[7] = {12, 0, 0, 10, 10, 0, -0.5};
    for (int slot = 0; slot < 7; ++slot) EXPECT_DOUBLE_EQ(expected[slot], offsets(index)[slot]) << "slot " << slot;
}

// The text's place between the surfaces: 0 on the second surface, 0.5 in
// magnitude halfway, and 0 (not a division by zero) when the second surface
// lies on the first.
TEST_F(BottomPlanesTest, TheTextPlaceIsAFractionOfTheDistance) {
    struct Case {
        double text_x, second_x, fraction;
    };
    const Case cases[] = {{50, 50, 0.0}, {25, 50, -0.5}, {75, 50, 0.5}, {100, 50, 1.0}, {25, 0, 0.0}};
    for (const Case& c : cases) {
        const std::int32_t index = linear_dimension(c.text_x);
        rec(index).surface_2 = plane_at({c.second_x, 0, 0}, X);
        add_linear_bottom_planes(index);
        EXPECT_DOUBLE_EQ(c.fraction, offsets(index)[6]) << c.text_x << " " << c.second_x;
        EXPECT_TRUE(std::isfinite(offsets(index)[6]));
    }
}

// No POINTs: the bottom planes run along the extension lines through the
// origins, made once and found again.
TEST_F(BottomPlanesTest, WithoutPointsThePlanesFollowTheExtensionLines) {
    const std::int32_t index = linear_dimension();
    add_bottom_planes_to_dimensions();
    const DimensionFields& d = rec(index).dimension();
    ASSERT_EQ(ModelType::PLANE, object_type(d.bottom_plane_1));
    EXPECT_EQ(d.bottom_plane_1.serial, d.bottom_plane_2.serial);
    EXPECT_NEAR(1.0, std::fabs(y_normal(d.bottom_plane_1)), 1e-12);
    EXPECT_DOUBLE_EQ(10.0, std::fabs(offsets(index)[3]));
    EXPECT_DOUBLE_EQ(10.0, std::fabs(offsets(index)[4]));
    EXPECT_DOUBLE_EQ(12.0, std::fabs(offsets(index)[0]));
}

// A POINT on planes of its own: the bottom is its member parallel to the
// extension line, not a new plane.
TEST_F(BottomPlanesTest, APointsOwnPlaneIsTheBottom) {
    const ObjectRef point = model_point({50, 0, 0});
    const ObjectRef side = plane_at({50, 0, 0}, X);
    const ObjectRef below = plane_at({0, 0, 0}, Y);
    define_point_3_surfaces(point, side, below, drawing_plane);
    const std::int32_t index = linear_dimension();
    rec(index).dimension().point_2 = point;
    add_linear_bottom_planes(index);
    EXPECT_EQ(below.serial, rec(index).dimension().bottom_plane_2.serial);
}

// A centre mark's cylinder at the second origin: the extension line passes
// through the circle's centre projected onto the second surface, and the
// side is measured from there.
TEST_F(BottomPlanesTest, ACentreMarkCylinderIsMeasuredThroughItsCentre) {
    const ObjectRef cylinder = cylinder_at({52, -20, 0}, 5.0);
    const std::int32_t index = linear_dimension();
    rec(index).dimension().bottom_plane_2 = cylinder;
    const Axis line = extension_line(2, index);
    expect_near({50, -20, 0}, line.point);
    EXPECT_NEAR(1.0, std::fabs(line.direction.y), 1e-12);
    add_linear_bottom_planes(index);
    EXPECT_EQ(cylinder.serial, rec(index).dimension().bottom_plane_2.serial) << "the cylinder stays the bottom";
    EXPECT_DOUBLE_EQ(30.0, std::fabs(offsets(index)[4]));
    EXPECT_DOUBLE_EQ(20.0, std::fabs(offsets(index)[2]));
}

// The extension-line direction runs from group 14 to group 10; a dimension
// line through its second origin takes it from the drawing plane and the
// first surface.
TEST_F(BottomPlanesTest, TheExtensionDirectionFallsBackToThePlanes) {
    const std::int32_t index = linear_dimension();
    expect_near(Y, extension_line_direction(index));
    set_entity_point(index, 0, {50, 0, 0});
    expect_near(Y, extension_line_direction(index));  // Z x X
    expect_near(Vec3{}, extension_line_direction(99));
}

// An extension line without a bottom makes its bottom plane and records
// that side's offsets; it then runs from where the three planes meet.
TEST_F(BottomPlanesTest, AnExtensionLineMakesItsMissingBottom) {
    const std::int32_t index = linear_dimension();
    const Axis first = extension_line(1, index);
    ASSERT_EQ(ModelType::PLANE, object_type(rec(index).dimension().bottom_plane_1));
    expect_near(O, first.point);
    EXPECT_NEAR(1.0, std::fabs(first.direction.y), 1e-12);
    EXPECT_DOUBLE_EQ(10.0, std::fabs(offsets(index)[3]));
    const Axis second = extension_line(2, index);
    expect_near({50, 0, 0}, second.point);
    EXPECT_DOUBLE_EQ(0.0, offsets(index)[5]);
    EXPECT_DOUBLE_EQ(12.0, std::fabs(offsets(index)[0]));
    const Axis none = extension_line(3, index);
    expect_near(Vec3{}, none.point);
    expect_near(Vec3{}, none.direction);
}

// The feature side of an ordinate: a POINT at the feature, measured across
// the feature plane; no bottom is stored.
TEST_F(BottomPlanesTest, AnOrdinateFeatureIsMeasuredFromItsPoint) {
    const ObjectRef feature = model_point({30, 5, 0});
    const std::int32_t index = add_dimension(70, {{10, {10, 2, 0}}, {13, {30, 5, 0}}, {14, {33, 20, 0}}});
    rec(index).surface_1 = plane_at({10, 2, 0}, X);
    rec(index).surface_2 = plane_at({30, 5, 0}, X);
    add_bottom_planes_to_dimensions();
    const DimensionFields& d = rec(index).dimension();
    EXPECT_EQ(feature.serial, d.point_2.serial);
    EXPECT_EQ(0, d.bottom_plane_2.serial);
    EXPECT_DOUBLE_EQ(-20.0, d.offsets[5]);
    EXPECT_DOUBLE_EQ(3.0, std::fabs(d.offsets[4]));
    EXPECT_DOUBLE_EQ(15.0, std::fabs(d.offsets[2]));
    EXPECT_DOUBLE_EQ(0.0, d.offsets[6]) << "no centre mark";
}

// A break raised before the step stops it at its first gate.
TEST_F(BottomPlanesTest, ABreakStopsTheStep) {
    const std::int32_t index = linear_dimension();
    set_breaks_allowed(1);
    set_abort_flag(1);
    const std::int32_t stop = add_bottom_planes_to_dimensions();
    set_breaks_allowed(0);
    set_abort_flag(0);
    EXPECT_NE(0, stop);
    EXPECT_EQ(0, rec(index).dimension().bottom_plane_1.serial);
}

}  // namespace
}  // namespace kv::test
