// Dimension records asked about their surfaces, the locked-layer mark
// passed from a dimension record to its value item, and the model questions
// of the dimension geometry: aligned surfaces, plane chains, the POINT an
// object stands for and the shared plane through a point.
#include "dimensions/helpers/dimension_helpers.h"

#include <cmath>
#include <vector>

#include "model/members.h"
#include "model/objects/arc_objects.h"
#include "model/objects/construction_helpers.h"
#include "model/objects/cylinder_objects.h"
#include "model/objects/plane_objects.h"
#include "model/refs/object_ref.h"
#include "model/services/command_services.h"
#include "model/services/services.h"
#include "tests/support/model/object_fixture.h"

namespace kv::test {
namespace {

class DimensionHelpersTest : public ModelTest {
protected:
    // A record of the kind and type with the two surfaces; its index.
    static std::int32_t add_record(EntityKind kind, std::int32_t type, ObjectRef s1, ObjectRef s2) {
        static int next_name = 1;
        const std::int32_t index = add_entity(EntityName{{next_name++, 7}});
        EntityRecord* r = entity_record(index);
        set_entity_kind(index, kind);
        r->dimension().dimension_type = type;
        r->surface_1 = s1;
        r->surface_2 = s2;
        return index;
    }
};

// Only linear dimensions (types 0, 1, 128, 129) count, with either surface.
TEST_F(DimensionHelpersTest, SurfaceCountsOnlyWhenALinearDimensionMeasuresIt) {
    // Only the serials are compared: the records hold surfaces of the one model.
    const auto plane = [](std::int32_t serial) { return ObjectRef{1, serial, 0, 0, 0}; };
    const ObjectRef a = plane(11), b = plane(12), c = plane(13), d = plane(14), e = plane(15);
    add_record(EntityKind::DIMENSION, 2, a, b);    // angular: its legs do not count
    add_record(EntityKind::LINE, 0, c, c);         // a line on the plane is no dimension
    add_record(EntityKind::DIMENSION, 129, d, e);  // aligned, text moved by the user
    add_record(EntityKind::DIMENSION, 6, e, c);    // ordinate
    struct Case {
        ObjectRef surface;
        int used;
    };
    const Case cases[] = {{a, 0}, {b, 0}, {c, 0}, {d, 1}, {e, 1}, {ObjectRef{}, 0}};
    for (const Case& k : cases) EXPECT_EQ(dimension_uses_surface(k.surface), k.used) << "serial " << k.surface.serial;

    add_record(EntityKind::DIMENSION, 0, ObjectRef{}, a);
    EXPECT_EQ(dimension_uses_surface(a), 1) << "second surface of a rotated dimension";
    EXPECT_EQ(dimension_uses_surface(ObjectRef{}), 0) << "an unset surface matches nothing";
}

// The value item takes the record's mark both ways; a bad index changes nothing.
TEST_F(DimensionHelpersTest, ValueItemTakesTheLockedLayerMarkOfItsRecord) {
    const ObjectRef item = make_object(ModelType::DIMENSION);
    const std::int32_t index = add_record(EntityKind::DIMENSION, 0, ObjectRef{}, ObjectRef{});
    entity_record(index)->object = item;
    entity_record(index)->locked_layer = 1;
    mark_locked_dimension_value(index);
    EXPECT_EQ(get_object_bit0(item), 1);
    mark_locked_dimension_value(index + 1);
    EXPECT_EQ(get_object_bit0(item), 1);
    entity_record(index)->locked_layer = 0;
    mark_locked_dimension_value(index);
    EXPECT_EQ(get_object_bit0(item), 0);
    // Any mark but 0 counts, not its lowest bit alone.
    entity_record(index)->locked_layer = 2;
    mark_locked_dimension_value(index);
    EXPECT_EQ(get_object_bit0(item), 1);
}

// Planes and lines of model 1 for the geometry questions; the part origin
// is the picked point (1, 2, 0).
class DimensionGeometryTest : public ObjectTest {
protected:
    void SetUp() override {
        ObjectTest::SetUp();
        set_registry_current_model(1);
        command_services().get_picked_origin = [](Vec3* p) {
            *p = Vec3{1, 2, 0};
            return 1;
        };
    }

