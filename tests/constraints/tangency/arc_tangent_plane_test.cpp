// Arcs kept tangent to a line's plane: the line following a dimensioned
// centre's arc, the centre following the line, the distance of two
// dimensioned planes driving the radius, an offset already there following
// it, the line's own item measured from the cylinder; the point where they
// touch pinned on both (never on a full circle); every refusal answered with
// its code and the model left as it was; and the small tests the builder
// chooses by.
#include "constraints/tangency/arc_tangent_plane.h"

#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include "constraints/constraint_count.h"
#include "foundation/runtime/break_gates.h"
#include "tests/support/drawing/completion_fixture.h"

namespace kv::test {
namespace {

using kvtest::line;

// A line along y = 100 from x = 100 to 140 and an arc of radius 10 about
// (140,110) from 270 to 90 degrees, touching the line at its end; both off
// the drawing's origin.
std::string line_and_arc() {
    return kvtest::entities_drawing({line("L", "0", 100, 100, 140, 100), arc("A", 140, 110, 10, 270, 90)});
}

// Everything the registry holds of each object: type, construction,
// members, feature mark.
std::vector<std::string> model_snapshot() {
    std::vector<std::string> out;
    for (std::int32_t slot = 1; slot <= registry_capacity(); ++slot) {
        const ObjectRef o = object_ref_at_slot(slot);
        if (o.serial == 0) continue;
        std::int32_t mark = 0;
        std::string s = std::to_string(o.serial) + " " + std::to_string(static_cast<int>(object_type(o))) + " " +
                        std::to_string(object_construction(o)) + " mark " + std::to_string(get_feature_mark(o, &mark)) +
                        ":";
        for (std::int32_t i = 1; i <= member_count(o); ++i) s += " " + std::to_string(get_member(i, o).serial);
        out.push_back(s);
    }
    return out;
}

class ArcTangentPlane : public CompletionTest {
protected:
    void SetUp() override {
        CompletionTest::SetUp();
        start();
    }
    // The drawing loaded afresh.
    void start() {
        load(line_and_arc());
        tangent = side_of(line_from(make_vec(100, 100, 0)));
        arc_ = arc_at(make_vec(140, 110, 0), 10);
        cylinder = arc_cylinder(arc_);
        centre = cylinder_centre_point(cylinder);
        radius = cylinder_radius_value(cylinder);
    }

    // A new plane normal to y through (140, y).
    static ObjectRef plane_y(double y) { return plane_at(make_vec(140, y, 0), Y); }
    static ObjectRef plane_x(double x) { return plane_at(make_vec(x, 110, 0), X); }
    // The y where a plane normal to y crosses x = 0.
    static double y_of(ObjectRef plane) {
        const PlaneValue p = stored_plane(plane);
        return p.point.y + (p.direction.x * p.point.x) / p.direction.y;
    }
    // The line's plane offset from a plane along y = 50 by an item of 50.
    ObjectRef line_offset_from_base(ObjectRef* base) {
        *base = plane_y(50);
        const ObjectRef item = dimension_plane_from_plane(tangent, *base);
        EXPECT_EQ(object_type(item), ModelType::DIMENSION);
        return item;
    }
    // The distance of the centre from the line's plane, less the radius.
    double tangency_error() const {
        return plane_distance(tangent, stored_point(centre)) - stored_value_record(radius).value;
    }

