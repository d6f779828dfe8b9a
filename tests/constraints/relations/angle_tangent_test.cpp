// Angles whose second leg touches a circle: on a small drawing read and
// built as a load does (lines, circles, the angle), a new angle turns the
// leg about the circle, which it keeps touching at the dimension's third
// point; only full circles touching the
// leg within the leg's span are taken, the first of them, with the relative
// tolerance; the not-to-dimension mark set when the leg's near point is not
// the tangent point.
#include "constraints/relations/angle_tangent.h"

#include <cmath>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "dimensions/angular/angular_dimensions.h"
#include "dimensions/points/definition_points.h"
#include "dimensions/readers/dimension_reader.h"
#include "dimensions/services.h"
#include "dimensions/state.h"
#include "dimensions/styles/dimension_defaults.h"
#include "foundation/geometry/plane_geometry.h"
#include "foundation/geometry/vectors.h"
#include "foundation/runtime/host_release.h"
#include "model/entity_table.h"
#include "model/evaluation.h"
#include "tests/support/drawing/completion_fixture.h"
#include "tests/support/model/value_change.h"

namespace kv::test {
namespace {

constexpr double kPi = 3.14159265358979323846;
const Vec3 kVertex{100.0, 100.0, 0.0};

Vec3 along(double degrees, double length) {
    const double t = degrees * kPi / 180.0;
    return vec_add(kVertex, Vec3{length * std::cos(t), length * std::sin(t), 0.0});
}

// The centre of a circle of the radius touching the leg at `degrees` at
// `at` from the vertex, on the side away from the other leg (-1 towards
// it), `gap` beyond touching.
Vec3 circle_centre(double degrees, double at = 40.0, double radius = 10.0, double side = 1.0, double gap = 0.0) {
    const double t = degrees * kPi / 180.0;
    const double d = side * (radius + gap);
    return vec_add(along(degrees, at), Vec3{-d * std::sin(t), d * std::cos(t), 0.0});
}

kvtest::Groups circle_at(Vec3 centre, double radius) { return kvtest::circle("", "0", centre.x, centre.y, radius); }

// The drawing read as a load reads it: its lines and circles, then its
// dimensions, each angle built; the model evaluated and saved, the step run
// and the model evaluated and saved again; then the body.
class AngleTangent : public CompletionTest {
protected:
    void TearDown() override {
        reset_dimensions_state();
        uninstall_dimensions_services();
        CompletionTest::TearDown();
    }

    void run(const std::vector<kvtest::Groups>& entities, const std::function<void()>& body) {
        reset_dimensions_state();
        set_release_number(14);
        load(kvtest::entities_drawing(entities));
        install_dimensions_services();
        sync_dimension_variables(2);
        ads_name name{0, 0};
        resbuf apps{nullptr, RTSTR, {}};
        apps.resval.rstring = const_cast<char*>("ACAD");
        while (ads_entnext(name, name) == RTNORM) {
            resbuf* list = ads_entgetx(name, &apps);
            const resbuf* type = find_group(list, 0);
            if (type != nullptr && std::strcmp(type->resval.rstring, "DIMENSION") == 0) {
                const std::int32_t index = add_entity(EntityName{{name[0], name[1]}});
                set_entity_kind(index, EntityKind::DIMENSION);
                load_dimension_entity(name, type, index);
                build_angular_dimension(index);
            }
            ads_relrb(list);
        }
        evaluate_and_save();
        rebuilt_at_load_ = constrain_dim_angle_tangent_to_circle();
        evaluate_and_save();
        body();
    }

