// The cylinder searches through the table's axis index answer what a scan
// answers: the first equal cylinder in slot order, and the first cylinder
// around a centre in registry order, on a randomised table with identical,
// concentric and coaxial cylinders, radii and axes just inside and just
// outside the tolerance, removed records, records rolled back, and objects
// that left the registry or took a reused registry slot.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <random>
#include <vector>

#include "foundation/geometry/plane_geometry.h"
#include "tests/support/model/model_fixture.h"

namespace kv::test {
namespace {

class CylinderIndexTest : public ModelTest {
protected:
    void SetUp() override {
        ModelTest::SetUp();
        init_load_model();
    }

    ObjectRef add(const CylinderRecord& c) {
        ObjectRef ref = make_object(ModelType::CYLINDER);
        CylinderRecord v = c;
        EXPECT_EQ(add_cylinder(&ref, &v), 1);
        cylinders_.push_back(ref);
        return ref;
    }

    // The first live record in slot order equal within the tolerance.
    static std::int32_t equal_scan(const CylinderRecord& c, double tol) {
        CylinderTable& t = value_tables().cylinders;
        for (std::int32_t s = 1; s <= t.capacity(); ++s) {
            const auto* r = t.at(s);
            if (r != nullptr && r->key.serial > 0 && cylinders_equal_tol(r->current, c, tol) == 1) return r->key.serial;
        }
        return 0;
    }

    // The first CYLINDER object in registry order around the centre.
    static std::int32_t registry_walk(Vec3 centre, double radius, double tol) {
        std::int32_t cursor = 0;
        ObjectRef c;
        while (next_object_of_type(ModelType::CYLINDER, &cursor, &c) == 1)
            if (cylinder_around_centre(eval_cylinder(c), centre, radius, tol)) return c.serial;
        return 0;
    }