    ObjectRef tangent, arc_, cylinder, centre, radius;
};

// The centre stands on a plane whose item is tied to a drawn dimension: the
// line's plane follows the radius and the centre.
TEST_F(ArcTangentPlane, ALineTouchingAnArcOfADimensionedCentreFollowsItsRadius) {
    const ObjectRef through_centre = plane_y(110);
    const ObjectRef centre_item = dimension_plane_from_plane(through_centre, plane_y(0));
    set_object_entity_index(centre_item, 1);
    ASSERT_EQ(attach_point_to_surface(1, 0, centre, through_centre), 1);
    ASSERT_EQ(centre_has_dimensioned_plane(centre), 1);
    evaluate_and_save();

    dimension_constraint_count() = 0;
    EXPECT_EQ(constrain_arc_tangent_to_plane(303, arc_, tangent), 1);
    EXPECT_EQ(dimension_constraint_count(), 1);
    evaluate_and_save();
    EXPECT_EQ(warning_count(), 0);
    EXPECT_NEAR(y_of(tangent), 100.0, 1e-9) << "the load keeps the drawing";

    EXPECT_EQ(change(radius, 12.0), 0);
    EXPECT_NEAR(y_of(tangent), 98.0, 1e-9);
    EXPECT_NEAR(stored_point(centre).y, 110.0, 1e-9);
    EXPECT_EQ(change(centre_item, 120.0), 0);
    EXPECT_NEAR(y_of(tangent), 110.0, 1e-9) << "the line follows the centre too";
}

// The centre is free and the line's plane is measured from another plane:
// a plane through the centre is offset from the line by the radius, so the
// centre follows the line and the radius; the touching point stays pinned
// on both.
TEST_F(ArcTangentPlane, AFreeCentreFollowsAMovedLineAndTheRadius) {
    ObjectRef base;
    const ObjectRef line_item = line_offset_from_base(&base);
    evaluate_and_save();
    const ObjectRef touch = find_point_near_marking(make_vec(140, 100, 0));
    ASSERT_EQ(object_type(touch), ModelType::POINT);

    dimension_constraint_count() = 0;
    EXPECT_EQ(constrain_arc_tangent_to_plane(305, arc_, tangent), 2);
    EXPECT_EQ(dimension_constraint_count(), 1);
    EXPECT_EQ(object_construction(touch), POINT_SURFACES);
    EXPECT_GT(find_member(touch, tangent), 0) << "the touching point lies on the line";
    evaluate_and_save();
    EXPECT_EQ(warning_count(), 0);

    struct Case {
        ObjectRef item;
        double value;
        double line_y, centre_y;
    };
    const Case cases[] = {{line_item, 60.0, 110.0, 120.0}, {radius, 12.0, 100.0, 112.0}, {radius, 8.0, 100.0, 108.0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.value);
        EXPECT_EQ(change(c.item, c.value), 0);
        EXPECT_NEAR(y_of(tangent), c.line_y, 1e-9);
        EXPECT_NEAR(stored_point(centre).y, c.centre_y, 1e-9);
        EXPECT_NEAR(stored_point(centre).x, 140.0, 1e-9);
        EXPECT_NEAR(tangency_error(), 0.0, 1e-9);
        // The touching point is the foot of the centre on the line.
        expect_near(make_vec(140, c.line_y, 0), stored_point(touch));
    }
}

// Both the line's plane and the plane through the centre carry items from
// one base: their distance, measured, drives the radius.
TEST_F(ArcTangentPlane, TwoDimensionedPlanesDriveTheRadius) {
    ObjectRef base;
    const ObjectRef line_item = line_offset_from_base(&base);
    const ObjectRef through_centre = plane_y(110);
    dimension_plane_from_plane(through_centre, base);
    ASSERT_EQ(attach_point_to_surface(1, 0, centre, through_centre), 1);
    evaluate_and_save();

    EXPECT_EQ(constrain_arc_tangent_to_plane(305, arc_, tangent), 1);
    evaluate_and_save();
    EXPECT_EQ(warning_count(), 0);
    EXPECT_EQ(change(line_item, 48.0), 0);
    EXPECT_NEAR(y_of(tangent), 98.0, 1e-9);
    EXPECT_NEAR(stored_point(centre).y, 110.0, 1e-9);
    EXPECT_NEAR(stored_cylinder(cylinder).radius1, 12.0, 1e-9) << "the radius follows the distance";
}

// A linear dimension measures from the centre across planes parallel to
// the line, and a plane through the centre is already offset from the line:
// that plane is taken and its offset follows the radius.
TEST_F(ArcTangentPlane, AnOffsetAlreadyThereFollowsTheRadius) {
    ObjectRef base;
    line_offset_from_base(&base);
    const ObjectRef through_centre = plane_y(110);
    const ObjectRef offset = dimension_plane_from_plane(through_centre, tangent);
    const std::int32_t index = add_entity(EntityName{{7001, 1}});
    set_entity_kind(index, EntityKind::DIMENSION);
    entity_record(index)->dimension().dimension_type = 0;
    entity_record(index)->dimension().point_1 = centre;
    entity_record(index)->surface_1 = plane_y(110);
    evaluate_and_save();

    EXPECT_EQ(constrain_arc_tangent_to_plane(305, arc_, tangent), 3);
    EXPECT_EQ(object_construction(offset), VALUE_EQUAL);
    evaluate_and_save();
    EXPECT_EQ(change(radius, 15.0), 0);
    EXPECT_NEAR(stored_point(centre).y, 115.0, 1e-9);
    EXPECT_NEAR(y_of(tangent), 100.0, 1e-9);
    EXPECT_GT(find_member(centre, through_centre), 0);
}

// A centre on three surfaces, one of them a dimensioned plane parallel to
// the line, and a line placed by its own item: both stay where their items
// put them, and the radius follows their distance.
TEST_F(ArcTangentPlane, ALineAndACentrePlacedByTheirItemsDriveTheRadius) {
    ObjectRef base;
    const ObjectRef line_item = line_offset_from_base(&base);
    const ObjectRef through_centre = plane_y(110);
    dimension_plane_from_plane(through_centre, plane_y(0));
    ASSERT_EQ(attach_point_to_surface(1, 0, centre, through_centre), 1);
    ASSERT_EQ(attach_point_to_surface(1, 0, centre, plane_x(140)), 1);
    ASSERT_GE(member_count(centre), 3);
    evaluate_and_save();

    dimension_constraint_count() = 0;
    EXPECT_EQ(tie_centre_to_tangent_plane(302, cylinder, tangent), 4);
    EXPECT_EQ(dimension_constraint_count(), 1);
    EXPECT_EQ(object_construction(line_item), CONSTRUCTION_UNDEFINED) << "the line's item stays free";
    evaluate_and_save();
    EXPECT_EQ(warning_count(), 0);
    EXPECT_NEAR(y_of(tangent), 100.0, 1e-9) << "the load keeps the drawing";
    EXPECT_EQ(change(line_item, 47.0), 0);
    EXPECT_NEAR(y_of(tangent), 97.0, 1e-9);
    EXPECT_NEAR(stored_point(centre).y, 110.0, 1e-9);
    EXPECT_NEAR(stored_cylinder(cylinder).radius1, 13.0, 1e-9);
}

// Each refusal, and each answer of nothing, leaves the model as it was and
// counts no relation; the tangent point is not pinned.
TEST_F(ArcTangentPlane, RefusalsAreAnswersThatChangeNothing) {
    const ObjectRef xy = loaded_xy_plane();
    // The centre defined on three given surfaces.
    const auto on = [&](ObjectRef s1, ObjectRef s2, ObjectRef s3) { define_point_3_surfaces(centre, s1, s2, s3); };
    // A plane through the centre, offset from the line's plane.
    const auto offset_from_line = [&] {
        const ObjectRef p = plane_y(110);
        dimension_plane_from_plane(p, tangent);
        return p;
    };
    // A centre on three surfaces, one of them a dimensioned plane through
    // it parallel to the line; the line's item from its base given.
    const auto defined_centre = [&](const std::function<void(ObjectRef item, ObjectRef base)>& item_set_up) {
        ObjectRef base;
        const ObjectRef item = line_offset_from_base(&base);
        const ObjectRef p = plane_y(110);
        dimension_plane_from_plane(p, plane_y(0));
        on(xy, plane_x(140), p);
        item_set_up(item, base);
    };
    struct Case {
        const char* what;
        std::function<void()> set_up;
        std::int32_t code;
    };
    const Case cases[] = {
        {"surface 1 offset from the line", [&] { on(offset_from_line(), plane_x(140), xy); }, -11},
        {"surface 2 offset from the line", [&] { on(plane_x(140), offset_from_line(), xy); }, -12},
        {"surface 3 offset from the line", [&] { on(plane_x(140), xy, offset_from_line()); }, -13},
        {"surface 1 the line's base",
         [&] {
             ObjectRef base;
             line_offset_from_base(&base);
             on(base, plane_x(140), xy);
         },
         -14},
        {"surface 2 the line's base",
         [&] {
             ObjectRef base;
             line_offset_from_base(&base);
             on(plane_x(140), base, xy);
         },
         -15},
        {"surface 3 the line's base",
         [&] {
             ObjectRef base;
             line_offset_from_base(&base);
             on(plane_x(140), xy, base);
         },
         -16},
        {"a marked cylinder", [&] { set_feature_mark(cylinder, 1, 1); }, -17},
        {"the line's item measured already",
         [&] { defined_centre([&](ObjectRef item, ObjectRef base) { define_measured_value(item, base, xy); }); }, -7},
        {"the line's item a distance from a cylinder already",
         [&] {
             defined_centre([&](ObjectRef item, ObjectRef base) {
                 ASSERT_EQ(define_surface_distance_value(item, cylinder, base), 1);
             });
         },
         -8},
        {"the line's item tagged",
         [&] { defined_centre([](ObjectRef item, ObjectRef) { set_dimension_value_tag(item, 3); }); }, 0},
        {"the line without an item",
         [&] {
             const ObjectRef p = plane_y(110);
             dimension_plane_from_plane(p, plane_y(0));
             on(xy, plane_x(140), p);
         },
         0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TearDown();
        CompletionTest::SetUp();
        start();
        c.set_up();
        evaluate_and_save();
        const std::vector<std::string> before = model_snapshot();
        dimension_constraint_count() = 0;
        EXPECT_EQ(constrain_arc_tangent_to_plane(303, arc_, tangent), c.code);
        EXPECT_EQ(dimension_constraint_count(), 0);
        EXPECT_EQ(model_snapshot(), before);
    }
}

// A full circle has no end to pin: touching a line it is tied, but no
// point is moved onto the line.
TEST_F(ArcTangentPlane, AFullCircleIsNeverPinned) {
    TearDown();
    CompletionTest::SetUp();
    load(kvtest::entities_drawing({line("L", "0", 100, 100, 160, 100), kvtest::circle("C", "0", 140, 110, 10)}));
    const ObjectRef plane = side_of(line_from(make_vec(100, 100, 0)));
    const ObjectRef circle = arc_at(make_vec(140, 110, 0), 10);
    // A point where the circle touches the line, away from the line's end.
    const ObjectRef touch = find_or_make_point(make_vec(140, 100, 0));
    evaluate_and_save();
    const std::vector<std::string> before = model_snapshot();
    pin_tangent_point(circle, plane);
    EXPECT_EQ(model_snapshot(), before);
    EXPECT_EQ(find_member(touch, plane), 0);
    EXPECT_EQ(member_count(touch), 0);
}

// What the builder chooses by: a dimensioned member plane of a point, a
// linear dimension measuring from the point across planes parallel to the
// line, and a plane's item with its base.
TEST_F(ArcTangentPlane, TheTestsTheBuilderChoosesBy) {
    const ObjectRef through_centre = plane_y(110);
    const ObjectRef item = dimension_plane_from_plane(through_centre, plane_y(0));
    ASSERT_EQ(attach_point_to_surface(1, 0, centre, through_centre), 1);
    EXPECT_EQ(centre_has_dimensioned_plane(centre), 0) << "an item tied to no drawing entity";
    set_object_entity_index(item, 1);
    EXPECT_EQ(centre_has_dimensioned_plane(centre), 1);

    // A point with no member parallel to the line, measured by dimensions
    // of each type from planes of each direction.
    const ObjectRef lone = point_at(make_vec(120, 130, 0));
    struct Case {
        std::int32_t type;
        Vec3 normal;
        std::int32_t want;
    };
    const Case cases[] = {{0, Y, 1}, {1, Y, 1}, {128, Y, 1}, {129, Y, 1}, {0, X, 0}, {2, Y, 0}, {6, Y, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.type);
        const std::int32_t index = add_entity(EntityName{{7000 + c.type, static_cast<std::int32_t>(c.normal.x)}});
        EntityRecord& r = *entity_record(index);
        set_entity_kind(index, EntityKind::DIMENSION);
        r.dimension().dimension_type = c.type;
        r.dimension().point_1 = lone;
        r.surface_1 = plane_at(make_vec(120, 130, 0), c.normal);
        EXPECT_EQ(point_dimensioned_across(lone, tangent), c.want);
        set_entity_kind(index, EntityKind::EMPTY);
    }
    EXPECT_EQ(point_dimensioned_across(centre, tangent), 1) << "a member plane parallel to the line";

    ObjectRef value, on_q;
    const ObjectRef zero = get_member(1, through_centre);
    EXPECT_EQ(plane_offset_value_on(through_centre, zero, &value, &on_q).serial, zero.serial);
    EXPECT_EQ(value.serial, item.serial);
    EXPECT_EQ(on_q.serial, item.serial);
    plane_offset_value_on(through_centre, tangent, &value, &on_q);
    EXPECT_EQ(value.serial, item.serial);
    EXPECT_EQ(on_q.serial, 0);
    EXPECT_EQ(plane_offset_value_on(tangent, through_centre, &value, &on_q).serial, 0) << "a free plane";
    EXPECT_EQ(value.serial, 0);
    EXPECT_EQ(on_q.serial, 0);
}

// Many points measured by linear dimensions (some of other types, some
// across planes of the other direction, some added to the table after the
// index was taken): each point's answer and the gates passed are the same
// through the index of dimensions by point as by the walk over the table.
TEST_F(ArcTangentPlane, TheDimensionsOfAPointAreFoundByIndexAsByTheWalk) {
    std::vector<ObjectRef> points;
    for (int k = 0; k < 12; ++k) points.push_back(point_at(make_vec(200 + 10 * k, 130, 0)));
    points.push_back(ObjectRef{});
    const auto add_dimension = [&](int n) {
        const std::int32_t index = add_entity(EntityName{{8000 + n, 1}});
        EntityRecord& r = *entity_record(index);
        set_entity_kind(index, EntityKind::DIMENSION);
        r.dimension().dimension_type = n % 7 == 3 ? 2 : (n % 2 == 0 ? 0 : 129);
        r.dimension().point_1 = points[static_cast<std::size_t>((n * 5) % 11)];
        r.surface_1 = plane_at(make_vec(100, 130 + n, 0), n % 3 == 0 ? Y : X);
    };
    for (int n = 0; n < 40; ++n) add_dimension(n);
    const auto answers = [&] {
        std::vector<std::pair<std::int32_t, std::int32_t>> out;
        for (const ObjectRef p : points) {
            reset_user_break();
            const std::int32_t found = point_dimensioned_across(p, tangent);
            out.push_back({found, loop_gate_count()});
        }
        return out;
    };
    const auto walked = answers();
    std::vector<std::pair<std::int32_t, std::int32_t>> indexed;
    {
        const DimensionsByPoint index;
        add_dimension(40);
        add_dimension(41);
        indexed = answers();
    }
    const auto walked_again = answers();
    EXPECT_EQ(indexed, walked_again);
    int found = 0;
    for (const auto& [f, gates] : walked) found += f;
    EXPECT_GT(found, 2);
    EXPECT_LT(found, static_cast<int>(points.size()));
}

}  // namespace
}  // namespace kv::test
