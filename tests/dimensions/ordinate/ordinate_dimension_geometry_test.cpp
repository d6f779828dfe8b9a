// Ordinate dimensions on hand-built models: the measured axis by type and
// rotation, the value read, and the datum and feature planes, points and
// value item the load places, down to a change of the value moving the
// feature plane.
#include "dimensions/ordinate/ordinate_dimension_geometry.h"

#include "foundation/core/run_flags.h"
#include "foundation/runtime/break_gates.h"
#include "model/evaluation.h"
#include "model/members.h"
#include "model/objects/plane_chains.h"
#include "model/objects/value_items.h"
#include "tests/support/dimensions/dimension_model_fixture.h"

namespace kv::test {
namespace {

class OrdinateTest : public DimensionModelTest {
protected:
    // A feature at (30, 5) measured from the datum (10, 2), its jogged leader
    // ending at (33, 20).
    std::int32_t ordinate(std::int32_t type, double rotation = 0.0) {
        const std::int32_t index = add_dimension(type, {{10, {10, 2, 0}}, {13, {30, 5, 0}}, {14, {33, 20, 0}}});
        rec(index).dimension().text_direction = rotation;
        return index;
    }
    static double value_of(ObjectRef item) { return eval_value(item).value; }
    static ValueKind kind_of(ObjectRef item) { return eval_value(item).dimension_kind; }
    // The value items of the registry.
    static int value_items() {
        int n = 0;
        for (std::int32_t slot = 1; slot <= registry_capacity(); ++slot) {
            const ObjectRef o = object_ref_at_slot(slot);
            if (o.serial > 0 && object_type(o) == ModelType::DIMENSION) ++n;
        }
        return n;
    }
    // A new value for the item, and the model evaluated again.
    static void change_value(ObjectRef item, double value) {
        ValueRecord r{};
        get_dimension_value(&item, &r);
        r.value = value;
        set_dimension_value(&item, &r);
        set_model_values_valid(1, 0);
    }
};

// A Y datum measures along N x x, an X datum along x; a rotation of 90 turns
// the axes by -90 degrees.
TEST_F(OrdinateTest, TheMeasuredAxisFollowsTypeAndRotation) {
    struct Case {
        std::int32_t type;
        double rotation;
        Vec3 axis;
    };
    const Case cases[] = {{6, 0, Y}, {134, 0, Y}, {70, 0, X}, {198, 0, X}, {70, 90, {0, -1, 0}}, {6, 90, X}};
    for (const Case& c : cases) {
        const std::int32_t index = ordinate(c.type, c.rotation);
        PlaneValue datum{}, feature{};
        ordinate_planes(index, &datum, &feature);
        expect_near(c.axis, datum.direction);
        expect_near(c.axis, feature.direction);
        expect_near(Vec3{10, 2, 0}, datum.point);
        expect_near(Vec3{30, 5, 0}, feature.point);
    }
    PlaneValue untouched{Vec3{1, 1, 1}, X};
    ordinate_planes(99, &untouched, &untouched);
    expect_near(Vec3{1, 1, 1}, untouched.point);
}

// The nominal value is the text's, or the signed measured distance; no
// ordinate is deleted, not even one of no length.
TEST_F(OrdinateTest, ReadingKeepsTheTextValueOrMeasures) {
    const std::int32_t x = ordinate(70);
    const std::int32_t y = ordinate(6);
    const std::int32_t given = ordinate(70);
    rec(given).size = 12.5;
    const std::int32_t flat = add_dimension(6, {{10, {0, 4, 0}}, {13, {9, 4, 0}}});
    for (const std::int32_t i : {x, y, given, flat}) measure_ordinate_dimension(i);
    EXPECT_DOUBLE_EQ(20.0, rec(x).size);
    EXPECT_DOUBLE_EQ(3.0, rec(y).size);
    EXPECT_DOUBLE_EQ(12.5, rec(given).size);
    expect_near(X, rec(x).dimension().measure_direction);
    expect_near(Y, rec(y).dimension().measure_direction);
    EXPECT_EQ(EntityKind::DIMENSION, rec(flat).kind);
    EXPECT_DOUBLE_EQ(0.0, rec(flat).size);
}

// Planes, points and a LINEAR item; changing the item moves the feature
// plane and leaves the datum plane.
TEST_F(OrdinateTest, TheLoadOffsetsTheFeaturePlaneFromTheDatumPlane) {
    const std::int32_t index = ordinate(70);
    const std::int32_t linear = add_dimension(0, {{13, {0, 0, 0}}, {14, {5, 0, 0}}, {10, {5, 3, 0}}});
    EXPECT_EQ(0, load_ordinate_dimensions());
    EXPECT_EQ(0, rec(linear).surface_1.serial) << "a linear record is not the step's";

    const EntityRecord& r = rec(index);
    const ObjectRef a = r.surface_1, b = r.surface_2, item = r.object;
    ASSERT_EQ(ModelType::PLANE, object_type(a));
    ASSERT_EQ(ModelType::PLANE, object_type(b));
    expect_near(X, eval_plane(a).direction);
    EXPECT_DOUBLE_EQ(10.0, eval_plane(a).point.x);
    EXPECT_EQ(PLANE_OFFSET, object_construction(b));
    EXPECT_EQ(item.serial, plane_dimension_value(b).serial);
    EXPECT_EQ(ValueKind::LINEAR, kind_of(item));
    EXPECT_DOUBLE_EQ(20.0, value_of(item));
    EXPECT_EQ(index, object_entity_index(item));
    EXPECT_DOUBLE_EQ(20.0, r.size);
    EXPECT_DOUBLE_EQ(3.0, r.dimension().offsets[1]) << "the leader end from the feature plane";

    // The datum POINT is made on the datum plane, a plane across it and the
    // drawing plane; the leader end is measured from that third plane.
    ASSERT_EQ(ModelType::POINT, object_type(r.dimension().point_1));
    EXPECT_EQ(POINT_SURFACES, object_construction(r.dimension().point_1));
    const ObjectRef third = ordinate_third_surface(index);
    ASSERT_EQ(ModelType::PLANE, object_type(third));
    EXPECT_NEAR(1.0, std::fabs(eval_plane(third).direction.y), 1e-12);
    EXPECT_DOUBLE_EQ(18.0, std::fabs(r.dimension().offsets[3]));
    EXPECT_EQ(0, r.dimension().point_2.serial) << "no POINT lies at the feature";

    change_value(item, 35.0);
    EXPECT_DOUBLE_EQ(45.0, eval_plane(b).point.x);
    EXPECT_DOUBLE_EQ(10.0, eval_plane(a).point.x);
}

// A feature on the datum plane gets a coincident plane of its own, tied to
// the datum plane by a LINEAR item of 0 that becomes the dimension's object.
TEST_F(OrdinateTest, AFeatureOnTheDatumPlaneGetsAPlaneOfItsOwn) {
    const std::int32_t index = add_dimension(70, {{10, {10, 2, 0}}, {13, {10, 8, 0}}, {14, {10, 20, 0}}});
    load_ordinate_dimension(index);
    const EntityRecord& r = rec(index);
    ASSERT_EQ(ModelType::PLANE, object_type(r.surface_2));
    EXPECT_NE(r.surface_1.serial, r.surface_2.serial);
    EXPECT_EQ(r.object.serial, plane_dimension_value(r.surface_2).serial);
    EXPECT_EQ(ValueKind::LINEAR, kind_of(r.object));
    EXPECT_DOUBLE_EQ(0.0, value_of(r.object));
    EXPECT_EQ(index, object_entity_index(r.object));
    change_value(r.object, 4.0);
    EXPECT_DOUBLE_EQ(14.0, eval_plane(r.surface_2).point.x);
}

// A POINT at the datum is reused: no third plane, no offset from one.
TEST_F(OrdinateTest, APointAtTheDatumIsReused) {
    const ObjectRef datum = model_point({10, 2, 0});
    const ObjectRef feature = model_point({30, 5, 0});
    const std::int32_t index = ordinate(6);
    place_ordinate_planes(index);
    const EntityRecord& r = rec(index);
    EXPECT_EQ(datum.serial, r.dimension().point_1.serial);
    EXPECT_EQ(feature.serial, r.dimension().point_2.serial);
    EXPECT_EQ(0, ordinate_third_surface(index).serial);
    EXPECT_DOUBLE_EQ(0.0, r.dimension().offsets[3]);
    EXPECT_DOUBLE_EQ(15.0, r.dimension().offsets[1]);
    EXPECT_DOUBLE_EQ(3.0, r.size);
}

// A feature plane that is a part-origin plane is measured the other way:
// the datum plane is driven from it, and the record keeps its surfaces.
TEST_F(OrdinateTest, APartOriginFeaturePlaneDrivesTheDatumPlane) {
    const ObjectRef origin_x = plane_at({30, 0, 0}, X);
    set_part_origins(model_point({30, 5, 0}), origin_x, plane_at({30, 5, 0}, Y), drawing_plane);
    const std::int32_t index = ordinate(70);
    load_ordinate_dimension(index);
    const EntityRecord& r = rec(index);
    EXPECT_EQ(origin_x.serial, r.surface_2.serial);
    EXPECT_EQ(PLANE_OFFSET, object_construction(r.surface_1));
    EXPECT_EQ(CONSTRUCTION_UNDEFINED, object_construction(origin_x));
    EXPECT_DOUBLE_EQ(20.0, value_of(r.object));
    change_value(r.object, 25.0);
    EXPECT_DOUBLE_EQ(5.0, eval_plane(r.surface_1).point.x);
    clear_part_origins();
}

// A feature plane that another item drives leaves the dimension without an
// item of its own.
TEST_F(OrdinateTest, ADrivenFeaturePlaneGetsNoSecondItem) {
    const ObjectRef base = plane_at({0, 0, 0}, X);
    const ObjectRef feature = plane_at({30, 0, 0}, X);
    ASSERT_EQ(1, define_offset_plane(0, feature, base, value_item(30.0)));
    const std::int32_t index = ordinate(70);
    load_ordinate_dimension(index);
    EXPECT_EQ(feature.serial, rec(index).surface_2.serial);
    EXPECT_EQ(0, rec(index).object.serial);
}

// Planes already on one chain refuse the offset: the LINEAR item made for
// it is deleted and the dimension measures the planes instead of claiming a
// value that drives nothing.
TEST_F(OrdinateTest, PlanesOnOneChainGetAMeasuredItem) {
    const ObjectRef feature = plane_at({30, 0, 0}, X);
    const ObjectRef datum = plane_at({10, 0, 0}, X);
    ASSERT_EQ(1, define_offset_plane(0, datum, feature, value_item(-20.0)));
    const std::int32_t index = ordinate(70);
    const int before = value_items();
    load_ordinate_dimension(index);
    const EntityRecord& r = rec(index);
    EXPECT_EQ(datum.serial, r.surface_1.serial);
    EXPECT_EQ(feature.serial, r.surface_2.serial);
    ASSERT_EQ(ModelType::DIMENSION, object_type(r.object));
    EXPECT_EQ(ValueKind::LINEAR_SIZE, kind_of(r.object));
    EXPECT_EQ(VALUE_MEASURED, object_construction(r.object));
    EXPECT_EQ(CONSTRUCTION_UNDEFINED, object_construction(feature)) << "the feature plane stays free";
    EXPECT_EQ(before + 1, value_items()) << "the measured item alone: no LINEAR item left behind";
}

// A break raised before the step stops it at its first gate: the flag is
// returned and nothing is placed.
TEST_F(OrdinateTest, ABreakStopsTheStep) {
    const std::int32_t index = ordinate(70);
    set_breaks_allowed(1);
    set_abort_flag(1);
    const std::int32_t stop = load_ordinate_dimensions();
    set_breaks_allowed(0);
    set_abort_flag(0);
    EXPECT_NE(0, stop);
    EXPECT_EQ(0, rec(index).surface_1.serial);
    EXPECT_EQ(0, rec(index).object.serial);
}

}  // namespace
}  // namespace kv::test
