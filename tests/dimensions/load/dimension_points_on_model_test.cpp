// The origins of linear and ordinate dimensions tied to hand-built models:
// POINTs found at or near an origin, centre marks whose line ends there, the
// attachment of a linear dimension's POINTs to its planes, and the points an
// ordinate dimension makes.
#include "dimensions/load/dimension_points_on_model.h"

#include <vector>

#include "dimensions/load/dimension_geometry.h"
#include "drawing/origin/part_origin.h"
#include "foundation/geometry/geometry_tolerances.h"
#include "model/evaluation.h"
#include "tests/support/dimensions/dimension_model_fixture.h"
#include "tests/support/drawing/attachment_recorder.h"

namespace kv::test {
namespace {

class DimensionPointsTest : public DimensionModelTest {
protected:
    void SetUp() override {
        DimensionModelTest::SetUp();
        record_attachments(false);
    }
    void TearDown() override {
        stop_recording_attachments();
        DimensionModelTest::TearDown();
    }

    // A linear dimension from (0,0) to (50,0), its line at y 10, with its
    // extension-line planes x = 0 and x = 50 and DIMEXO 0.5 at scale 2, so
    // that a POINT may lie 1 (and the length tolerance) from an origin.
    std::int32_t linear_dimension(std::int32_t type = 0) {
        const std::int32_t index =
            add_dimension(type, {{10, {50, 10, 0}}, {11, {25, 12, 0}}, {13, O}, {14, {50, 0, 0}}});
        rec(index).surface_1 = plane_at(O, X);
        rec(index).surface_2 = plane_at({50, 0, 0}, X);
        give_variables(index, 0.5, 2.0);
        return index;
    }

