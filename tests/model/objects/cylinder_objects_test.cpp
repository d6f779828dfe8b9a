// CYLINDER constructions: centre and radius, concentric and elliptic, with
// the radius a diameter item gives under each display kind, the warnings of
// concentric circles and of ellipses that are nearly round, and the
// accessors of the centre point, radius item and centre planes.
#include "tests/support/model/object_fixture.h"

#include "model/objects/construction_helpers.h"
#include "model/objects/cylinder_objects.h"
#include "model/objects/point_objects.h"

namespace kv::test {
namespace {

using CylinderObjects = ObjectTest;

// Rebuilds cylinders from their parents and compares radius, centre, axis and warnings with
// expected values. The helper makes a cylinder whose axis runs from the centre to a point one unit
// along z, and a define call then attaches the parents. Table cases go through eval_cylinder after
// the model's values are marked invalid, while two other tests call evaluate_cylinder_construction
// directly. The remaining tests read parents back through the accessors and check that walking the
// planes changes nothing.
ObjectRef cylinder_of(double radius, Vec3 centre = O) {
    return create_cylinder(1, make_cylinder_record(radius, centre, vec_add(centre, Z)));
}

// One construction with its expected result. The build function runs inside the test, after the
// model is started, because the objects it creates need that model.
struct CylinderCase {
    const char* name;
    ObjectRef (*build)();
    double radius;
    Vec3 centre;
    std::int32_t warning;
};

// Stored radii differ from the expected ones wherever the construction should set a radius, so a
// cylinder left alone is noticed. In the cases with a warning the expected radius and centre are
// the stored ones, since a refused construction changes neither.
const CylinderCase kCylinderCases[] = {
    {"a diameter item gives half its value",
     [] {
         ObjectRef c = cylinder_of(3.0);
         // The diameter of 20 gives radius 10, replacing the stored 3, and the centre moves from
         // the origin to the point.
         define_cylinder(c, point_at(make_vec(1, 2, 0)), sized_item(20.0, ValueKind::DIAMETRAL), plane_at(O, Z));
         return c;
     },
     10.0,
     {1, 2, 0},
     0},
    {"a radius item gives its value",
     [] {
         ObjectRef c = cylinder_of(3.0);
         define_cylinder(c, point_at(O), sized_item(7.0, ValueKind::RADIAL), plane_at(O, Z));
         return c;
     },
     7.0,
     {0, 0, 0},
     0},
    {"without a radius item the radius stays and the centre follows",
     [] {
         ObjectRef c = cylinder_of(3.0);
         // A null radius item is allowed: the stored 3 stays while the centre still follows its
         // point.
         define_cylinder(c, point_at(make_vec(5, 5, 0)), ObjectRef{}, plane_at(O, Z));
         return c;
     },
     3.0,
     {5, 5, 0},
     0},
    {"concentric outside the base",
     [] {
         ObjectRef c = cylinder_of(1.0);
         // Sign 1 adds the offset to the base radius: 10 + 4 = 14.
         define_concentric_cylinder(c, cylinder_of(10.0), sized_item(4.0, ValueKind::LINEAR, 1));
         return c;
     },
     14.0,
     {0, 0, 0},
     0},
    {"concentric inside the base",
     [] {
         ObjectRef c = cylinder_of(1.0);
         // Sign 0 takes the offset off the base radius: 10 - 4 = 6.
         define_concentric_cylinder(c, cylinder_of(10.0), sized_item(4.0, ValueKind::LINEAR, 0));
         return c;
     },
     6.0,
     {0, 0, 0},
     0},
    {"concentric circles that would coincide",
     [] {
         ObjectRef c = cylinder_of(1.0, make_vec(9, 9, 0));
         // Base radius and offset are both 4, so going inward leaves nothing. The cylinder keeps
         // its own centre (9,9,0) and does not move to the base's centre at the origin.
         define_concentric_cylinder(c, cylinder_of(4.0), sized_item(4.0, ValueKind::LINEAR, -1));
         return c;
     },
     1.0,
     {9, 9, 0},
     WARN_CONCENTRIC},
    {"an ellipse from two radius items",
     [] {
         ObjectRef c = cylinder_of(1.0);
         // The minor to major ratio is 0.99, which still counts as an ellipse; radius1 takes the
         // major radius.
         define_elliptic_cylinder(c, point_at(make_vec(0, 3, 0)), sized_item(10.0, ValueKind::RADIAL),
                                  sized_item(9.9, ValueKind::RADIAL), plane_at(O, Z));
         return c;
     },
     10.0,
     {0, 3, 0},
     0},
    {"an ellipse nearly round",
     [] {
         ObjectRef c = cylinder_of(1.0);
         // Here the ratio is 0.995, too close to round. Together with the case before, this places
         // the limit between 0.99 and 0.995.
         define_elliptic_cylinder(c, point_at(make_vec(0, 3, 0)), sized_item(10.0, ValueKind::RADIAL),
                                  sized_item(9.95, ValueKind::RADIAL), plane_at(O, Z));
         return c;
     },
     1.0,
     {0, 0, 0},
     WARN_ELLIPSE_RATIO},
    {"an ellipse without a major radius",
     [] {
         ObjectRef c = cylinder_of(1.0);
         // With a major radius of 0 there is no ratio to form, and the same warning is given.
         define_elliptic_cylinder(c, point_at(O), sized_item(0.0, ValueKind::RADIAL),
                                  sized_item(0.0, ValueKind::RADIAL), plane_at(O, Z));
         return c;
     },
     1.0,
     {0, 0, 0},
     WARN_ELLIPSE_RATIO},
};

TEST_F(CylinderObjects, EachConstructionCodeFromItsParents) {
    for (const CylinderCase& c : kCylinderCases) {
        SCOPED_TRACE(c.name);
        // Starting afresh for each case keeps one case's warning from being read as the next one's
        // first warning.
        start_from_module_load();
        start_model();
        const ObjectRef cyl = c.build();
        // Without this the stored radius could be returned as still valid and the parents never
        // consulted.
        set_model_values_valid(1, 0);
        const CylinderRecord got = eval_cylinder(cyl);
        EXPECT_NEAR(got.radius1, c.radius, 1e-12);
        expect_near(c.centre, got.axis.point);
        EXPECT_EQ(first_warning(), c.warning);
    }
}

TEST_F(CylinderObjects, ADiameterIsHalvedOnceUnderEveryDisplayKind) {
    for (std::int32_t display : {DISPLAY_LOAD, DISPLAY_MODEL}) {
        SCOPED_TRACE(display);
        // The display kind is shared state that value items are read under. Under both settings a
        // diameter of 20 must give 10: 20 would mean it was not halved, 5 that it was halved
        // twice.
        value_record_state().display_kind = display;
        for (ValueKind kind : {ValueKind::DIAMETRAL, ValueKind::DIAMETRAL_SIZE}) {
            ObjectRef c = cylinder_of(1.0);
            define_cylinder(c, point_at(O), sized_item(20.0, kind), plane_at(O, Z));
            EXPECT_NEAR(evaluate_cylinder_construction(c).radius1, 10.0, 1e-12) << code_of(kind);
        }
    }
}

TEST_F(CylinderObjects, TheAxisFollowsThePlaneNormal) {
    ObjectRef c = cylinder_of(2.0);
    // The cylinder is created along z, so an axis along x can only come from the normal of the
    // plane.
    define_cylinder(c, point_at(make_vec(1, 0, 0)), ObjectRef{}, plane_at(O, X));
    const CylinderRecord got = evaluate_cylinder_construction(c);
    expect_near(X, got.axis.direction);
    EXPECT_EQ(got.axis_length, 1.0);
    // An undefined cylinder tells whether it is round from its radii.
    ObjectRef e = create_cylinder(1, make_cone_record(O, 5.0, 3.0, X, O, Z));
    // No define call is made for this one, so its own radii of 5 and 3 decide, and they differ.
    EXPECT_EQ(evaluate_cylinder_construction(e).circular, 0);
}

TEST_F(CylinderObjects, AccessorsFindCentreRadiusAndCentrePlanes) {
    ObjectRef a = plane_at(O, X);
    ObjectRef b = plane_at(O, Y);
    ObjectRef centre = create_point(1, O);
    // The centre is itself built from three planes. The first two contain the z axis of the
    // cylinder and are the pair the accessors return; the third is square to it.
    define_point_3_surfaces(centre, a, b, plane_at(O, Z));
    ObjectRef r = sized_item(5.0, ValueKind::RADIAL);
    ObjectRef c = cylinder_of(5.0);
    // Before the cylinder is defined it has no radius item, which reads as serial 0.
    EXPECT_EQ(cylinder_radius_value(c).serial, 0);
    define_cylinder(c, centre, r, plane_at(O, Z));
    EXPECT_EQ(cylinder_radius_value(c).serial, r.serial);
    // The services table must give the same answer as the direct call.
    EXPECT_EQ(plane_chain_services().cylinder_radius_value(c).serial, r.serial);
    EXPECT_EQ(cylinder_centre_point(c).serial, centre.serial);

    ObjectRef s1, s2;
    ASSERT_EQ(cylinder_centre_plane_pair(c, &s1, &s2), 1);
    EXPECT_EQ(s1.serial, a.serial);
    EXPECT_EQ(s2.serial, b.serial);
    EXPECT_EQ(cylinder_centre_planes(c, &s1, &s2), 1);

    // A plane offset from one of the centre planes passes through the centre's frame.
    ObjectRef offset = plane_at(make_vec(3, 0, 0), X);
    define_offset_plane(3, offset, a, sized_item(3.0, ValueKind::LINEAR));
    // The offset plane is built on plane a, one of the centre planes, and is accepted; plane a
    // itself is not.
    EXPECT_EQ(cylinder_point_on_plane(c, offset), 1);
    EXPECT_EQ(cylinder_point_on_plane(c, a), 0);

    ObjectRef concentric = cylinder_of(7.0);
    // A concentric cylinder hangs on another cylinder and an offset, so it has no centre point of
    // its own to find planes through.
    define_concentric_cylinder(concentric, c, sized_item(2.0, ValueKind::LINEAR, 1));
    EXPECT_EQ(cylinder_centre_point(concentric).serial, 0);
    EXPECT_EQ(cylinder_centre_plane_pair(concentric, &s1, &s2), 0);
    // s1 still held plane a from the earlier call, so 0 here shows that a failed search clears its
    // output.
    EXPECT_EQ(s1.serial, 0);
}

TEST_F(CylinderObjects, WalkingThePlanesReadsThemAndEvaluatesNothing) {
    EXPECT_EQ(walk_planes(), 0) << "only the reference planes";
    const ObjectRef base = plane_at(O, X);
    const ObjectRef offset = plane_at(make_vec(2, 0, 0), X);
    // The plane is placed at 2 but its item says 5, so evaluating it during the walk would visibly
    // move it.
    define_offset_plane(3, offset, base, value_item(5.0));
    set_model_values_valid(1, 0);
    // Counted before the walk, so that an object created by it would show as a higher number.
    const std::int32_t used = registry_used();
    EXPECT_EQ(walk_planes(), 0);
    // The offset plane is neither moved to 5 nor marked valid.
    EXPECT_EQ(is_value_valid(offset), 0);
    expect_near(make_vec(2, 0, 0), stored_plane(offset).point);
    EXPECT_EQ(registry_used(), used);
}

}  // namespace
}  // namespace kv::test
