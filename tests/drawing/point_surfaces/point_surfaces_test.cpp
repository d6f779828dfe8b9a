// The load steps that settle the surfaces of points, on small hand-built
// models: the axis planes of a free point and the third plane of a point on
// two planes, the points attached to the angle planes they lie on, the axis
// plane of an angle's turning point, the order of a point with more than
// three surfaces, and the dependency a plane takes from the point. The
// constraint layer's attachment is stood in by a recorder that appends the
// surface to the point's members, as the attachment does.
#include "drawing/point_surfaces/point_surfaces.h"

#include <vector>

#include "drawing/origin/part_origin.h"
#include "foundation/geometry/geometry_tolerances.h"
#include "foundation/geometry/plane_geometry.h"
#include "model/members.h"
#include "model/objects/plane_chains.h"
#include "model/objects/point_objects.h"
#include "model/objects/value_items.h"
#include "tests/support/drawing/attachment_recorder.h"
#include "tests/support/model/object_fixture.h"

namespace kv::test {
namespace {

class PointSurfacesTest : public ObjectTest {
protected:
    void SetUp() override {
        ObjectTest::SetUp();
        record_attachments(true);
    }
    void TearDown() override {
        stop_recording_attachments();
        point_surface_services() = PointSurfaceServices{};
        ObjectTest::TearDown();
    }