    static ObjectRef line_at(Vec3 p, Vec3 d) {
        ObjectRef ref = make_object(ModelType::LINE);
        const LineValue v{p, d};
        add_line(&ref, &v);
        return ref;
    }
};

Vec3 in_xy(double degrees) {
    const double a = degrees * kRadiansPerDegree;
    return Vec3{std::cos(a), std::sin(a), 0.0};
}

// Parallel within the sine of the angle tolerance (1 degree), perpendicular
// within the tolerance itself.
TEST_F(DimensionGeometryTest, PlanesAreAlignedWhenParallelOrPerpendicular) {
    const ObjectRef base = plane_at(O, X);
    struct Case {
        double degrees;
        int aligned;
    };
    const Case cases[] = {{0.0, 1},  {0.5, 1},  {5.0, 0},  {45.0, 0},  {80.0, 0},
                          {89.5, 1}, {90.0, 1}, {91.5, 0}, {179.5, 1}, {180.0, 1}};
    for (const Case& c : cases) {
        const ObjectRef other = plane_at(Vec3{0, 0, 3}, in_xy(c.degrees));
        EXPECT_EQ(c.aligned, surfaces_aligned(base, other)) << c.degrees;
        EXPECT_EQ(c.aligned, surfaces_aligned(other, base)) << c.degrees;
    }
}

// A line counts only through the part origin, and only after a plane.
TEST_F(DimensionGeometryTest, APlaneAndALineAreAlignedOnlyThroughThePartOrigin) {
    const ObjectRef plane = plane_at(Vec3{5, 5, 0}, X);
    struct Case {
        const char* label;
        Vec3 point, direction;
        int aligned;
    };
    const Case cases[] = {
        {"perpendicular to the normal, through the origin", {1, 7, 0}, {0, 1, 0}, 1},
        {"along the normal, through the origin", {-4, 2, 0}, {3, 0, 0}, 1},
        {"perpendicular, 0.5 off the origin", {1.5, 7, 0}, {0, 1, 0}, 0},
        {"at 45 degrees, through the origin", {1, 2, 0}, {1, 1, 0}, 0},
    };
    for (const Case& c : cases) EXPECT_EQ(c.aligned, surfaces_aligned(plane, line_at(c.point, c.direction))) << c.label;
    const ObjectRef line = line_at(Vec3{1, 2, 0}, Y);
    EXPECT_EQ(0, surfaces_aligned(line, plane)) << "a line first";
    EXPECT_EQ(0, surfaces_aligned(line, line));
    EXPECT_EQ(0, surfaces_aligned(plane, cylinder_at(O, 2.0)));
    EXPECT_EQ(0, surfaces_aligned(plane, ObjectRef{}));
    EXPECT_EQ(0, surfaces_aligned(ObjectRef{}, plane));
}

// Offset planes, each measured from the one before.
std::vector<ObjectRef> offset_chain(int planes) {
    std::vector<ObjectRef> chain{plane_at(O, X)};
    for (int i = 1; i < planes; ++i) {
        const ObjectRef p = plane_at(Vec3{static_cast<double>(i), 0, 0}, X);
        EXPECT_EQ(1, define_offset_plane(3, p, chain.back(), value_item(1.0)));
        chain.push_back(p);
    }
    return chain;
}

TEST_F(DimensionGeometryTest, PlaneChainReachesThePlanesBelowWithin299Steps) {
    const std::vector<ObjectRef> chain = offset_chain(3);
    const ObjectRef unrelated = plane_at(Vec3{0, 9, 0}, Y);
    struct Case {
        ObjectRef x, plane;
        int reaches;
    };
    const Case cases[] = {{chain[0], chain[2], 1},   {chain[1], chain[2], 1}, {chain[2], chain[2], 0},
                          {chain[2], chain[0], 0},   {chain[0], chain[0], 0}, {unrelated, chain[2], 0},
                          {chain[0], ObjectRef{}, 0}};
    for (const Case& c : cases) {
        EXPECT_EQ(c.reaches, plane_chain_reaches(c.x, c.plane)) << c.x.serial << " from " << c.plane.serial;
    }
    // A chain that runs round: found when on it, else the walk gives up.
    const ObjectRef a = plane_at(O, Z), b = plane_at(Vec3{0, 0, 1}, Z);
    define(a, PLANE_OFFSET, {b, value_item(1.0)});
    define(b, PLANE_OFFSET, {a, value_item(1.0)});
    EXPECT_EQ(1, plane_chain_reaches(b, a));
    EXPECT_EQ(0, plane_chain_reaches(unrelated, a));

    const std::vector<ObjectRef> long_chain = offset_chain(301);
    EXPECT_EQ(1, plane_chain_reaches(long_chain[1], long_chain[300])) << "299 steps";
    EXPECT_EQ(0, plane_chain_reaches(long_chain[0], long_chain[300])) << "300 steps";
}

TEST_F(DimensionGeometryTest, ProbingAPlaneChainAnswersZeroAndChangesNothing) {
    const std::vector<ObjectRef> chain = offset_chain(2);
    const ObjectRef item = get_member(2, chain[1]);
    const std::int32_t dimension = add_entity(EntityName{{77, 1}});
    set_object_entity_index(item, dimension);
    for (ObjectRef plane : {chain[1], chain[0], ObjectRef{}}) EXPECT_EQ(0, probe_plane_chain(plane));
    EXPECT_EQ(chain[0].serial, get_member(1, chain[1]).serial);
    EXPECT_EQ(1.0, stored_value_record(item).value);
}

TEST_F(DimensionGeometryTest, PointObjectIsThePointADimensionOrSurfaceStandsFor) {
    const ObjectRef axis = plane_at(O, Z);
    const ObjectRef point = point_at(Vec3{1, 1, 0});
    // An angle item turning its second leg plane about the vertex POINT.
    const ObjectRef angle = value_item(30.0);
    const ObjectRef vertex = point_at(Vec3{2, 2, 0});
    define_angle_plane(plane_at(Vec3{2, 2, 0}, Y), plane_at(Vec3{2, 2, 0}, X), angle, vertex, axis);
    // An angle item whose plane turns about something that is no POINT.
    const ObjectRef odd_angle = value_item(45.0);
    define_angle_plane(plane_at(O, Y), plane_at(O, X), odd_angle, axis, axis);
    // A radius item sizing a cylinder, and the cylinder itself.
    const ObjectRef radius = value_item(4.0);
    const ObjectRef centre = point_at(Vec3{5, 5, 0});
    const ObjectRef cylinder = cylinder_at(Vec3{5, 5, 0}, 4.0);
    define_cylinder(cylinder, centre, radius, axis);
    // A radius item sizing an arc only, and one whose first curve is a line.
    const ObjectRef arc_radius = value_item(3.0);
    const ObjectRef arc_centre = point_at(Vec3{8, 0, 0});
    define_centre_radius_arc(make_object(ModelType::ARC), arc_centre, arc_radius, axis);
    const ObjectRef line_length = value_item(3.0);
    define(make_object(ModelType::LINE), -2098, {point, line_length});
    define_centre_radius_arc(make_object(ModelType::ARC), arc_centre, line_length, axis);
    // A distance item offsetting a plane, which also sizes an arc.
    const ObjectRef distance = value_item(6.0);
    define_offset_plane(3, plane_at(Vec3{0, 6, 0}, Y), plane_at(O, Y), distance);
    define_centre_radius_arc(make_object(ModelType::ARC), arc_centre, distance, axis);

    struct Case {
        const char* label;
        ObjectRef object, want;
    };
    const Case cases[] = {
        {"a POINT", point, point},
        {"an angle item: the vertex of the plane it turns", angle, vertex},
        {"an angle item turning about no POINT", odd_angle, ObjectRef{}},
        {"a cylinder's radius item: its centre", radius, centre},
        {"a cylinder: its centre", cylinder, centre},
        {"a cylinder without a centre", cylinder_at(O, 1.0), ObjectRef{}},
        {"an arc's radius item: its centre", arc_radius, arc_centre},
        {"an item whose first curve is a line", line_length, ObjectRef{}},
        {"an item whose surface is an offset plane", distance, ObjectRef{}},
        {"an item nothing depends on", value_item(1.0), ObjectRef{}},
        {"a plane", axis, ObjectRef{}},
        {"null", ObjectRef{}, ObjectRef{}},
    };
    for (const Case& c : cases) EXPECT_EQ(c.want.serial, dimension_point_object(c.object).serial) << c.label;
}

// An existing plane is shared, with its exact normal; the model's own
// reference planes are never returned.
TEST_F(DimensionGeometryTest, PlaneThroughAPointIsSharedWhenOneHoldsIt) {
    const ObjectRef existing = plane_at(Vec3{3, 0, 0}, X);
    EXPECT_EQ(existing.serial, find_or_create_plane(Vec3{3, 5, 1}, vec_normalize(Vec3{1, 0.005, 0})).serial);
    EXPECT_EQ(existing.serial, find_or_create_plane(Vec3{3, -2, 0}, Vec3{-1, 0, 0}).serial);

    const ObjectRef beside = find_or_create_plane(Vec3{7, 0, 0}, vec_normalize(Vec3{1, 0.005, 0}));
    ASSERT_EQ(ModelType::PLANE, object_type(beside));
    EXPECT_NE(existing.serial, beside.serial);
    expect_near(X, stored_plane(beside).direction, 0.0);
    expect_near(Vec3{7, 0, 0}, stored_plane(beside).point, 0.0);
    EXPECT_EQ(beside.serial, find_or_create_plane(Vec3{7, 3, 3}, X).serial);

    const ObjectRef lifted = find_or_create_plane(Vec3{0, 0, 4}, Vec3{0, 0, 5});
    expect_near(Z, stored_plane(lifted).direction, 0.0);
    EXPECT_EQ(1, lifted.model);
    EXPECT_GT(lifted.serial, 4) << "not the model's reference plane through the origin";
    EXPECT_EQ(0, find_or_create_plane(Vec3{1, 1, 1}, Vec3{}).serial);
}

}  // namespace
}  // namespace kv::test
