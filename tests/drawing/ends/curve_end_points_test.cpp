// Points at curve ends: small loaded models of lines and arcs whose ends meet,
// degenerate curves, construction and ray lines, and records passed over.
#include "drawing/ends/curve_end_points.h"

#include "drawing/services.h"
#include "foundation/geometry/arcs.h"
#include "model/members.h"
#include "model/objects/arc_objects.h"
#include "model/objects/line_objects.h"
#include "model/objects/point_objects.h"
#include "tests/support/model/object_fixture.h"

namespace kv::test {
namespace {

class CurveEndPoints : public ObjectTest {
protected:
    void SetUp() override {
        ObjectTest::SetUp();
        uninstall_drawing_services();
        // As the load's model initialisation leaves them.
        set_registry_current_model(1);
        active_tolerances().up_length = 1e-3;
    }
    void TearDown() override {
        uninstall_drawing_services();
        ObjectTest::TearDown();
    }

    // A loaded entity: a record of the kind whose object is the curve.
    static std::int32_t loaded(EntityKind kind, ObjectRef object) {
        static std::int32_t next_name = 1;
        const std::int32_t index = add_entity(EntityName{{next_name++, 7}});
        set_entity_kind(index, kind);
        entity_record(index)->object = object;
        return index;
    }
    static ObjectRef loaded_line(Vec3 a, Vec3 b) {
        const ObjectRef l = create_line(1, LineValue{a, vec_sub(b, a)});
        loaded(EntityKind::LINE, l);
        return l;
    }
    static ObjectRef loaded_arc(ArcRecord record, EntityKind kind = EntityKind::ARC) {
        const ObjectRef a = create_circle_item(1, record);
        loaded(kind, a);
        return a;
    }
    static Vec3 at(ObjectRef point) {
        Vec3 p{};
        get_point(&point, &p);
        return p;
    }
    struct Ends {
        int found = 0;
        ObjectRef a, b;
    };
    static Ends ends(ObjectRef curve) {
        Ends e;
        e.found = get_curve_end_points(curve, &e.a, &e.b);
        return e;
    }
};

TEST_F(CurveEndPoints, LinesAndArcsThatMeetShareOnePoint) {
    // A line, a second line starting just off its end (within UP_LENGTH_TOL),
    // and a quarter arc from that line's far end.
    const ObjectRef first = loaded_line(O, make_vec(10, 0, 0));
    const ObjectRef second = loaded_line(make_vec(10.0004, 0.0003, 0), make_vec(10, 5, 0));
    const ObjectRef arc = loaded_arc(arc_from_angles(make_vec(5, 5, 0), X, Y, 5, 5, 0, 90));
    add_points_to_curves();

    const Ends e1 = ends(first), e2 = ends(second), e3 = ends(arc);
    ASSERT_EQ(e1.found, 1);
    ASSERT_EQ(e2.found, 1);
    ASSERT_EQ(e3.found, 1);
    EXPECT_EQ(object_construction(first), LINE_TWO_POINTS);
    EXPECT_EQ(object_construction(arc), ARC_SIX_PARENTS);
    EXPECT_EQ(e1.b.serial, e2.a.serial);
    EXPECT_EQ(e2.b.serial, e3.a.serial);
    EXPECT_NE(e1.a.serial, e1.b.serial);
    expect_near(make_vec(10, 0, 0), at(e1.b));  // the first position made the point
    expect_near(make_vec(10, 5, 0), at(e3.a));
    expect_near(make_vec(5, 10, 0), at(e3.b));
    const ObjectRef centre = arc_centre_point(arc);
    expect_near(make_vec(5, 5, 0), at(centre));
}

TEST_F(CurveEndPoints, PointsFartherApartThanTheToleranceStaySeparate) {
    const ObjectRef first = loaded_line(O, make_vec(10, 0, 0));
    const ObjectRef second = loaded_line(make_vec(10.002, 0, 0), make_vec(10, 5, 0));
    add_points_to_curves();
    EXPECT_NE(ends(first).b.serial, ends(second).a.serial);
}

TEST_F(CurveEndPoints, DegenerateCurvesHaveNoTwoEnds) {
    // A zero-length line gets one POINT twice, which is no pair of ends.
    const ObjectRef dot = loaded_line(make_vec(3, 3, 0), make_vec(3.0002, 3, 0));
    // A circle, and an open arc whose ends coincide, are full circles on
    // their centre: no start and end POINTs.
    const ObjectRef circle = loaded_arc(arc_from_circle(make_vec(20, 0, 0), Z, 2), EntityKind::CIRCLE);
    ArcRecord closed = arc_from_angles(make_vec(40, 0, 0), X, Y, 2, 2, 0, 90);
    closed.end = closed.start;
    const ObjectRef closed_arc = loaded_arc(closed);
    add_points_to_curves();

    EXPECT_EQ(ends(dot).found, 0);
    EXPECT_EQ(get_member(1, dot).serial, get_member(2, dot).serial);
    for (ObjectRef c : {circle, closed_arc}) {
        EXPECT_EQ(object_construction(c), ARC_CENTRE_RADIUS);
        EXPECT_EQ(ends(c).found, 0);
        EXPECT_GT(arc_centre_point(c).serial, 0);
    }
    expect_near(make_vec(40, 0, 0), at(arc_centre_point(closed_arc)));
}

TEST_F(CurveEndPoints, ConstructionLinesAndRaysTakeTheirRecordsSurfaces) {
    const ObjectRef side = plane_at(make_vec(0, 2, 0), Y);
    const ObjectRef floor = plane_at(O, Z);
    const ObjectRef xline = create_line(1, LineValue{make_vec(0, 2, 0), X});
    const std::int32_t x_index = loaded(EntityKind::X_LINE, xline);
    entity_record(x_index)->surface_1 = side;
    entity_record(x_index)->surface_2 = floor;
    // A construction line read before the completion steps has no surfaces.
    const ObjectRef bare = create_line(1, LineValue{make_vec(0, 7, 0), X});
    loaded(EntityKind::X_LINE, bare);
    const ObjectRef ray = create_line(1, LineValue{make_vec(4, 2, 0), X});
    const std::int32_t r_index = loaded(EntityKind::RAY_LINE, ray);
    entity_record(r_index)->surface_1 = side;
    entity_record(r_index)->surface_2 = floor;
    add_points_to_curves();

    EXPECT_EQ(object_construction(xline), LINE_TWO_PLANES);
    EXPECT_EQ(get_member(1, xline).serial, side.serial);
    EXPECT_EQ(get_member(2, xline).serial, floor.serial);
    EXPECT_EQ(object_construction(bare), LINE_TWO_PLANES);
    EXPECT_EQ(get_member(1, bare).serial, 0);
    EXPECT_EQ(object_construction(ray), LINE_POINT_TWO_PLANES);
    expect_near(make_vec(4, 2, 0), at(get_member(1, ray)));
}

TEST_F(CurveEndPoints, OtherRecordsArePassedOver) {
    // A centre mark's object is a POINT; a line read as part of a polyline
    // keeps its own construction.
    const ObjectRef centre = point_at(make_vec(1, 1, 0));
    loaded(EntityKind::CENTRE_MARK, centre);
    const ObjectRef polyline_line = create_line(1, LineValue{O, X});
    loaded(EntityKind::POLYLINE, polyline_line);
    const std::int32_t before = object_construction(polyline_line);
    add_points_to_curves();

    EXPECT_EQ(object_construction(polyline_line), before);
    EXPECT_EQ(ends(centre).found, 0);
    std::int32_t cursor = 0, points = 0;
    ObjectRef p;
    while (next_object_of_type(ModelType::POINT, &cursor, &p) != 0) ++points;
    EXPECT_EQ(points, 1);
}

TEST_F(CurveEndPoints, APointOfTheModelNearACurveEndIsReused) {
    // A POINT made before the step, just off the arc's centre (within
    // UP_LENGTH_TOL), becomes the centre; one farther off does not.
    const ObjectRef near = point_at(make_vec(99.0004, 99, 0));
    const ObjectRef far = point_at(make_vec(0, 20.002, 0));
    const ObjectRef arc = loaded_arc(arc_from_angles(make_vec(99, 99, 0), X, Y, 5, 5, 0, 90));
    const ObjectRef line = loaded_line(O, make_vec(0, 20, 0));
    add_points_to_curves();
    EXPECT_EQ(arc_centre_point(arc).serial, near.serial);
    EXPECT_NE(ends(line).b.serial, far.serial);
    expect_near(make_vec(0, 20, 0), at(ends(line).b));
}

}  // namespace
}  // namespace kv::test