    static std::vector<std::int32_t> member_serials(ObjectRef object) {
        std::vector<std::int32_t> out;
        for (std::int32_t i = 1; i <= member_count(object); ++i) out.push_back(get_member(i, object).serial);
        return out;
    }
    static std::vector<std::int32_t> sites() {
        std::vector<std::int32_t> out;
        for (const Attachment& a : attachments()) out.push_back(a.site);
        return out;
    }
    static PlaneValue value_of(ObjectRef plane) {
        PlaneValue v{};
        get_plane(&plane, &v);
        return v;
    }
    // The plane goes through p with the normal (either sense).
    static void expect_plane_through(ObjectRef plane, Vec3 p, Vec3 normal) {
        const PlaneValue v = value_of(plane);
        EXPECT_NEAR(signed_plane_distance(p, v.point, v.direction), 0.0, 1e-9);
        EXPECT_NEAR(std::fabs(vec_dot(v.direction, normal)), 1.0, 1e-9);
    }
};

// A free point meets three axis planes through it (an existing one is
// reused); a point on a line and the centre of a centre mark are left alone.
TEST_F(PointSurfacesTest, FreePointMeetsThreeAxisPlanes) {
    const Vec3 p{2, 3, 0};
    const ObjectRef existing_x = plane_at(p, X);
    const ObjectRef free = create_point(1, p);
    const ObjectRef on_line = create_point(1, Vec3{7, 7, 0});
    set_object_construction(on_line, POINT_ON_LINE);
    const ObjectRef centre = create_point(1, Vec3{9, 1, 0});
    const std::int32_t mark = add_entity(EntityName{{41, 1}});
    set_entity_kind(mark, EntityKind::CENTRE_MARK);
    entity_record(mark)->object = centre;

    EXPECT_EQ(add_planes_to_points(), 0);

    ASSERT_EQ(member_count(free), 3);
    EXPECT_EQ(object_construction(free), POINT_SURFACES);
    EXPECT_EQ(get_member(1, free).serial, existing_x.serial);
    expect_plane_through(get_member(2, free), p, Y);
    expect_plane_through(get_member(3, free), p, Z);
    EXPECT_EQ(sites(), (std::vector<std::int32_t>{131, 132, 133}));
    for (const Attachment& a : attachments()) EXPECT_EQ(a.check, 0);
    EXPECT_EQ(member_count(on_line), 0);
    EXPECT_EQ(member_count(centre), 0);
}

// A point on two planes gets a third normal to both, with the normal of an
// existing parallel plane; two parallel planes give no third and the point
// keeps what it has.
TEST_F(PointSurfacesTest, PointOnTwoPlanesGetsThirdNormalToBoth) {
    const Vec3 p{1, 1, 0};
    const ObjectRef a = plane_at(p, X);
    const ObjectRef b = plane_at(p, vec_normalize(Vec3{1, 1, 0}));
    const ObjectRef far_z = plane_at(Vec3{0, 0, 5}, vec_scale(Z, -1.0));
    const ObjectRef point = create_point(1, p);
    define(point, POINT_SURFACES, {a, b});

    add_planes_to_point(point);

    ASSERT_EQ(member_count(point), 3);
    EXPECT_EQ(get_member(1, point).serial, a.serial);
    EXPECT_EQ(get_member(2, point).serial, b.serial);
    const ObjectRef third = get_member(3, point);
    EXPECT_NE(third.serial, far_z.serial);
    expect_plane_through(third, p, Z);
    EXPECT_EQ(sites(), (std::vector<std::int32_t>{111, 112, 113}));

    attachments().clear();
    const ObjectRef parallel = plane_at(Vec3{3, 0, 0}, X);
    const ObjectRef stuck = create_point(1, Vec3{3, 0, 0});
    define(stuck, POINT_SURFACES, {a, parallel});
    add_planes_to_point(stuck);
    EXPECT_EQ(member_serials(stuck), (std::vector<std::int32_t>{a.serial, parallel.serial}));
    EXPECT_TRUE(attachments().empty());
}

// The angle plane through (0,0,0) with normal Y, saved there.
class AnglePlaneTest : public PointSurfacesTest {
protected:
    void SetUp() override {
        PointSurfacesTest::SetUp();
        base = plane_at(O, X);
        angle = plane_at(O, Y);
        turning = create_point(1, O);
        define_angle_plane(angle, base, value_item(30.0), turning, plane_at(O, Z));
    }
    ObjectRef base, angle, turning;
};

TEST_F(AnglePlaneTest, PointFitsAnglePlaneOnlyWhenFree) {
    const double tol = geometry_tolerances().up_length;
    const ObjectRef near = create_point(1, Vec3{4, 0.5 * tol, 0});
    const ObjectRef off = create_point(1, Vec3{4, 2.0 * tol, 0});
    const ObjectRef on_cylinder = create_point(1, Vec3{5, 0, 0});
    define(on_cylinder, POINT_SURFACES, {base, cylinder_at(Vec3{5, 3, 0}, 3.0)});
    const ObjectRef already = create_point(1, Vec3{6, 0, 0});
    define(already, POINT_SURFACES, {angle});
    struct Case {
        const char* what;
        ObjectRef point;
        std::int32_t fits;
    };
    const Case cases[] = {{"half the tolerance off", near, 1},
                          {"twice the tolerance off", off, 0},
                          {"on a cylinder", on_cylinder, 0},
                          {"already on the plane", already, 0},
                          {"the plane's own turning point", turning, 0}};
    for (const Case& c : cases) EXPECT_EQ(point_fits_angle_plane(angle, c.point), c.fits) << c.what;

    attachments().clear();
    add_angles_to_points();
    ASSERT_EQ(attachments().size(), 1u);
    EXPECT_EQ(attachments()[0].point.serial, near.serial);
    EXPECT_EQ(attachments()[0].surface.serial, angle.serial);
    EXPECT_EQ(attachments()[0].site, 101);
    EXPECT_EQ(attachments()[0].check, 1);
}

// The turning point on two independent planes and the angle plane that
// depends on it gets the plane normal to the two; a right angle gets none.
TEST_F(AnglePlaneTest, TurningPointGetsAxisPlaneUnlessRightAngle) {
    const ObjectRef p1 = plane_at(O, X);
    const ObjectRef p2 = plane_at(O, vec_normalize(Vec3{1, 1, 0}));
    define(turning, POINT_SURFACES, {p1, p2, angle});
    EXPECT_EQ(add_axis_planes_to_angle_points(), 0);
    ASSERT_EQ(attachments().size(), 1u);
    EXPECT_EQ(attachments()[0].site, 102);
    EXPECT_EQ(attachments()[0].point.serial, turning.serial);
    expect_plane_through(attachments()[0].surface, O, Z);

    attachments().clear();
    ObjectRef value = plane_dimension_value(angle);
    ValueRecord r{};
    get_dimension_value(&value, &r);
    r.value = -90.0;
    set_dimension_value(&value, &r);
    EXPECT_EQ(add_axis_planes_to_angle_points(), 0);
    EXPECT_TRUE(attachments().empty());
}

// Four surfaces: the part-origin plane first, free planes next in serial
// order, a plane that depends on the point last.
TEST_F(PointSurfacesTest, FourSurfacesPutOriginFirstAndDependentLast) {
    const ObjectRef origin_point = create_point(1, O);
    const ObjectRef ox = plane_at(O, X), oy = plane_at(O, Y), oz = plane_at(O, Z);
    set_part_origins(origin_point, ox, oy, oz);
    const Vec3 p{5, 5, 0};
    const ObjectRef a = plane_at(p, X);
    const ObjectRef b = plane_at(p, Y);
    const ObjectRef dependent = plane_at(p, vec_normalize(Vec3{1, 1, 0}));
    const ObjectRef point = create_point(1, p);
    define(point, POINT_SURFACES, {dependent, b, oz, a});
    define_plane_through_point(dependent, point);

    reorder_surfaces_of_point(point);

    EXPECT_EQ(object_construction(point), POINT_SURFACES);
    EXPECT_EQ(member_serials(point), (std::vector<std::int32_t>{oz.serial, a.serial, b.serial, dependent.serial}));
    EXPECT_EQ(object_construction(dependent), PLANE_THROUGH_POINT);
}

// The part-origin point ends on the first part origin's three planes.
TEST_F(PointSurfacesTest, PartOriginPointEndsOnOriginPlanes) {
    const ObjectRef origin_point = create_point(1, O);
    const ObjectRef ox = plane_at(O, X), oy = plane_at(O, Y), oz = plane_at(O, Z);
    set_part_origins(origin_point, ox, oy, oz);
    define(origin_point, POINT_SURFACES, {oz, plane_at(O, vec_normalize(Vec3{1, 1, 0})), oy, ox});
    reorder_surfaces_of_point(origin_point);
    EXPECT_EQ(member_serials(origin_point), (std::vector<std::int32_t>{ox.serial, oy.serial, oz.serial}));
    EXPECT_EQ(sites(), (std::vector<std::int32_t>{141, 142, 143}));
}

// A plane without construction is made to go through the point, and leaves
// the point's members; a plane with a construction keeps it.
TEST_F(PointSurfacesTest, FreePlaneIsMadeToGoThroughThePoint) {
    const Vec3 p{2, 0, 0};
    const ObjectRef a = plane_at(p, X), b = plane_at(p, Y), c = plane_at(p, Z);
    const ObjectRef free = plane_at(p, vec_normalize(Vec3{1, 1, 0}));
    const ObjectRef point = create_point(1, p);
    define(point, POINT_SURFACES, {a, b, c, free});
    reorder_plane_dependency(free, point);
    EXPECT_EQ(object_construction(free), PLANE_THROUGH_POINT);
    EXPECT_EQ(get_member(1, free).serial, point.serial);
    EXPECT_EQ(member_serials(point), (std::vector<std::int32_t>{a.serial, b.serial, c.serial}));

    const ObjectRef offset = plane_at(Vec3{4, 0, 0}, X);
    define_offset_plane(3, offset, a, value_item(2.0));
    reorder_plane_dependency(offset, point);
    EXPECT_EQ(object_construction(offset), PLANE_OFFSET);
}

// A surface depends on the point's members when one of them is among its
// members, directly or further down its constructions; members without a
// construction are passed over.
TEST_F(PointSurfacesTest, SurfaceDependsOnListedMembers) {
    const ObjectRef root = plane_at(Vec3{-1, 0, 0}, X);
    const ObjectRef a = plane_at(Vec3{1, 0, 0}, X), b = plane_at(O, Y);
    define_offset_plane(3, a, root, value_item(2.0));
    const ObjectRef direct = plane_at(Vec3{3, 0, 0}, X);
    define_offset_plane(3, direct, a, value_item(2.0));
    const ObjectRef deeper = plane_at(Vec3{6, 0, 0}, X);
    define_offset_plane(3, deeper, direct, value_item(3.0));
    const ObjectRef other = plane_at(Vec3{0, 9, 0}, Y);
    const std::vector<ObjectRef> list = {a, b};
    EXPECT_EQ(surface_depends_on_point_members(0, direct, list), 1);
    const std::vector<ObjectRef> list_deep = {a, b, deeper};
    EXPECT_EQ(surface_depends_on_point_members(0, deeper, list_deep), 1);
    EXPECT_EQ(surface_depends_on_point_members(0, other, list), 0);
    const std::vector<ObjectRef> free_only = {root, b};
    EXPECT_EQ(surface_depends_on_point_members(0, a, free_only), 0) << "root has no construction";
}

// Only a dimension's first surface counts as its reference.
TEST_F(PointSurfacesTest, ReferencedByDimensionFirstSurfaceOnly) {
    const ObjectRef a = plane_at(O, X), b = plane_at(O, Y);
    const std::int32_t i = add_entity(EntityName{{51, 2}});
    set_entity_kind(i, EntityKind::DIMENSION);
    entity_record(i)->surface_1 = a;
    entity_record(i)->surface_2 = b;
    EXPECT_EQ(is_referenced_by_dimension(a), 1);
    EXPECT_EQ(is_referenced_by_dimension(b), 0);
    EXPECT_EQ(is_referenced_by_dimension(ObjectRef{}), 0);
}

// The reorder step attaches the dimension points first; its break stops it.
TEST_F(PointSurfacesTest, ReorderStepAttachesDimensionPointsFirst) {
    static int calls = 0;
    calls = 0;
    point_surface_services().attach_dimension_points_to_planes = [] {
        ++calls;
        return std::int32_t{0};
    };
    const ObjectRef point = create_point(1, Vec3{1, 2, 0});
    define(point, POINT_SURFACES, {plane_at(Vec3{1, 2, 0}, X)});
    EXPECT_EQ(reorder_point_surfaces(), 0);
    EXPECT_EQ(calls, 1);
    EXPECT_EQ(member_count(point), 1) << "one surface but not two: add_planes_to_point leaves it";

    point_surface_services().attach_dimension_points_to_planes = [] { return std::int32_t{1}; };
    EXPECT_EQ(reorder_point_surfaces(), 1);
}

}  // namespace
}  // namespace kv::test
