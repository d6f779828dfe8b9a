// A small part built through the model's own operations: a rectangle of
// four planes sized by a width and a height, a hole on two offset planes
// with a ring inside it, and a fillet arc tangent to two sides. Each value
// change moves what a draftsman expects and leaves the rest; a value that
// makes the part impossible is refused with its warning and every object
// keeps its value.
#include "tests/support/model/object_fixture.h"

#include "foundation/geometry/line_plane_helpers.h"
#include "foundation/geometry/plane_geometry.h"
#include "model/objects/arc_objects.h"
#include "model/objects/construction_helpers.h"
#include "model/objects/cylinder_objects.h"
#include "model/objects/line_objects.h"
#include "model/objects/point_objects.h"

namespace kv::test {
namespace {

ObjectRef offset_of(ObjectRef base, ObjectRef item) {
    ValueRecord r;
    get_dimension_value(&item, &r);
    ObjectRef p = create_plane(1, axis_shift_along(stored_plane(base), effective_value(r, DISPLAY_LOAD)));
    define_offset_plane(0, p, base, item);
    return p;
}

ObjectRef meet(ObjectRef a, ObjectRef b, ObjectRef c) {
    const Vec3 at = three_plane_intersection(stored_plane(a), stored_plane(b), stored_plane(c));
    ObjectRef p = create_point(1, at);
    define_point_3_surfaces(p, a, b, c);
    return p;
}

ObjectRef segment(ObjectRef a, ObjectRef b) {
    ObjectRef l = create_line(1, segment_from_two_points(stored_point(a), stored_point(b)));
    define_two_point_line(l, a, b);
    return l;
}

class MiniPart : public ObjectTest {
protected:
    // Items.
    ObjectRef width, height, inset, fillet_radius, hole_x, hole_y, hole_diameter, ring_wall;
    // Objects whose place the tests compare.
    ObjectRef left_bottom, right_bottom, left_top, tangent_right, tangent_top, fillet_centre, hole_centre;
    ObjectRef bottom_edge, right_edge, top_edge, left_edge;
    ObjectRef fillet, fillet_cylinder, hole, hole_cylinder, ring;

    void SetUp() override {
        ObjectTest::SetUp();
        set_registry_current_model(1);
        const ObjectRef drawing = plane_at(O, Z);
        const ObjectRef left = plane_at(O, X);
        const ObjectRef bottom = plane_at(O, Y);
        width = sized_item(40.0, ValueKind::LINEAR);
        height = sized_item(20.0, ValueKind::LINEAR);
        const ObjectRef right = offset_of(left, width);
        const ObjectRef top = offset_of(bottom, height);

        // The fillet: its centre lies the radius inside the right and top sides.
        inset = sized_item(5.0, ValueKind::LINEAR, -1);
        fillet_radius = sized_item(5.0, ValueKind::RADIAL);
        const ObjectRef right_inner = offset_of(right, inset);
        const ObjectRef top_inner = offset_of(top, inset);
        fillet_centre = meet(right_inner, top_inner, drawing);
        tangent_right = meet(right, top_inner, drawing);
        tangent_top = meet(right_inner, top, drawing);
        fillet_cylinder = create_cylinder(1, make_cylinder_record(5.0, make_vec(35, 15, 0), make_vec(35, 15, 1)));
        define_cylinder(fillet_cylinder, fillet_centre, fillet_radius, drawing);
        fillet = create_circle_item(1, arc_from_angles(make_vec(35, 15, 0), X, Y, 5.0, 5.0, 0.0, 90.0));
        define_six_part_arc(fillet, fillet_radius, fillet_centre, tangent_right, tangent_top, drawing, fillet_cylinder);

        left_bottom = meet(left, bottom, drawing);
        right_bottom = meet(right, bottom, drawing);
        left_top = meet(left, top, drawing);
        bottom_edge = segment(left_bottom, right_bottom);
        right_edge = segment(right_bottom, tangent_right);
        top_edge = segment(tangent_top, left_top);
        left_edge = segment(left_top, left_bottom);

        // The hole, with a ring one unit inside its edge.
        hole_x = sized_item(10.0, ValueKind::LINEAR);
        hole_y = sized_item(10.0, ValueKind::LINEAR);
        hole_diameter = sized_item(8.0, ValueKind::DIAMETRAL);
        ring_wall = sized_item(1.0, ValueKind::LINEAR);
        hole_centre = meet(offset_of(left, hole_x), offset_of(bottom, hole_y), drawing);
        hole_cylinder = create_cylinder(1, make_cylinder_record(4.0, make_vec(10, 10, 0), make_vec(10, 10, 1)));
        define_cylinder(hole_cylinder, hole_centre, hole_diameter, drawing);
        ring = create_cylinder(1, make_cylinder_record(3.0, make_vec(10, 10, 0), make_vec(10, 10, 1)));
        define_concentric_cylinder(ring, hole_cylinder, ring_wall);
        hole = create_circle_item(1, arc_from_circle(make_vec(10, 10, 0), Z, 4.0));
        define_centre_radius_arc(hole, hole_centre, hole_diameter, drawing);
        set_arc_surfaces(hole, drawing, hole_cylinder);

        // As a load leaves it: every object evaluated once and saved.
        init_model_objects();
        ASSERT_EQ(warning_count(), 0);
        save_all_geometry(1);
    }