    std::vector<ObjectRef> cylinders_;
};

CylinderRecord cylinder(double r, Vec3 p, Vec3 d) {
    CylinderRecord c = empty_cylinder_record();
    c.radius1 = c.radius2 = r;
    c.axis = Axis{p, d};
    return c;
}

TEST_F(CylinderIndexTest, IndexedSearchesAnswerWhatTheScansAnswer) {
    std::mt19937 random(20261215);
    const auto pick = [&](int n) { return static_cast<int>(random() % static_cast<unsigned>(n)); };
    const auto real = [&](double lo, double hi) { return std::uniform_real_distribution<double>(lo, hi)(random); };
    const double tol = 1e-3;
    active_tolerances() = ActiveTolerances{1e-5, tol, 0.0175};
    // Axis directions: the drawing's normal both ways, one a rounding away
    // from it, one just past the angle tolerance, two others, none at all.
    const Vec3 directions[] = {{0, 0, 1},
                               {0, 0, -1},
                               vec_normalize({1e-14, 0, 1}),
                               vec_normalize({0.02, 0, 1}),
                               {1, 0, 0},
                               vec_normalize({1, 2, 2}),
                               {0, 0, 0}};
    // Offsets of a tolerance, just inside and just outside it.
    const double nudges[] = {0.0, 0.5 * tol, 0.999 * tol, 1.001 * tol, 2 * tol, -0.999 * tol, -1.001 * tol};
    const auto nudge = [&] { return nudges[pick(static_cast<int>(std::size(nudges)))]; };
    const auto random_cylinder = [&] {
        const Vec3 p{static_cast<double>(pick(4)), static_cast<double>(pick(3)), pick(5) == 0 ? 1.0 : 0.0};
        return cylinder(1.0 + 0.5 * pick(4), p, directions[pick(static_cast<int>(std::size(directions)))]);
    };
    // A cylinder close to an existing one: identical, concentric with
    // another radius, moved along or across its axis, turned over, or with
    // its radius or axis point nudged around the tolerance.
    const auto near_existing = [&] {
        CylinderRecord c = random_cylinder();
        ObjectRef ref = cylinders_[static_cast<std::size_t>(pick(static_cast<int>(cylinders_.size())))];
        get_cylinder(&ref, &c);
        switch (pick(7)) {
            case 0: break;
            case 1: c.radius1 = c.radius2 = c.radius1 + 0.5 * (1 + pick(3)); break;
            case 2: c.axis.point = vec_add(c.axis.point, vec_scale(c.axis.direction, real(-2, 2))); break;
            case 3:
                c.axis.point = vec_add(c.axis.point, c.axis.direction);
                c.axis.direction = vec_scale(c.axis.direction, -1.0);
                break;
            case 4: c.radius1 = c.radius2 = c.radius1 + nudge(); break;
            case 5: c.axis.point.x += nudge(); break;
            default:
                c.axis.point.y += nudge();
                c.radius1 = -c.radius1;
                c.radius2 = -c.radius2;
                break;
        }
        return c;
    };
    int found_equal = 0;
    int found_around = 0;
    int answered = 0;
    const auto check = [&](const char* after) {
        for (int q = 0; q < 60; ++q) {
            const CylinderRecord c = pick(4) == 0 ? random_cylinder() : near_existing();
            const double t = active_tolerances().up_length;
            const std::int32_t expected = equal_scan(c, t);
            found_equal += expected != 0;
            ASSERT_EQ(find_cylinder_near_marking(c).serial, expected)
                << after << ": r " << c.radius1 << " at (" << c.axis.point.x << ", " << c.axis.point.y << ", "
                << c.axis.point.z << ") along (" << c.axis.direction.x << ", " << c.axis.direction.y << ", "
                << c.axis.direction.z << ")";
            // A centre anywhere along the axis, the radius as signed.
            const Vec3 centre = vec_add(c.axis.point, vec_scale(c.axis.direction, real(-3, 3)));
            const std::int32_t walked = registry_walk(centre, c.radius1, t);
            found_around += walked != 0;
            ObjectRef around;
            // The index declines only a centre or radius out of its range,
            // or a radius within the tolerance of none.
            if (!find_cylinder_around_centre(centre, c.radius1, t, &around)) continue;
            ++answered;
            ASSERT_EQ(around.serial, walked)
                << after << ": around (" << centre.x << ", " << centre.y << ", " << centre.z << ") r " << c.radius1;
        }
    };

    for (int i = 0; i < 40; ++i) add(random_cylinder());
    for (int round = 0; round < 4; ++round) {
        for (int i = 0; i < 80; ++i) add(pick(3) == 0 ? random_cylinder() : near_existing());
        check("adding");
        save_all_cylinders(1);
        for (int i = 0; i < 40; ++i) {
            ObjectRef ref = cylinders_[static_cast<std::size_t>(pick(static_cast<int>(cylinders_.size())))];
            const CylinderRecord moved = near_existing();
            set_cylinder(&ref, &moved);
        }
        check("moving");
        restore_all_cylinders();
        check("rolling back");
        // Records removed from the table, and objects that leave the
        // registry while their record stays; points freed before new
        // cylinders, so that those may take registry slots below older ones.
        for (int i = 0; i < 8; ++i) {
            const std::size_t k = static_cast<std::size_t>(pick(static_cast<int>(cylinders_.size())));
            ObjectRef ref = cylinders_[k];
            if (i % 2 == 0) {
                value_tables().cylinders.remove(ref);
            } else {
                unregister_object(&ref);
            }
            cylinders_.erase(cylinders_.begin() + static_cast<std::ptrdiff_t>(k));
            ObjectRef point = make_object(ModelType::POINT);
            unregister_object(&point);
        }
        check("removing");
        // Values no cell holds are still found.
        ObjectRef odd = cylinders_[static_cast<std::size_t>(pick(static_cast<int>(cylinders_.size())))];
        const CylinderRecord far = cylinder(1.0, {1e300, 0, 0}, {0, 0, 1});
        set_cylinder(&odd, &far);
        EXPECT_EQ(find_cylinder_near_marking(far).serial, equal_scan(far, tol));
        const CylinderRecord nan = cylinder(1.0, {std::numeric_limits<double>::quiet_NaN(), 0, 0}, {0, 0, 1});
        set_cylinder(&odd, &nan);
        check("with odd values");
        // A wider tolerance than the cells rebuilds the index.
        active_tolerances().up_length = round % 2 == 0 ? 0.3 : tol;
        check("another tolerance");
        active_tolerances().up_length = tol;
    }
    free_cylinder_table();
    cylinders_.clear();
    const CylinderRecord one = cylinder(2.0, {5, 5, 0}, {0, 0, 1});
    EXPECT_EQ(find_cylinder_near_marking(one).serial, 0);
    const ObjectRef again = add(one);
    EXPECT_EQ(find_cylinder_near_marking(one).serial, again.serial);
    EXPECT_GT(found_equal, 200) << "the searches should mostly find something";
    EXPECT_GT(found_around, 200);
    EXPECT_GT(answered, 1000) << "the index should answer all but the odd centres and radii";
}

// Many identical and many concentric cylinders: each search still answers
// the first in its order, whatever else shares its place.
TEST_F(CylinderIndexTest, DegenerateLayoutsAnswerTheFirstInOrder) {
    const double tol = 1e-3;
    active_tolerances() = ActiveTolerances{1e-5, tol, 0.0175};
    const Vec3 z{0, 0, 1};
    std::vector<ObjectRef> identical, concentric;
    for (int i = 0; i < 500; ++i) identical.push_back(add(cylinder(3.0, {1, 1, 0}, z)));
    for (int i = 0; i < 500; ++i) concentric.push_back(add(cylinder(1.0 + 0.01 * i, {7, 7, 0}, z)));
    struct Case {
        const char* name;
        CylinderRecord query;
        std::int32_t expected;
    };
    const Case cases[] = {
        {"identical", cylinder(3.0, {1, 1, 0}, z), identical.front().serial},
        {"identical, turned over", cylinder(3.0, {1, 1, 1}, {0, 0, -1}), identical.front().serial},
        {"identical, other direction", cylinder(3.0, {1, 1, 0}, {1, 0, 0}), 0},
        {"concentric, one radius", cylinder(1.0 + 0.01 * 250, {7, 7, 0}, z), concentric[250].serial},
        {"concentric, between radii", cylinder(1.0 + 0.01 * 250 + 0.005, {7, 7, 0}, z), 0},
        {"concentric, off the axis", cylinder(2.0, {7, 7.1, 0}, z), 0},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(find_cylinder_near_marking(c.query).serial, c.expected) << c.name;
        EXPECT_EQ(equal_scan(c.query, tol), c.expected) << c.name;
    }
    ObjectRef around;
    ASSERT_TRUE(find_cylinder_around_centre({1, 1, 5}, 3.0, tol, &around));
    EXPECT_EQ(around.serial, identical.front().serial);
    ASSERT_TRUE(find_cylinder_around_centre({7, 7, 0}, 1.0 + 0.01 * 100, tol, &around));
    EXPECT_EQ(around.serial, concentric[100].serial);
}

}  // namespace
}  // namespace kv::test
