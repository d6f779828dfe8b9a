// Constraining dimension geometry: the leg points of angular dimensions on
// their leg planes and on circles about the vertex (a vertex point on its
// leg alone), the centre points of centre marks on the planes along their
// lines, and the search for a block line end near a point. The constraint
// layer's attachment is stood in by a recorder.
#include "dimensions/load/dimension_geometry.h"

#include <vector>

#include "drawing/origin/part_origin.h"
#include "foundation/geometry/geometry_tolerances.h"
#include "model/members.h"
#include "model/objects/point_objects.h"
#include "tests/support/drawing/attachment_recorder.h"
#include "tests/support/model/object_fixture.h"

namespace kv::test {
namespace {

class DimensionGeometryTest : public ObjectTest {
protected:
    void SetUp() override {
        ObjectTest::SetUp();
        set_registry_current_model(1);
        record_attachments(true);
    }
    void TearDown() override {
        stop_recording_attachments();
        ObjectTest::TearDown();
    }

    static std::int32_t add_record(EntityKind kind, std::int32_t type) {
        static int next_name = 1;
        const std::int32_t index = add_entity(EntityName{{next_name++, 33}});
        set_entity_kind(index, kind);
        entity_record(index)->dimension().dimension_type = type;
        entity_record(index)->dimension().normal = Z;
        return index;
    }
    static void add_line(std::int32_t index, Vec3 a, Vec3 b) { append_entity_vertex(index, a, b, EntityName{}); }

    // A two-line angular dimension with its vertex at the origin, leg 1 along
    // the first direction and leg 2 along the second, each leg's points at
    // the two distances from the vertex; its leg and drawing planes made.
    static std::int32_t angular(Vec3 leg1, Vec3 leg2, double near, double far) {
        const std::int32_t index = add_record(EntityKind::DIMENSION, 2);
        set_entity_point(index, 5, vec_scale(leg1, near));  // code 3
        set_entity_point(index, 0, vec_scale(leg1, far));   // code 4
        set_entity_point(index, 3, vec_scale(leg2, near));  // code 0
        set_entity_point(index, 4, vec_scale(leg2, far));   // code 5
        EntityRecord* r = entity_record(index);
        r->surface_1 = plane_at(O, vec_cross(Z, leg1));
        r->surface_2 = plane_at(O, vec_cross(Z, leg2));
        r->dimension_plane = plane_at(O, Z);
        return index;
    }

