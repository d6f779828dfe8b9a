// Equal-value links: ratios that follow the master, the walks along chains
// of links and their limits, automatic linking of equal free items, and the
// searches over value items.
#include <random>
#include <vector>

#include "foundation/settings/settings.h"
#include "model/members.h"
#include "model/objects/construction_helpers.h"
#include "model/objects/equal_value_links.h"
#include "model/objects/value_items.h"
#include "model/services/plane_chain_services.h"
#include "tests/support/model/object_fixture.h"

namespace kv::test {
namespace {

using EqualValueLinks = ObjectTest;

ObjectRef item(double v, ValueKind kind = ValueKind::LINEAR, std::int32_t tag = 0) {
    ValueRecord r = make_value_record(v, kind);
    r.tag = tag;
    return create_value_item(1, r);
}

void change_value(ObjectRef ref, double v) {
    ValueRecord r = stored_value_record(ref);
    r.value = v;
    r.secondary_value = v;
    set_dimension_value(&ref, &r);
}

bool same(ObjectRef a, ObjectRef b) { return a.model == b.model && a.serial == b.serial; }

// An item copies another of its group; the group's root is its master.
ObjectRef follower(double saved, ObjectRef copied, ObjectRef root, ValueKind kind = ValueKind::LINEAR) {
    const ObjectRef x = item(saved, kind);
    EXPECT_EQ(1, link_equal_value(0, x, copied, root));
    return x;
}

TEST_F(EqualValueLinks, LinkedItemsKeepTheirRatioToTheItemTheyCopy) {
    struct Case {
        double saved;
        double copied_saved;
        double copied_new;
        double want;
    };
    const Case cases[] = {
        {5.0, 10.0, 14.0, 7.0},        // half
        {10.0, 10.0, 14.0, 14.0},      // equal
        {20.0, 10.0, 14.0, 28.0},      // double
        {20.00001, 10.0, 14.0, 28.0},  // double within rounding snaps to 2
        {21.0, 10.0, 20.0, 42.0},      // 2.1 is kept as it is
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.saved);
        start_from_module_load();
        start_model();
        const ObjectRef root = item(c.copied_saved);
        const ObjectRef copied = item(c.copied_saved);
        ASSERT_EQ(1, link_equal_value(0, copied, copied, root));
        const ObjectRef x = follower(c.saved, copied, root);
        EXPECT_TRUE(same(root, equal_value_master(x)));
        EXPECT_TRUE(same(root, root_equal_value(x)));
        // The root changes; the item between follows it and x follows that.
        change_value(root, c.copied_new);
        set_model_values_valid(1, 0);
        EXPECT_NEAR(c.copied_new, eval_value(copied).value, 1e-9);
        EXPECT_NEAR(c.want, eval_value(x).value, 1e-9);
        EXPECT_NEAR(c.want, eval_value(x).secondary_value, 1e-9);
    }
    // An item may not copy the master it follows.
    const ObjectRef m = item(1.0);
    EXPECT_EQ(0, link_equal_value(0, item(1.0), m, m));
}

TEST_F(EqualValueLinks, ChainsOfLinksStopAfterSixteenStepsAndAtTheirStart) {
    std::vector<ObjectRef> chain{item(10.0)};
    for (int i = 1; i <= 17; ++i) {
        const ObjectRef x = item(10.0);
        ASSERT_EQ(1, link_equal_value(0, x, x, chain.back()));
        chain.push_back(x);
    }
    EXPECT_TRUE(same(chain[0], root_equal_value(chain[0])));
    EXPECT_TRUE(same(chain[0], root_equal_value(chain[16])));
    // Seventeen links are one too many: the walk ends one short of the root.
    EXPECT_TRUE(same(chain[1], root_equal_value(chain[17])));
    EXPECT_EQ(0, root_equal_value(ObjectRef{}).serial);

    // The cycle test looks ten steps up from the new master.
    EXPECT_EQ(0, allow_equal_link(0, chain[0], chain[5]));
    EXPECT_EQ(0, link_equal_value(0, chain[0], chain[0], chain[5]));
    EXPECT_EQ(CONSTRUCTION_UNDEFINED, object_construction(chain[0]));
    EXPECT_EQ(1, allow_equal_link(0, chain[0], chain[17]));

    // A loop made past the test ends where it started.
    const ObjectRef a = item(1.0), b = item(1.0), c = item(1.0);
    define(a, VALUE_EQUAL, {a, b});
    define(b, VALUE_EQUAL, {b, c});
    define(c, VALUE_EQUAL, {c, a});
    EXPECT_TRUE(same(a, root_equal_value(a)));
}

TEST_F(EqualValueLinks, OnlyItemsOfOneDisplayClassLink) {
    const ObjectRef length = item(10.0), angle = item(10.0, ValueKind::ANGULAR);
    EXPECT_EQ(0, allow_equal_link(0, length, angle));
    EXPECT_EQ(0, allow_equal_link(0, length, length));
    EXPECT_EQ(0, allow_equal_link(0, length, plane_at(O, X)));
    EXPECT_EQ(0, link_equal_value(0, length, ObjectRef{}, length));
}

TEST_F(EqualValueLinks, FreeUndrawnItemsOfTheMastersSizeAreLinked) {
    const ObjectRef master = item(10.0, ValueKind::LINEAR, 1);
    const ObjectRef same_size = item(10.0, ValueKind::LINEAR, 4);
    const ObjectRef other_tag = item(10.0, ValueKind::LINEAR, 2);
    const ObjectRef other_size = item(10.5, ValueKind::LINEAR, 1);
    const ObjectRef drawn = item(10.0, ValueKind::LINEAR, 1);
    set_object_entity_index(drawn, 3);
    const ObjectRef radius_master = item(5.0, ValueKind::RADIAL, 10);
    const ObjectRef diameter = item(10.0, ValueKind::DIAMETRAL, 10);  // radius 5: compatible

    EXPECT_EQ(1, equate_equal_values(master));
    EXPECT_EQ(VALUE_EQUAL, object_construction(same_size));
    EXPECT_EQ(1, get_object_bit11(same_size));
    EXPECT_TRUE(same(same_size, get_member(1, same_size)));
    EXPECT_TRUE(same(master, get_member(2, same_size)));
    for (ObjectRef x : {other_tag, other_size, drawn}) EXPECT_EQ(CONSTRUCTION_UNDEFINED, object_construction(x));
    EXPECT_EQ(1, equate_equal_values(radius_master));
    EXPECT_EQ(VALUE_EQUAL, object_construction(diameter));

    // A link that names the item itself as the copied one follows its
    // master: the twin of a size takes the size's new value.
    change_value(master, 30.0);
    set_model_values_valid(1, 0);
    EXPECT_NEAR(30.0, eval_value(same_size).value, 0.0);

    // Masters with tag 0 or 5 link nothing.
    EXPECT_EQ(0, equate_equal_values(item(10.5, ValueKind::LINEAR, 0)));
    EXPECT_EQ(0, equate_equal_values(item(10.5, ValueKind::LINEAR, 5)));
}

TEST_F(EqualValueLinks, UndefinedAnglesThatAreNotRightAnglesAreLinked) {
    item(30.0, ValueKind::ANGULAR, 1);
    const ObjectRef follower = item(30.0, ValueKind::ANGULAR, 1);
    item(90.0, ValueKind::ANGULAR, 1);
    const ObjectRef right = item(90.0, ValueKind::ANGULAR, 1);
    EXPECT_EQ(1, equate_undefined_angles());
    EXPECT_EQ(VALUE_EQUAL, object_construction(follower));
    EXPECT_EQ(CONSTRUCTION_UNDEFINED, object_construction(right));
}

TEST_F(EqualValueLinks, RightAnglesWithinTheAngleTolerance) {
    settings_state().active.angle_tol = 1.0;
    const struct {
        double angle;
        int want;
    } cases[] = {{-90.5, 1}, {91.0, 1}, {91.01, 0}, {269.0, 1}, {0.0, 0}, {180.0, 0}};
    for (const auto& c : cases) EXPECT_EQ(c.want, is_right_angle(c.angle)) << c.angle;
}

TEST_F(EqualValueLinks, AnglesNearAStraightAngleFoldTheirSecondaryValue) {
    ValueRecord saved = make_value_record(60.0, ValueKind::ANGULAR);
    ValueRecord r = make_value_record(70.0, ValueKind::ANGULAR);
    saved.secondary_value = 120.0;
    EXPECT_EQ(1, fold_angle_near_straight(saved, &r));
    EXPECT_NEAR(110.0, r.secondary_value, 0.0);
    saved.secondary_value = 300.0;
    EXPECT_EQ(1, fold_angle_near_straight(saved, &r));
    EXPECT_NEAR(290.0, r.secondary_value, 0.0);
    saved.secondary_value = 121.0;  // 181: the bounds are exclusive
    EXPECT_EQ(1, fold_angle_near_straight(saved, &r));
    EXPECT_NEAR(70.0, r.secondary_value, 0.0);
    ValueRecord length = make_value_record(4.0, ValueKind::LINEAR);
    EXPECT_EQ(0, fold_angle_near_straight(saved, &length));
    EXPECT_NEAR(4.0, length.secondary_value, 0.0);
}

TEST_F(EqualValueLinks, ASupplementAngleFollowsAsOneHundredEightyLessTheMaster) {
    const ObjectRef master = item(30.0, ValueKind::ANGULAR);
    ObjectRef x = item(150.0, ValueKind::ANGULAR);
    set_dimension_value_tag(x, 14);
    ValueRecord saved = stored_value_record(x);
    set_saved_dimension_value(&x, &saved);
    ASSERT_EQ(1, link_equal_value(0, x, master, item(30.0, ValueKind::ANGULAR)));
    change_value(master, 40.0);
    set_model_values_valid(1, 0);
    EXPECT_NEAR(140.0, eval_value(x).value, 1e-12);
}

TEST_F(EqualValueLinks, SearchesFindMeasuredItemsAndSurfaces) {
    const ObjectRef a = plane_at(O, X), b = plane_at(make_vec(4, 0, 0), X), c = plane_at(O, Y);
    const ObjectRef m = item(4.0);
    define_measured_value(m, a, b);
    EXPECT_TRUE(same(m, find_measured_value(b, a)));
    EXPECT_EQ(0, find_measured_value(a, c).serial);

    const ObjectRef offset = item(4.0);
    ASSERT_EQ(1, define_offset_plane(0, b, a, offset));
    EXPECT_TRUE(same(b, object_surface(offset)));
    const ObjectRef radius = item(2.0);
    const ObjectRef cylinder = make_object(ModelType::CYLINDER);
    define(cylinder, -2127, {point_at(O), radius, c});
    EXPECT_TRUE(same(cylinder, object_surface(radius)));
    EXPECT_EQ(0, object_surface(m).serial);
}

// The search answers what a walk over every item answers: the first item in
// registry order that measures between the two, with members compared by
// serial alone. Two models whose serials overlap, items of other
// constructions and with the pair in either order, deleted items whose slots
// are handed out again.
TEST_F(EqualValueLinks, MeasuredItemsAreFoundAsAWalkOverEveryItemFindsThem) {
    set_current_model(2);
    ASSERT_EQ(create_model("other", 150).model, 2);
    set_current_model(1);
    const auto walk_over_every_item = [](ObjectRef a, ObjectRef b) {
        std::int32_t cursor = 0;
        ObjectRef x;
        while (next_object_of_type(ModelType::DIMENSION, &cursor, &x) == 1) {
            if (object_construction(x) != VALUE_MEASURED) continue;
            const std::int32_t p1 = get_member(1, x).serial, p2 = get_member(2, x).serial;
            if ((p1 == a.serial && p2 == b.serial) || (p1 == b.serial && p2 == a.serial)) return x;
        }
        return ObjectRef{};
    };
    std::mt19937 random(41);
    std::vector<ObjectRef> planes;
    for (int i = 0; i < 24; ++i) planes.push_back(make_object(ModelType::PLANE, 1 + i % 2));
    std::vector<ObjectRef> items;
    const auto any_plane = [&] { return planes[random() % planes.size()]; };
    for (int round = 0; round < 4; ++round) {
        for (int i = 0; i < 60; ++i) {
            const ObjectRef x = make_object(ModelType::DIMENSION, 1 + static_cast<std::int32_t>(random() % 2));
            const std::int32_t code = random() % 4 == 0 ? -2008 : VALUE_MEASURED;
            ASSERT_EQ(1, define(x, code, {any_plane(), any_plane()}));
            items.push_back(x);
        }
        for (int i = 0; i < 15; ++i) {
            const std::size_t at = random() % items.size();
            ObjectRef gone = items[at];
            ASSERT_EQ(1, unregister_object(&gone));
            items.erase(items.begin() + static_cast<std::ptrdiff_t>(at));
        }
        for (const ObjectRef a : planes) {
            for (const ObjectRef b : planes) {
                const ObjectRef expected = walk_over_every_item(a, b);
                const ObjectRef found = find_measured_value(a, b);
                EXPECT_EQ(found.model, expected.model)
                    << a.model << ":" << a.serial << " " << b.model << ":" << b.serial;
                EXPECT_EQ(found.serial, expected.serial);
                EXPECT_EQ(found.aux, expected.aux);
            }
        }
    }
}

// A plane's dimension is moved to another base plane unless the drawn
// dimensions say the base already lies on it.
TEST_F(EqualValueLinks, APlaneDimensionIsReattachedUnlessTheBaseLiesOnTheNewPlane) {
    ObjectRef (*base_of)(std::int32_t, ObjectRef) = [](std::int32_t mode, ObjectRef plane) {
        return mode == 4 && object_type(plane) == ModelType::PLANE ? get_member(1, plane) : plane;
    };
    ObjectRef (*dimension_of)(ObjectRef) = [](ObjectRef plane) { return get_member(2, plane); };
    for (double base_at : {0.0, 5.0, 10.0}) {
        SCOPED_TRACE(base_at);
        start_from_module_load();
        start_model();
        plane_chain_services().follow_plane_chain = base_of;
        plane_chain_services().plane_dimension_value = dimension_of;
        const ObjectRef vb = item(3.0), vc = item(5.0);
        set_object_entity_index(vb, 1);
        set_object_entity_index(vc, 2);
        const ObjectRef base = plane_at(make_vec(base_at, 0, 0), X);
        const ObjectRef b = plane_at(make_vec(base_at + 3.0, 0, 0), X);
        const ObjectRef c = plane_at(make_vec(5, 0, 0), X);
        ASSERT_EQ(1, define_offset_plane(0, b, base, vb));
        ASSERT_EQ(1, define_offset_plane(0, c, plane_at(O, X), vc));
        const ObjectRef x = item(3.0);
        ObjectRef out{};
        EXPECT_EQ(0, reattach_plane_dimension(x, b, c, &out));
        // Only a base on the new plane keeps the dimension where it is: one
        // five units on either side of it does not.
        const bool on_c = base_at == 5.0;
        EXPECT_EQ(on_c ? 0 : x.serial, out.serial);
    }
}

}  // namespace
}  // namespace kv::test