    // What the value change of the command layer does: restore, set, clear
    // the warnings, regenerate; a warning refuses the value.
    std::int32_t change(ObjectRef item, double v) {
        restore_all_geometry();
        ValueRecord r;
        get_dimension_value(&item, &r);
        const ValueRecord wanted = make_value_record(v, r.dimension_kind);
        set_dimension_value(&item, &wanted);
        record_warning(0, ObjectRef{}, 0.0);
        init_model_objects();
        const std::int32_t warning = first_warning();
        if (warning_count() > 0) restore_all_geometry();
        return warning;
    }

    Vec3 at(ObjectRef point) { return stored_point(point); }
    LineValue line(ObjectRef l) { return stored_line(l); }
};

TEST_F(MiniPart, TheLoadedPartIsAsDrawn) {
    expect_near(make_vec(35, 15, 0), at(fillet_centre));
    expect_near(make_vec(40, 15, 0), at(tangent_right));
    expect_near(make_vec(35, 20, 0), at(tangent_top));
    const ArcRecord f = stored_arc(fillet);
    expect_near(make_vec(35, 15, 0), f.centre);
    EXPECT_NEAR(f.radius1, 5.0, 1e-9);
    expect_near(make_vec(35 + 5 / std::sqrt(2.0), 15 + 5 / std::sqrt(2.0), 0), f.mid);
    EXPECT_NEAR(stored_arc(hole).radius1, 4.0, 1e-12);
    EXPECT_NEAR(stored_cylinder(ring).radius1, 3.0, 1e-12);
}

TEST_F(MiniPart, AWiderPartMovesTheRightSideAndTheFillet) {
    ASSERT_EQ(change(width, 50.0), 0);
    expect_near(make_vec(50, 0, 0), at(right_bottom));
    expect_near(make_vec(50, 15, 0), at(tangent_right));
    expect_near(make_vec(45, 20, 0), at(tangent_top));
    expect_near(make_vec(45, 15, 0), stored_arc(fillet).centre);
    expect_near(make_vec(50, 0, 0), line(bottom_edge).direction);
    expect_near(make_vec(50, 0, 0), line(right_edge).point);
    expect_near(make_vec(-45, 0, 0), line(top_edge).direction);
    // The left side and the hole stay.
    expect_near(make_vec(0, 20, 0), at(left_top));
    expect_near(make_vec(0, -20, 0), line(left_edge).direction);
    expect_near(make_vec(10, 10, 0), stored_arc(hole).centre);
}

TEST_F(MiniPart, ATallerPartMovesTheTopSideAndTheFillet) {
    ASSERT_EQ(change(height, 30.0), 0);
    expect_near(make_vec(0, 30, 0), at(left_top));
    expect_near(make_vec(40, 25, 0), at(tangent_right));
    expect_near(make_vec(35, 30, 0), at(tangent_top));
    expect_near(make_vec(0, 25, 0), line(right_edge).direction);
    expect_near(make_vec(40, 0, 0), at(right_bottom));
    const ArcRecord f = stored_arc(fillet);
    expect_near(make_vec(35, 25, 0), f.centre);
    EXPECT_NEAR(f.radius1, 5.0, 1e-9);
}

TEST_F(MiniPart, TheHoleFollowsItsDiameterAndPlace) {
    ASSERT_EQ(change(hole_diameter, 12.0), 0);
    EXPECT_NEAR(stored_arc(hole).radius1, 6.0, 1e-12);
    EXPECT_NEAR(stored_cylinder(hole_cylinder).radius1, 6.0, 1e-12);
    EXPECT_NEAR(stored_cylinder(ring).radius1, 5.0, 1e-12);
    expect_near(make_vec(40, 0, 0), at(right_bottom));

    // Each change starts again from the loaded part.
    ASSERT_EQ(change(hole_x, 15.0), 0);
    EXPECT_NEAR(stored_arc(hole).radius1, 4.0, 1e-12);
    expect_near(make_vec(15, 10, 0), stored_arc(hole).centre);
    expect_near(make_vec(15, 10, 0), stored_cylinder(ring).axis.point);
    expect_near(make_vec(35, 15, 0), at(fillet_centre));
}

TEST_F(MiniPart, AnImpossibleHoleIsRefusedAndNothingMoves) {
    // A hole of diameter 2 leaves no room for the ring one unit inside it.
    EXPECT_EQ(change(hole_diameter, 2.0), WARN_CONCENTRIC);
    EXPECT_NE(warning_text(WARN_CONCENTRIC).find("Tangent circles would be concentric"), std::string::npos);
    EXPECT_NEAR(stored_arc(hole).radius1, 4.0, 1e-12);
    EXPECT_NEAR(stored_cylinder(hole_cylinder).radius1, 4.0, 1e-12);
    EXPECT_NEAR(stored_cylinder(ring).radius1, 3.0, 1e-12);
    expect_near(make_vec(40, 15, 0), at(tangent_right));
    expect_near(make_vec(40, 0, 0), line(bottom_edge).direction);
}

}  // namespace
}  // namespace kv::test
