// Plane chains and part origins: the chain walks in each mode, what counts
// as an origin plane, the search for the parallel origin plane, and the ties
// that make free planes offsets of the part origin.
#include "tests/support/model/object_fixture.h"

#include <cmath>
#include <vector>

#include "foundation/runtime/options_timing.h"
#include "model/members.h"
#include "model/objects/construction_helpers.h"
#include "model/objects/plane_chains.h"
#include "model/objects/point_objects.h"

namespace kv::test {
namespace {

class PlaneChains : public ObjectTest {
protected:
    void SetUp() override {
        ObjectTest::SetUp();
        // New value items go into the model the registry addresses.
        set_registry_current_model(1);
    }
};

ObjectRef reference_plane(int which) {
    const ModelRecord m = model_record_of(ObjectRef{1, 0, 0, 0, 0});
    const std::int32_t serials[3] = {m.ref_plane_x, m.ref_plane_y, m.ref_plane_z};
    return ObjectRef{1, serials[which], 0, 0, 0};
}

ObjectRef offset_of(ObjectRef base, double d) {
    PlaneValue v = stored_plane(base);
    ObjectRef p = create_plane(1, axis_shift_along(v, d));
    define_offset_plane(3, p, base, value_item(d));
    return p;
}

double item_value(ObjectRef item) {
    ValueRecord r;
    get_dimension_value(&item, &r);
    return effective_value(r, DISPLAY_LOAD);
}

TEST_F(PlaneChains, TheRootWalkStopsAtReferenceAndOriginPlanes) {
    const ObjectRef ref_x = reference_plane(0);
    ASSERT_EQ(is_reference_plane(ref_x), 1);
    const ObjectRef first = offset_of(ref_x, 5.0);
    const ObjectRef second = offset_of(first, 2.0);
    EXPECT_EQ(follow_plane_chain(CHAIN_ROOT, second).serial, first.serial);
    EXPECT_EQ(follow_plane_chain(CHAIN_ROOT, first).serial, first.serial);
    EXPECT_EQ(follow_plane_chain(CHAIN_ROOT, ref_x).serial, ref_x.serial);
    EXPECT_EQ(follow_plane_chain(CHAIN_ROOT, plane_at(make_vec(9, 0, 0), X)).serial, 0);
    EXPECT_EQ(follow_plane_chain(CHAIN_PARENT, second).serial, first.serial);

    // An origin plane ends the walk at itself.
    const ObjectRef origin = plane_at(make_vec(50, 0, 0), X);
    const ObjectRef hung = offset_of(offset_of(origin, 1.0), 1.0);
    set_part_origins(point_at(make_vec(50, 50, 0)), origin, plane_at(make_vec(0, 50, 0), Y), plane_at(O, Z));
    EXPECT_EQ(follow_plane_chain(CHAIN_ROOT, hung).serial, origin.serial);

    // A loop of offset planes ends when it comes back to the start.
    const ObjectRef a = plane_at(O, Y);
    const ObjectRef b = offset_of(a, 1.0);
    define_offset_plane(3, a, b, value_item(-1.0));
    EXPECT_EQ(follow_plane_chain(CHAIN_ROOT, a).serial, a.serial);
    // Anything but a plane comes back unchanged.
    const ObjectRef p = point_at(O);
    EXPECT_EQ(follow_plane_chain(CHAIN_ROOT, p).serial, p.serial);
}

TEST_F(PlaneChains, TheAnchorWalkStopsAtAnAngleOrCarriedPlane) {
    const ObjectRef base = plane_at(O, X);
    const ObjectRef turned = plane_at(O, Y);
    define_angle_plane(turned, base, value_item(90.0), point_at(O), plane_at(O, Z));
    const ObjectRef hung = offset_of(turned, 4.0);
    EXPECT_EQ(follow_plane_chain(CHAIN_ANCHOR, hung).serial, turned.serial);
    EXPECT_EQ(follow_plane_chain(CHAIN_ANCHOR, turned).serial, turned.serial);
    // With no angle plane on the way the walk ends at the last plane.
    const ObjectRef plain = offset_of(base, 3.0);
    EXPECT_EQ(follow_plane_chain(CHAIN_ANCHOR, plain).serial, base.serial);
}

TEST_F(PlaneChains, OriginPlanesAreTheOriginsPlanesReferencePlanesAndPlanesThroughTheOrigin) {
    const ObjectRef o1 = plane_at(make_vec(10, 0, 0), X);
    const ObjectRef o2 = plane_at(make_vec(0, 10, 0), Y);
    const ObjectRef o3 = plane_at(O, Z);
    const ObjectRef through = plane_at(make_vec(10, 10, 0), make_vec(1, 1, 0));
    const ObjectRef near_miss = plane_at(make_vec(10, 10.1, 0), Y);
    EXPECT_EQ(is_origin_plane(o1), 0);
    set_part_origins(point_at(make_vec(10, 10, 0)), o1, o2, o3);
    ASSERT_EQ(first_origin().set, 1);
    for (ObjectRef p : {o1, o2, o3, through, reference_plane(2)}) EXPECT_EQ(is_origin_plane(p), 1) << p.serial;
    EXPECT_EQ(is_origin_plane(near_miss), 0);
    EXPECT_EQ(plane_chain_services().is_origin_plane(o2), 1);

    // Three references that are not all planes leave the origin unset.
    set_part_origins(point_at(O), o1, point_at(O), o3);
    EXPECT_EQ(first_origin().set, 0);
    EXPECT_EQ(first_origin().planes[0].serial, 0);
    EXPECT_EQ(is_origin_plane(o1), 0);

    // A model reset clears them.
    set_part_origins(point_at(O), o1, o2, o3);
    reset_all();
    EXPECT_EQ(first_origin().set, 0);
    EXPECT_EQ(second_origin().point.serial, 0);
}

TEST_F(PlaneChains, TheOriginPlaneIsTheParallelPlaneOfTheOrigin) {
    const ObjectRef o1 = plane_at(O, X);
    const ObjectRef o2 = plane_at(O, Y);
    set_part_origins(point_at(O), o1, o2, plane_at(O, Z));
    EXPECT_EQ(find_origin_plane(make_axis(make_vec(4, 4, 0), Y)).serial, o2.serial);
    EXPECT_EQ(find_origin_plane(make_axis(make_vec(4, 4, 0), make_vec(-1, 0, 0))).serial, o1.serial);
    EXPECT_EQ(find_origin_plane(make_axis(O, make_vec(1, 1, 0))).serial, 0);
}

TEST_F(PlaneChains, WithoutOriginsTheFirstParallelAnglePlaneIsTheOriginPlane) {
    // Slanted, so that no reference plane is parallel to them.
    const Vec3 slant = vec_normalize(make_vec(1, 1, 0));
    const ObjectRef base = plane_at(O, Y);
    ObjectRef turned[2];
    for (ObjectRef& t : turned) {
        t = plane_at(O, slant);
        define_angle_plane(t, base, value_item(45.0), point_at(O), plane_at(O, Z));
    }
    EXPECT_EQ(find_origin_plane(make_axis(make_vec(3, 0, 0), slant)).serial, turned[0].serial);
    // Parallel undefined planes: the reference plane wins as an origin plane.
    EXPECT_EQ(find_origin_plane(make_axis(make_vec(0, 3, 0), Y)).serial, reference_plane(1).serial);
}

TEST_F(PlaneChains, APlaneTiedToAnotherFollowsItByANewDistanceItem) {
    const ObjectRef base = plane_at(make_vec(2, 0, 0), X);
    const ObjectRef a = plane_at(make_vec(9, 5, 0), X);
    const ObjectRef item = dimension_plane_from_plane(a, base);
    ASSERT_EQ(object_type(item), ModelType::DIMENSION);
    EXPECT_NEAR(item_value(item), 7.0, 1e-12);
    EXPECT_EQ(object_construction(a), PLANE_OFFSET);
    EXPECT_EQ(plane_dimension_value(a).serial, item.serial);
    EXPECT_EQ(plane_chain_services().plane_dimension_value(a).serial, item.serial);

    // Refused: a loop, and a plane through two points.
    EXPECT_EQ(dimension_plane_from_plane(base, a).serial, 0);
    const ObjectRef two = plane_at(O, Y);
    define_two_point_plane(two, point_at(O), point_at(X));
    EXPECT_EQ(dimension_plane_from_plane(two, base).serial, 0);
}

TEST_F(PlaneChains, AddingAnOriginPlaneDimensionReusesOrTiesAPlane) {
    const ObjectRef existing = plane_at(make_vec(30, 0, 0), X);
    widen_plane_range(existing, make_vec(30, 0, 0));
    widen_plane_range(existing, make_vec(30, 10, 0));
    const std::int32_t used = registry_used();
    EXPECT_EQ(add_origin_plane_dimension(0, make_axis(make_vec(30, 5, 0), X)).serial, existing.serial);
    EXPECT_EQ(registry_used(), used) << "no plane and no value item made";

    const ObjectRef o1 = plane_at(make_vec(10, 0, 0), X);
    set_part_origins(point_at(make_vec(10, 0, 0)), o1, plane_at(O, Y), plane_at(O, Z));
    const ObjectRef made = add_origin_plane_dimension(1, make_axis(make_vec(25, 3, 0), X));
    ASSERT_EQ(object_construction(made), PLANE_OFFSET);
    EXPECT_EQ(get_member(1, made).serial, o1.serial);
    EXPECT_NEAR(item_value(plane_dimension_value(made)), 15.0, 1e-12);
}

TEST_F(PlaneChains, RedimensioningTiesFreePlanesToThePartOrigin) {
    const ObjectRef free_x = plane_at(make_vec(40, 0, 0), X);
    const ObjectRef free_y = plane_at(make_vec(0, 15, 0), Y);
    const ObjectRef slanted = plane_at(O, make_vec(1, 1, 0));
    const int counted = get_counter(41);
    redimension_to_part_origin();
    EXPECT_EQ(object_construction(free_x), CONSTRUCTION_UNDEFINED) << "no origin, no change";
    EXPECT_EQ(get_counter(41), counted);

    const ObjectRef o1 = plane_at(make_vec(10, 0, 0), X);
    const ObjectRef o2 = plane_at(make_vec(0, 5, 0), Y);
    set_part_origins(point_at(make_vec(10, 5, 0)), o1, o2, plane_at(O, Z));
    redimension_to_part_origin();
    EXPECT_EQ(get_member(1, free_x).serial, o1.serial);
    EXPECT_NEAR(item_value(plane_dimension_value(free_x)), 30.0, 1e-12);
    EXPECT_EQ(get_member(1, free_y).serial, o2.serial);
    EXPECT_NEAR(item_value(plane_dimension_value(free_y)), 10.0, 1e-12);
    EXPECT_EQ(object_construction(slanted), CONSTRUCTION_UNDEFINED);
    EXPECT_EQ(object_construction(o1), CONSTRUCTION_UNDEFINED) << "an origin plane stays free";

    // The part now moves relative to its origin: a value change follows.
    set_model_values_valid(1, 0);
    ObjectRef item = plane_dimension_value(free_x);
    ValueRecord r;
    get_dimension_value(&item, &r);
    r.value = 35.0;
    set_dimension_value(&item, &r);
    expect_near(make_vec(45, 0, 0), eval_plane(free_x).point);
}

TEST_F(PlaneChains, ARowOfFreeParallelPlanesIsTiedToTheOneThroughTheOrigin) {
    // Many free planes parallel to none of the origin's planes share one
    // search direction: the walk answers each as the scan of every plane
    // would, also after it tied the planes before them (the first of the
    // row among them, which the scan met first).
    const Vec3 slant = vec_normalize(make_vec(1, 2, 0));
    const ObjectRef o1 = plane_at(O, X);
    set_part_origins(point_at(O), o1, plane_at(O, Y), plane_at(O, Z));
    const double at[] = {7.0, -3.0, 0.0, 11.0, 4.0, 0.0, 20.0};
    std::vector<ObjectRef> row;
    for (const double x : at) row.push_back(plane_at(make_vec(x, 0, 0), slant));
    // A plane of another direction between them.
    const ObjectRef steep = plane_at(make_vec(2, 0, 0), vec_normalize(make_vec(1, 5, 0)));
    redimension_to_part_origin();
    // The last free plane through the origin point is the one every other
    // is measured from; it stays free.
    const ObjectRef through = row[5];
    EXPECT_EQ(object_construction(through), CONSTRUCTION_UNDEFINED);
    for (std::size_t i = 0; i < row.size(); ++i) {
        if (i == 5) continue;
        ASSERT_EQ(object_construction(row[i]), PLANE_OFFSET) << i;
        EXPECT_EQ(get_member(1, row[i]).serial, through.serial) << i;
        EXPECT_NEAR(item_value(plane_dimension_value(row[i])), at[i] * slant.x, 1e-12) << i;
    }
    EXPECT_EQ(object_construction(steep), CONSTRUCTION_UNDEFINED) << "the only plane of its direction";

    // Searched again after the walk, the row answers from the planes as
    // they are now.
    EXPECT_EQ(find_origin_plane(make_axis(make_vec(1, 0, 0), slant)).serial, through.serial);
}

TEST_F(PlaneChains, AFreePlaneNoOriginPlaneParallelsIsTiedToAParallelAnglePlane) {
    // A free oblique plane, parallel to none of the part origin's planes but
    // to three angle planes at 30, 6 and 50 along X (0.7 from the middle
    // one). With the nearest choice the middle one wins, unless the filter
    // drops it: the plane being dimensioned reaches it through a point and
    // a plane.
    struct Case {
        const char* what;
        int nearest;
        bool linked;
        int chosen;  // 0, 1 or 2: the angle plane it is offset from
        int late_choices;
    };
    const Case cases[] = {
        {"the first angle plane", 0, false, 0, 0},
        {"the nearest angle plane", 1, false, 1, 1},
        {"the first angle plane, the nearest filtered", 0, true, 0, 0},
        {"the nearest angle plane left by the filter", 1, true, 0, 0},
    };
    const Vec3 slant = vec_normalize(make_vec(1, 1, 0));
    for (const Case& c : cases) {
        start_from_module_load();
        ObjectTest::start_model();
        set_registry_current_model(1);
        set_option(41, c.nearest);
        const ObjectRef o1 = plane_at(O, X), o2 = plane_at(O, Y), o3 = plane_at(O, Z);
        set_part_origins(point_at(O), o1, o2, o3);
        ObjectRef turned[3], ends[3];
        const double at[3] = {30.0, 6.0, 50.0};
        for (int i = 0; i < 3; ++i) {
            turned[i] = plane_at(make_vec(at[i], 0, 0), slant);
            ends[i] = point_at(make_vec(at[i], 0, 0));
            define_angle_plane(turned[i], o2, value_item(45.0), ends[i], o3);
        }
        const ObjectRef free = plane_at(make_vec(5, 0, 0), slant);
        if (c.linked) {
            const ObjectRef x = point_at(make_vec(5, 0, 0));
            define_point_3_surfaces(x, free, o3, o2);
            const ObjectRef y = plane_at(make_vec(5, 0, 0), X);
            define_plane_through_point(y, x);
            define_point_3_surfaces(ends[1], y, o3, o2);
        }
        redimension_to_part_origin();
        ASSERT_EQ(object_construction(free), PLANE_OFFSET) << c.what;
        EXPECT_EQ(get_member(1, free).serial, turned[c.chosen].serial) << c.what;
        const double d = (5.0 - at[c.chosen]) / std::sqrt(2.0);
        EXPECT_NEAR(item_value(plane_dimension_value(free)), d, 1e-12) << c.what;
        EXPECT_EQ(get_counter(41), c.late_choices) << c.what;
    }
}

TEST_F(PlaneChains, AnOriginWithoutAParallelPlaneHandsTheSearchOn) {
    const Vec3 slant = vec_normalize(make_vec(1, 1, 0));
    const ObjectRef o1 = plane_at(O, X);
    set_part_origins(point_at(O), o1, plane_at(O, Y), plane_at(O, Z));
    // The second origin turned about Z: its first plane is the slanted one.
    const ObjectRef s1 = plane_at(O, slant);
    set_second_origin(point_at(O), s1, plane_at(O, vec_normalize(make_vec(-1, 1, 0))), plane_at(O, Z));
    EXPECT_EQ(find_origin_plane(make_axis(make_vec(9, 0, 0), X)).serial, o1.serial) << "the first origin first";
    EXPECT_EQ(find_origin_plane(make_axis(make_vec(9, 0, 0), slant)).serial, s1.serial) << "then the second";
    // Then the scan: an angle plane parallel to neither origin.
    const Vec3 steep = vec_normalize(make_vec(1, 3, 0));
    const ObjectRef turned = plane_at(make_vec(4, 0, 0), steep);
    define_angle_plane(turned, o1, value_item(18.4), point_at(O), plane_at(O, Z));
    EXPECT_EQ(find_origin_plane(make_axis(make_vec(9, 0, 0), steep)).serial, turned.serial);
}

TEST_F(PlaneChains, ShowingThePartOriginsChangesNothing) {
    show_part_origins();  // nothing set
    const ObjectRef o1 = plane_at(make_vec(3, 0, 0), X);
    set_part_origins(point_at(make_vec(3, 4, 0)), o1, plane_at(make_vec(0, 4, 0), Y), plane_at(O, Z));
    set_second_origin(ObjectRef{}, o1, point_at(O), o1);  // not all planes: not set
    const std::int32_t used = registry_used();
    show_part_origins();
    EXPECT_EQ(registry_used(), used);
    EXPECT_EQ(first_origin().set, 1);
    EXPECT_EQ(first_origin().planes[0].serial, o1.serial);
    EXPECT_EQ(second_origin().set, 0);
    expect_near(make_vec(3, 0, 0), stored_plane(o1).point);
}

}  // namespace
}  // namespace kv::test