    std::int32_t rebuilt_at_load_ = 0;
};

kvtest::Groups groups_of_point(int code, Vec3 p) { return kvtest::point_groups(code, p.x, p.y); }

// A two-line angle from the leg at 20 degrees (groups 15, 10) to the leg at
// 50 degrees (groups 13, 14), its arc at radius 30.
kvtest::Groups angle_between_legs(double near_on_tangent) {
    kvtest::Groups g{{0, "DIMENSION"}, {8, "0"}};
    for (const auto& [code, p] :
         {std::pair{10, along(20, 70)}, std::pair{11, along(35, 36)}, std::pair{13, along(50, near_on_tangent)},
          std::pair{14, along(50, 70)}, std::pair{15, along(20, 10)}, std::pair{16, along(35, 30)}}) {
        const kvtest::Groups pg = groups_of_point(code, p);
        g.insert(g.end(), pg.begin(), pg.end());
    }
    g.push_back({70, "2"});
    g.push_back({1, "<>"});
    return g;
}

// The legs drawn as lines from the vertex, 120 long, and the angle.
std::vector<kvtest::Groups> legs_and_angle(double near_on_tangent = 20) {
    return {kvtest::line("", "0", kVertex.x, kVertex.y, along(20, 120).x, along(20, 120).y),
            kvtest::line("", "0", kVertex.x, kVertex.y, along(50, 120).x, along(50, 120).y),
            angle_between_legs(near_on_tangent)};
}

std::int32_t the_angle() {
    for (std::int32_t i = 1; i <= entity_count(); ++i)
        if (entity_record(i)->kind == EntityKind::DIMENSION) return i;
    ADD_FAILURE() << "no dimension";
    return 0;
}

double distance_from(ObjectRef plane, Vec3 p) {
    const PlaneValue v = stored_plane(plane);
    return std::fabs(signed_plane_distance(p, v.point, v.direction));
}

// The angle's second leg touches the circle: a new angle turns the leg
// about the circle, which it keeps touching at the dimension's third point.
TEST_F(AngleTangent, ALegTangentToACircleKeepsTouchingItAfterAChange) {
    const Vec3 centre = circle_centre(50);
    std::vector<kvtest::Groups> drawing = legs_and_angle();
    drawing.push_back(kvtest::circle("", "0", centre.x, centre.y, 10));
    run(drawing, [&] {
        const std::int32_t index = the_angle();
        const EntityRecord& r = *entity_record(index);
        const ObjectRef item = r.object;
        const ObjectRef first = r.surface_1;
        const ObjectRef second = r.surface_2;
        const ObjectRef touch = r.dimension().point_3;
        EXPECT_EQ(rebuilt_at_load_, 1);
        EXPECT_EQ(get_dimension_value_tag(item), 16);
        ASSERT_EQ(object_type(touch), ModelType::POINT);
        expect_near(along(50, 40), stored_point(touch), 1e-6);
        EXPECT_NE(r.flags & ENTITY_NOT_TO_DIMENSION, 0u) << "its point 0 lies away from the tangent point";
        EXPECT_EQ(warning_count(), 0);

        for (const double degrees : {40.0, 35.0, 55.0, 50.0}) {
            SCOPED_TRACE(degrees);
            EXPECT_EQ(change(item, degrees), 0);
            // The drawing's numbers hold some eight digits.
            EXPECT_NEAR(distance_from(second, centre), 10.0, 1e-6) << "the leg touches the circle";
            // The tangent point is read through its getter (in this partial
            // load its stored position is not renewed by the pass).
            EXPECT_NEAR(distance_from(second, eval_point(touch)), 0.0, 1e-6);
            EXPECT_NEAR(point_distance(eval_point(touch), centre), 10.0, 1e-6);
            const double between = vector_angle(stored_plane(first).direction, stored_plane(second).direction);
            EXPECT_NEAR(std::fmin(between, 180.0 - between), degrees, 1e-6);
            EXPECT_NEAR(distance_from(first, kVertex), 0.0, 1e-6) << "the first leg stays";
        }
    });
}

// Which circles an angle is rebuilt on: only full circles touching the
// leg (within 0.0001 of their radius) between the vertex and the leg's far
// point, the first of them in the drawing; the not-to-dimension mark only
// when the leg's near point is not the tangent point.
TEST_F(AngleTangent, OnlyTheFirstCircleTouchingTheLegWithinItsSpanIsTaken) {
    struct Case {
        const char* what;
        std::vector<kvtest::Groups> circles;
        double near_on_tangent;
        bool rebuilt;
        Vec3 touch;
        bool marked;
    };
    const Case cases[] = {
        {"touching at 40", {circle_at(circle_centre(50), 10)}, 20, true, along(50, 40), true},
        {"the near point on the tangent point", {circle_at(circle_centre(50), 10)}, 40, true, along(50, 40), false},
        {"beyond the far point", {circle_at(circle_centre(50, 90), 10)}, 20, false, {}, false},
        {"an arc, not a circle",
         {kvtest::arc("", "0", circle_centre(50).x, circle_centre(50).y, 10, 180, 359)},
         20,
         false,
         {},
         false},
        {"0.001 of the radius off", {circle_at(circle_centre(50, 40, 10, 1, 0.01), 10)}, 20, false, {}, false},
        {"0.00005 of the radius off",
         {circle_at(circle_centre(50, 40, 100, 1, 0.005), 100)},
         20,
         true,
         along(50, 40),
         true},
        {"two circles: the first drawn",
         {circle_at(circle_centre(50, 25, 5), 5), circle_at(circle_centre(50), 10)},
         20,
         true,
         along(50, 25),
         true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::vector<kvtest::Groups> drawing = legs_and_angle(c.near_on_tangent);
        drawing.insert(drawing.end(), c.circles.begin(), c.circles.end());
        run(drawing, [&] {
            const EntityRecord& r = *entity_record(the_angle());
            EXPECT_EQ(get_dimension_value_tag(r.object) == 16, c.rebuilt);
            EXPECT_EQ(rebuilt_at_load_, c.rebuilt ? 1 : 0);
            // Unmarked again, a second run marks it again only when its near
            // point lies away from the tangent point.
            entity_record(the_angle())->flags &= ~ENTITY_NOT_TO_DIMENSION;
            EXPECT_EQ(constrain_dim_angle_tangent_to_circle(), c.rebuilt ? 1 : 0);
            EXPECT_EQ((r.flags & ENTITY_NOT_TO_DIMENSION) != 0, c.marked);
            if (!c.rebuilt) return;
            ASSERT_EQ(object_type(r.dimension().point_3), ModelType::POINT);
            // Within the 0.005 by which one circle stands off its leg.
            EXPECT_LT(point_distance(c.touch, stored_point(r.dimension().point_3)), 0.006);
        });
        TearDown();
        CompletionTest::SetUp();
    }
}

}  // namespace
}  // namespace kv::test