    // A centre-mark record whose object is the given one, with a line from
    // a to b.
    static std::int32_t centre_mark(ObjectRef object, Vec3 a, Vec3 b) {
        const std::int32_t index = add_entity(EntityName{{900 + entity_count(), 3}});
        set_entity_kind(index, EntityKind::CENTRE_MARK);
        rec(index).object = object;
        append_entity_vertex(index, a, b, EntityName{});
        return index;
    }
};

// A POINT at an origin's saved position, or one within the search width on
// the plane, is taken and attached to that side's plane; one farther away
// or off the plane is not.
TEST_F(DimensionPointsTest, PointsNearTheOriginsAreTakenAndAttached) {
    struct Case {
        const char* label;
        Vec3 at;
        bool taken;
    };
    const Case cases[] = {
        {"at the origin", {50, 0, 0}, true},
        {"0.9 along the plane", {50, -0.9, 0}, true},
        {"1.5 along the plane", {50, -1.5, 0}, false},
        {"0.5 off the plane", {50.5, 0, 0}, false},
    };
    for (const Case& c : cases) {
        ModelTest::TearDown();
        SetUp();
        const ObjectRef first = model_point(O);
        const ObjectRef second = model_point(c.at);
        const std::int32_t index = linear_dimension();
        constrain_linear_dimension_points(index);
        const DimensionFields& d = rec(index).dimension();
        EXPECT_EQ(first.serial, d.point_1.serial) << c.label;
        EXPECT_EQ(c.taken ? second.serial : 0, d.point_2.serial) << c.label;
        ASSERT_EQ(c.taken ? 2U : 1U, attachments().size()) << c.label;
        EXPECT_EQ(303, attachments()[0].site);
        EXPECT_EQ(1, attachments()[0].check);
        EXPECT_EQ(rec(index).surface_1.serial, attachments()[0].surface.serial);
        if (c.taken) {
            EXPECT_EQ(304, attachments()[1].site);
            EXPECT_EQ(rec(index).surface_2.serial, attachments()[1].surface.serial);
        }
    }
}

// Only a linear DIMENSION record is worked on.
TEST_F(DimensionPointsTest, OtherRecordsAreLeftAlone) {
    model_point(O);
    const std::int32_t angular = add_dimension(2, {{13, O}, {14, {50, 0, 0}}});
    const std::int32_t line = linear_dimension();
    set_entity_kind(line, EntityKind::LINE);
    for (const std::int32_t i : {angular, line, 99}) constrain_linear_dimension_points(i);
    EXPECT_EQ(0, rec(angular).dimension().point_1.serial);
    EXPECT_EQ(0, rec(line).dimension().point_1.serial);
    EXPECT_TRUE(attachments().empty());
}

// An origin at a centre-mark line's end links the dimension to the mark:
// a circle's CYLINDER becomes the bottom of that side, with no POINT; the
// mark's POINT is taken when it has no cylinder.
TEST_F(DimensionPointsTest, AnOriginAtACentreMarkLineEndTakesTheMark) {
    const ObjectRef cylinder = cylinder_at({0, -20, 0}, 5.0);
    const ObjectRef centre = model_point({70, -20, 0});
    centre_mark(cylinder, {-3, -20, 0}, {3, -20, 0});  // a short line away from both origins
    const std::int32_t circle_mark = centre_mark(cylinder, {0, -17, 0}, {0, 0.5, 0});
    const std::int32_t point_mark = centre_mark(centre, {50, -5, 0}, {50, -0.2, 0});
    const std::int32_t index = linear_dimension();
    constrain_linear_dimension_points(index);
    const DimensionFields& d = rec(index).dimension();
    EXPECT_EQ(circle_mark, d.linked_entity_1.entity);
    EXPECT_EQ(0, d.linked_entity_1.line);
    EXPECT_EQ(2, d.linked_entity_1.end);
    EXPECT_EQ(cylinder.serial, d.bottom_plane_1.serial);
    EXPECT_EQ(0, d.point_1.serial);
    EXPECT_EQ(point_mark, d.linked_entity_2.entity);
    EXPECT_EQ(2, d.linked_entity_2.end);
    EXPECT_EQ(centre.serial, d.point_2.serial);
    EXPECT_EQ(0, d.bottom_plane_2.serial);
    ASSERT_EQ(1U, attachments().size());
    EXPECT_EQ(304, attachments()[0].site);
}

// Centre marks come before radius and diameter dimensions, a line's start
// before its end, and only the radial types keep centre-mark lines.
TEST_F(DimensionPointsTest, TheCentreMarkSearchPrefersMarksAndStarts) {
    const std::int32_t linear = add_dimension(0, {});
    append_entity_vertex(linear, {1, 1, 0}, {2, 2, 0}, EntityName{});
    const std::int32_t radius = add_dimension(4, {});
    append_entity_vertex(radius, {1, 1, 0}, {5, 5, 0}, EntityName{});
    std::optional<EntityLink> found = find_line_end_near({1, 1, 0}, 0.01);
    ASSERT_TRUE(found);
    EXPECT_EQ(radius, found->entity);
    EXPECT_EQ(1, found->end);
    EXPECT_FALSE(find_line_end_near({2, 2, 0}, 0.01)) << "a linear dimension keeps no centre mark";

    const std::int32_t mark = centre_mark(ObjectRef{}, {9, 9, 0}, {5, 5, 0});
    append_entity_vertex(mark, {5, 5, 0}, {7, 7, 0}, EntityName{});
    found = find_line_end_near({5, 5, 0}, 0.0);
    ASSERT_TRUE(found);
    EXPECT_EQ(mark, found->entity);
    EXPECT_EQ(0, found->line);
    EXPECT_EQ(2, found->end);
    found = find_line_end_near({7, 7.5, 0}, 0.5);
    ASSERT_TRUE(found) << "distance equal to the tolerance";
    EXPECT_EQ(1, found->line);
    EXPECT_FALSE(find_line_end_near({7, 7.6, 0}, 0.5));
}

class OrdinatePointsTest : public DimensionPointsTest {
protected:
    // Datum (10, 2), feature (30, 5), leader end (33, 20); feature plane
    // x = 30.
    std::int32_t ordinate() {
        const std::int32_t index = add_dimension(70, {{10, {10, 2, 0}}, {13, {30, 5, 0}}, {14, {33, 20, 0}}});
        rec(index).surface_1 = plane_at({10, 2, 0}, X);
        rec(index).surface_2 = plane_at({30, 5, 0}, X);
        give_variables(index, 0.5, 2.0);
        return index;
    }
};

// No POINT at the datum or the feature: both are made; the leader end is
// measured from the feature plane; nothing is attached.
TEST_F(OrdinatePointsTest, MissingPointsAreMade) {
    const std::int32_t index = ordinate();
    constrain_ordinate_points(index);
    const DimensionFields& d = rec(index).dimension();
    ASSERT_EQ(ModelType::POINT, object_type(d.point_1));
    ASSERT_EQ(ModelType::POINT, object_type(d.point_2));
    expect_near({10, 2, 0}, eval_point(d.point_1));
    expect_near({30, 5, 0}, eval_point(d.point_2));
    EXPECT_DOUBLE_EQ(3.0, d.offsets[1]);
    EXPECT_TRUE(attachments().empty());
}

// A POINT at the datum within the width is reused, the nearest first; a
// centre mark's cylinder at the feature becomes its bottom and no POINT is
// made there.
TEST_F(OrdinatePointsTest, NearPointsAndCentreMarksAreTaken) {
    const ObjectRef within = model_point({10.8, 2, 0});
    const ObjectRef exact = model_point({10, 2, 0});
    const ObjectRef cylinder = cylinder_at({30, 10, 0}, 5.0);
    const std::int32_t mark = centre_mark(cylinder, {30, 5.5, 0}, {30, 8, 0});
    const std::int32_t index = ordinate();
    constrain_ordinate_points(index);
    const DimensionFields& d = rec(index).dimension();
    EXPECT_EQ(exact.serial, d.point_1.serial);
    EXPECT_NE(within.serial, d.point_1.serial);
    EXPECT_EQ(0, d.point_2.serial);
    EXPECT_EQ(cylinder.serial, d.bottom_plane_2.serial);
    EXPECT_EQ(mark, d.linked_entity_2.entity);
    EXPECT_EQ(1, d.linked_entity_2.end);

    // Both points set: nothing more happens.
    rec(index).dimension().point_2 = within;
    rec(index).dimension().offsets[1] = 7.0;
    constrain_ordinate_points(index);
    EXPECT_DOUBLE_EQ(7.0, rec(index).dimension().offsets[1]);
}

}  // namespace
}  // namespace kv::test