    static std::vector<std::int32_t> sites_of(ObjectRef point) {
        std::vector<std::int32_t> out;
        for (const Attachment& a : attachments())
            if (a.point.serial == point.serial) out.push_back(a.site);
        return out;
    }
    static double radius_of(ObjectRef cylinder) {
        CylinderRecord c{};
        get_cylinder(&cylinder, &c);
        return c.radius1;
    }
};

// Each leg point becomes a POINT on its leg plane and on the circle about
// the vertex through it; a second dimension with a point at the same
// distance shares that circle.
TEST_F(DimensionGeometryTest, AngularLegPointsRunOnCirclesAboutTheVertex) {
    const std::int32_t index = angular(X, Y, 30.0, 50.0);
    constrain_angular_dimension(index);
    const DimensionFields& d = entity_record(index)->dimension();
    const ObjectRef points[4] = {d.point_1, d.point_2, d.point_3, d.point_4};
    const std::vector<std::int32_t> sites[4] = {{602, 603}, {604, 605}, {606, 607}, {608, 609}};
    const double radii[4] = {30.0, 50.0, 30.0, 50.0};
    const ObjectRef legs[4] = {entity_record(index)->surface_1, entity_record(index)->surface_1,
                               entity_record(index)->surface_2, entity_record(index)->surface_2};
    for (int k = 0; k < 4; ++k) {
        ASSERT_EQ(object_type(points[k]), ModelType::POINT) << k;
        EXPECT_EQ(sites_of(points[k]), sites[k]) << k;
        ASSERT_EQ(member_count(points[k]), 2);
        EXPECT_NEAR(radius_of(get_member(1, points[k])), radii[k], 1e-9) << k;
        EXPECT_EQ(get_member(2, points[k]).serial, legs[k].serial) << k;
    }
    for (const Attachment& a : attachments()) EXPECT_EQ(a.check, 0);

    const std::int32_t other = angular(vec_scale(X, -1.0), vec_scale(Y, -1.0), 20.0, 50.0);
    constrain_angular_dimension(other);
    EXPECT_EQ(get_member(1, entity_record(other)->dimension().point_2).serial, get_member(1, d.point_2).serial)
        << "the circle of radius 50 is shared";
}

// Points already in the model are taken as they are: no new objects. One
// that its surfaces do not place yet (the end of an arc whose sweep the
// dimension measures, with no line drawn along the leg) is tied to its leg
// plane, so that a new angle turns it; one already placed by three surfaces
// (a line's end) is left as it is.
TEST_F(DimensionGeometryTest, ExistingLegPointsMakeNoNewObjects) {
    const std::int32_t index = angular(X, Y, 30.0, 50.0);
    const ObjectRef existing[4] = {create_point(1, vec_scale(X, 30)), create_point(1, vec_scale(X, 50)),
                                   create_point(1, vec_scale(Y, 30)), create_point(1, vec_scale(Y, 50))};
    ASSERT_EQ(define(existing[3], POINT_SURFACES,
                     {plane_at(vec_scale(Y, 50), X), plane_at(vec_scale(Y, 50), Y), plane_at(O, Z)}),
              1);
    const std::int32_t before = registry_used();
    constrain_angular_dimension(index);
    EXPECT_EQ(registry_used(), before);
    const EntityRecord& r = *entity_record(index);
    EXPECT_EQ(r.dimension().point_1.serial, existing[0].serial);
    EXPECT_EQ(r.dimension().point_4.serial, existing[3].serial);
    const ObjectRef legs[3] = {r.surface_1, r.surface_1, r.surface_2};
    const std::int32_t sites[3] = {603, 605, 607};
    ASSERT_EQ(attachments().size(), 3u);
    for (std::size_t k = 0; k < 3; ++k) {
        const Attachment& a = attachments()[k];
        EXPECT_EQ(a.point.serial, existing[k].serial) << k;
        EXPECT_EQ(a.surface.serial, legs[k].serial) << k;
        EXPECT_EQ(a.site, sites[k]) << k;
        EXPECT_EQ(a.check, 0) << k;
    }
    constrain_angular_dimension(index + 1000);
    EXPECT_EQ(registry_used(), before) << "a bad index changes nothing";
}

// A three-point angular dimension (type 5) has its origins at the vertex:
// those points stay on their legs and no zero-radius circle is made.
TEST_F(DimensionGeometryTest, VertexPointsOfThreePointAngularStayOnTheirLegs) {
    const std::int32_t index = add_record(EntityKind::DIMENSION, 5);
    set_entity_point(index, 5, O);                // codes 0 and 3: the vertex
    set_entity_point(index, 3, Vec3{40, 0, 0});   // code 4
    set_entity_point(index, 4, Vec3{0, 40, 0});   // code 5
    set_entity_point(index, 0, Vec3{30, 30, 0});  // the arc point
    EntityRecord* r = entity_record(index);
    r->surface_1 = plane_at(O, Y);
    r->surface_2 = plane_at(O, X);
    r->dimension_plane = plane_at(O, Z);
    constrain_angular_dimension(index);
    const DimensionFields& d = entity_record(index)->dimension();
    EXPECT_EQ(sites_of(d.point_1), (std::vector<std::int32_t>{603}));
    EXPECT_EQ(sites_of(d.point_2), (std::vector<std::int32_t>{604, 605}));
    EXPECT_EQ(sites_of(d.point_3), (std::vector<std::int32_t>{607}));
    EXPECT_EQ(sites_of(d.point_4), (std::vector<std::int32_t>{608, 609}));
    std::int32_t cursor = 0;
    ObjectRef cylinder;
    while (next_object_of_type(ModelType::CYLINDER, &cursor, &cylinder) == 1)
        EXPECT_GT(radius_of(cylinder), geometry_tolerances().lo_length);
}

// A centre mark's centre without members goes onto the planes along its two
// lines; a centre that has members is left alone.
TEST_F(DimensionGeometryTest, CentreMarkCentreGoesOntoPlanesAlongItsLines) {
    const Vec3 c{4, 4, 0};
    const ObjectRef drawing = plane_at(c, Z);
    const std::int32_t mark = add_record(EntityKind::CENTRE_MARK, -1);
    entity_record(mark)->object = create_point(1, c);
    add_line(mark, Vec3{2, 4, 0}, Vec3{6, 4, 0});
    add_line(mark, Vec3{4, 2, 0}, Vec3{4, 6, 0});
    const ObjectRef taken = create_point(1, Vec3{9, 9, 0});
    define(taken, POINT_SURFACES, {plane_at(Vec3{9, 9, 0}, X)});
    const std::int32_t busy = add_record(EntityKind::CENTRE_MARK, -1);
    entity_record(busy)->object = taken;
    add_line(busy, Vec3{8, 9, 0}, Vec3{10, 9, 0});
    add_line(busy, Vec3{9, 8, 0}, Vec3{9, 10, 0});

    EXPECT_EQ(constrain_dimension_geometry(), 0);

    const EntityRecord& r = *entity_record(mark);
    EXPECT_EQ(r.dimension_plane.serial, drawing.serial);
    PlaneValue s1{}, s2{};
    ObjectRef a = r.surface_1, b = r.surface_2;
    get_plane(&a, &s1);
    get_plane(&b, &s2);
    EXPECT_NEAR(std::fabs(s1.direction.x), 1.0, 1e-9);
    EXPECT_NEAR(std::fabs(s2.direction.y), 1.0, 1e-9);
    EXPECT_EQ(sites_of(r.object), (std::vector<std::int32_t>{301, 302}));
    for (const Attachment& at : attachments()) EXPECT_EQ(at.check, 1);
    EXPECT_TRUE(sites_of(taken).empty());
    EXPECT_EQ(entity_record(busy)->surface_1.serial, 0);
}

// The line end search prefers a centre mark over a radial dimension, and a
// line's start over its end.
TEST_F(DimensionGeometryTest, LineEndNearPrefersCentreMarksAndStarts) {
    const double tol = 0.01;
    const Vec3 p{5, 5, 0};
    const std::int32_t radius = add_record(EntityKind::DIMENSION, 4);
    add_line(radius, p, Vec3{9, 9, 0});
    const std::int32_t mark = add_record(EntityKind::CENTRE_MARK, -1);
    add_line(mark, Vec3{0, 0, 0}, Vec3{1, 0, 0});
    add_line(mark, Vec3{1, 1, 0}, vec_add(p, Vec3{0.5 * tol, 0, 0}));
    add_line(mark, vec_add(p, Vec3{0, 0.5 * tol, 0}), p);
    const std::int32_t linear = add_record(EntityKind::DIMENSION, 0);
    add_line(linear, Vec3{20, 0, 0}, Vec3{30, 0, 0});

    const auto found = find_line_end_near(p, tol);
    ASSERT_TRUE(found.has_value());
    EXPECT_EQ(found->entity, mark);
    EXPECT_EQ(found->line, 1);
    EXPECT_EQ(found->end, 2);

    const auto radial = find_radial_line_end_near(p, tol);
    ASSERT_TRUE(radial.has_value());
    EXPECT_EQ(radial->entity, radius);
    EXPECT_EQ(radial->line, 0);
    EXPECT_EQ(radial->end, 1);

    const auto start = find_line_end_near(vec_add(p, Vec3{0, 0.5 * tol, 0}), 0.6 * tol);
    ASSERT_TRUE(start.has_value());
    EXPECT_EQ(start->line, 2);
    EXPECT_EQ(start->end, 1) << "both ends lie near: the start is taken";

    const auto on_radial = find_line_end_near(Vec3{9, 9, 0}, tol);
    ASSERT_TRUE(on_radial.has_value());
    EXPECT_EQ(on_radial->entity, radius);
    EXPECT_EQ(on_radial->end, 2);
    EXPECT_FALSE(find_line_end_near(Vec3{20, 0, 0}, tol).has_value()) << "a linear dimension's lines are not searched";
}

}  // namespace
}  // namespace kv::test
