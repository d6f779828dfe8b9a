// Surfaces for arcs, rays, construction lines and centre marks on small
// drawings: the side code of an arc's own radius item, ellipses on elliptic
// cylinders, the planes of rays and construction lines, and the crossing
// planes of a centre mark through its centre.
#include "drawing/complete/arc_surfaces.h"
#include "model/objects/equal_value_links.h"
#include "tests/support/drawing/completion_fixture.h"

namespace kv::test {
namespace {

using kvtest::line;

kvtest::Groups ellipse(const char* handle, double major, double ratio, const char* from, const char* to) {
    return kvtest::ellipse(handle, "0", 50.0, 0.0, major, ratio, from, to);
}

kvtest::Groups infinite(const char* type, const char* handle, double x, double y, double dx, double dy) {
    return kvtest::infinite_line(type, handle, "0", x, y, dx, dy);
}

class ArcSurfaces : public CompletionTest {};

TEST_F(ArcSurfaces, AnArcsOwnRadiusItemRecordsOnWhichSideOfItsChordItLies) {
    // Counterclockwise about +Z: less than half a turn keeps the centre on
    // the positive side of the chord plane, more than half puts it on the
    // negative side; the middle lies on the negative side either way.
    load(kvtest::entities_drawing(
        {arc("A1", 0, 0, 5, 0, 90), arc("A2", 20, 0, 5, 0, 270), arc("A3", 40, 0, 5, 30, 100)}));
    const int codes[] = {-1, -2, -1};
    for (int k = 0; k < 3; ++k) {
        const ObjectRef own = arc_radius_value(record(indices_[k]).object);
        EXPECT_EQ(stored_value_record(own).sign, codes[k]) << k;
        EXPECT_EQ(saved_value_record(own).sign, codes[k]) << k;
        EXPECT_NEAR(radius_of_item(stored_value_record(own)), -5.0, 1e-12);
    }
    EXPECT_EQ(expect_complete(1e-9), (std::pair{0, 3}));
}

TEST_F(ArcSurfaces, EllipsesStandOnEllipticCylindersWithTwoRadiusItems) {
    load(kvtest::entities_drawing(
        {ellipse("E1", 10, 0.5, "0", "6.283185307179586"), ellipse("E2", 10, 0.5, "0", "1.5707963267948966")}));
    for (const std::int32_t i : indices_) {
        const ObjectRef e = record(i).object;
        EXPECT_EQ(object_construction(e), ARC_CENTRE_TWO_RADII);
        const ObjectRef c = arc_cylinder(e);
        ASSERT_EQ(object_type(c), ModelType::CYLINDER);
        EXPECT_EQ(object_construction(c), CYLINDER_ELLIPTIC);
        EXPECT_NEAR(stored_value_record(get_member(2, e)).value, 10.0, 1e-12);
        EXPECT_NEAR(stored_value_record(get_member(3, e)).value, 5.0, 1e-12);
    }
    ObjectRef s, t;
    EXPECT_EQ(arc_end_points(record(indices_[0]).object, &s, &t), 0);
    ASSERT_EQ(arc_end_points(record(indices_[1]).object, &s, &t), 1);
    expect_near(make_vec(60, 0, 0), point_of(s), 1e-9);
    expect_near(make_vec(50, 5, 0), point_of(t), 1e-9);
    EXPECT_EQ(expect_complete(1e-9), (std::pair{0, 2}));
}

TEST_F(ArcSurfaces, RaysAndConstructionLinesStandOnTheirSidePlaneAndTheXyPlane) {
    load(kvtest::entities_drawing(
        {infinite("XLINE", "X1", 0, 3, 1, 0), infinite("RAY", "R1", 5, 3, 0, 1), line("L1", "0", -4, 3, -1, 3)}));
    const ObjectRef xline = record(indices_[0]).object;
    const ObjectRef ray = record(indices_[1]).object;
    const ObjectRef segment = record(indices_[2]).object;
    EXPECT_EQ(object_construction(xline), LINE_TWO_PLANES);
    // The construction line and the collinear segment share their side plane.
    EXPECT_EQ(get_member(1, xline).serial, side_of(segment).serial);
    EXPECT_EQ(get_member(2, xline).serial, loaded_xy_plane().serial);
    EXPECT_EQ(object_construction(ray), LINE_POINT_TWO_PLANES);
    const ObjectRef base = get_member(1, ray);
    EXPECT_EQ(get_member(3, ray).serial, loaded_xy_plane().serial);
    // The ray's base stands on its side plane and on a cap plane across it,
    // which is the construction line's side plane.
    expect_end_on_two_planes(base, get_member(2, ray), 1e-12, "ray");
    EXPECT_GT(find_member(base, get_member(1, xline)), 0);
    expect_near(make_vec(5, 3, 0), stored_line(ray).point);
    EXPECT_NEAR(stored_line(xline).point.y, 3.0, 1e-12);
    EXPECT_NEAR(stored_line(xline).direction.y, 0.0, 1e-12);
}

TEST_F(ArcSurfaces, ACentreMarkStandsOnThePlanesAcrossItsLines) {
    load(kvtest::entities_drawing({line("L1", "0", 0, 0, 10, 0)}), [] {
        const std::int32_t index = add_entity(EntityName{{77, 1}});
        EntityRecord* r = entity_record(index);
        set_entity_kind(index, EntityKind::CENTRE_MARK);
        r->object = find_or_make_point(make_vec(20, 5, 0));
        append_entity_vertex(index, make_vec(18, 5, 0), make_vec(22, 5, 0), EntityName{});
        append_entity_vertex(index, make_vec(20, 3, 0), make_vec(20, 7, 0), EntityName{});
        append_entity_vertex(index, make_vec(20, 5, 0), make_vec(20, 5, 0), EntityName{});
    });
    const EntityRecord* mark = nullptr;
    for (std::int32_t i = 1; i <= entity_count(); ++i)
        if (entity_record(i)->kind == EntityKind::CENTRE_MARK) mark = entity_record(i);
    ASSERT_NE(mark, nullptr);
    EXPECT_EQ(mark->dimension_plane.serial, loaded_xy_plane().serial);
    ASSERT_EQ(object_type(mark->surface_1), ModelType::PLANE);
    ASSERT_EQ(object_type(mark->surface_2), ModelType::PLANE);
    expect_near(make_vec(1, 0, 0), stored_plane(mark->surface_1).direction);
    expect_near(make_vec(0, 1, 0), stored_plane(mark->surface_2).direction);
    EXPECT_EQ(object_construction(mark->object), POINT_SURFACES);
    EXPECT_GT(find_member(mark->object, mark->surface_1), 0);
    EXPECT_GT(find_member(mark->object, mark->surface_2), 0);
    expect_near(make_vec(20, 5, 0), point_of(mark->object));
}

TEST_F(ArcSurfaces, ARadiusItemMadeFromABaseIsLinkedToIt) {
    load(kvtest::entities_drawing({line("L1", "0", 0, 0, 10, 0)}));
    const ObjectRef base = make_radius_value(ObjectRef{}, 4.0);
    EXPECT_EQ(stored_value_record(base).dimension_kind, ValueKind::RADIAL);
    EXPECT_EQ(object_construction(base), CONSTRUCTION_UNDEFINED);
    ValueRecord r = stored_value_record(base);
    r.decimals = 3;
    ObjectRef key = base;
    set_dimension_value(&key, &r);
    const ObjectRef copy = make_radius_value(base, 4.0);
    EXPECT_EQ(object_construction(copy), VALUE_EQUAL);
    EXPECT_EQ(root_equal_value(copy).serial, base.serial);
    EXPECT_EQ(stored_value_record(copy).decimals, 3);
}

}  // namespace
}  // namespace kv::test
