// Two-bolt flange outlines: which triples of circles count as lugs and hub
// (equal lugs within the lower tolerance, the hub larger and halfway), which
// outline planes are taken (outer tangents only, no centre lines), the
// relations made on a found flange (centres on the line of centres, outline
// planes tangent and their ends on the circles, one lug radius following the
// other), refusals that leave the model as it was, and a flange loaded by the
// module's own command keeping its shape when a lug radius changes.
#include "constraints/features/flange.h"

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "commands/command_layer_state.h"
#include "constraints/driver/dimension_constraints.h"
#include "dimensions/records/equal_links.h"
#include "foundation/host_layer/layers.h"
#include "tests/support/commands/loaded_part.h"
#include "tests/support/drawing/completion_fixture.h"
#include "tests/support/dxf_builder.h"

namespace kv::test {
namespace {

struct Circle {
    double x, y, r;
};

// The outer tangent of two circles on one line y = const, on the side
// (+1 above, -1 below), from the first circle to the second; crossed, the
// tangent that runs between them.
kvtest::Groups tangent(Circle a, Circle b, int side, bool crossed = false, const char* linetype = "") {
    const double nx = (crossed ? a.r + b.r : a.r - b.r) / (b.x - a.x);
    const double ny = side * std::sqrt(1.0 - nx * nx);
    const double rb = crossed ? -b.r : b.r;
    kvtest::Groups g = kvtest::line("", "0", a.x + a.r * nx, a.y + a.r * ny, b.x + rb * nx, b.y + rb * ny);
    if (*linetype != '\0') g.push_back({6, linetype});
    return g;
}

kvtest::Groups circle(Circle c) { return kvtest::circle("", "0", c.x, c.y, c.r); }

// Lugs of radius 5 at x = 60 and 140, the hub of radius 10 at 100, on y.
struct Flange {
    Circle lug_a, lug_b, hub;
};
Flange flange_at(double y) { return {{60, y, 5}, {140, y, 5}, {100, y, 10}}; }

// The four outer tangents; one of lug B's is drawn from the hub.
std::vector<kvtest::Groups> outline(const Flange& f, bool crossed = false, const char* linetype = "") {
    return {tangent(f.lug_a, f.hub, 1, crossed, linetype), tangent(f.lug_a, f.hub, -1, crossed, linetype),
            tangent(f.hub, f.lug_b, 1, crossed, linetype), tangent(f.lug_b, f.hub, -1, crossed, linetype)};
}

std::vector<kvtest::Groups> flange_drawing(const Flange& f) {
    std::vector<kvtest::Groups> out{circle(f.lug_a), circle(f.lug_b), circle(f.hub)};
    for (const auto& g : outline(f)) out.push_back(g);
    return out;
}

std::int32_t mark_of(ObjectRef object) {
    std::int32_t value = 0;
    return get_feature_mark(object, &value) == 1 ? value : 0;
}

double distance_to(ObjectRef plane, Vec3 p) {
    const PlaneValue v = stored_plane(plane);
    return std::fabs(signed_plane_distance(p, v.point, v.direction));
}

// 1 when a PLANE member of the point lies along the normal through p.
bool on_plane_through(ObjectRef point, Vec3 normal, Vec3 p) {
    for (std::int32_t i = 1; i <= member_count(point); ++i) {
        const ObjectRef m = get_member(i, point);
        if (object_type(m) != ModelType::PLANE) continue;
        const PlaneValue v = stored_plane(m);
        if (directions_parallel(v.direction, normal, 1e-9) == 1 && distance_to(m, p) < 1e-9) return true;
    }
    return false;
}

class FlangeTest : public CompletionTest {
protected:
    // A clean model for the next case of a table.
    void fresh() {
        reset();
        SetUp();
        lines_read_.clear();
        arcs_read_.clear();
    }

    ObjectRef cylinder_at(Circle c) { return arc_cylinder(arc_at(make_vec(c.x, c.y, 0), c.r)); }

    std::vector<ObjectRef> lines() {
        std::vector<ObjectRef> out;
        for (const std::int32_t i : indices_)
            if (record(i).kind == EntityKind::LINE) out.push_back(record(i).object);
        return out;
    }
};

TEST_F(FlangeTest, TriplesNeedEqualLugsAndALargerHubHalfwayOnOneLine) {
    const double lo = 1e-6;  // the fixture's lower length tolerance
    struct Case {
        const char* what;
        std::vector<Circle> circles;
        std::int32_t found, lug_a, lug_b, hub;
    };
    const Case cases[] = {
        {"lugs equal within the tolerance", {{60, 100, 5}, {140, 100, 5 + 0.5 * lo}, {100, 100, 10}}, 1, 1, 2, 3},
        {"the hub listed first", {{100, 100, 10}, {60, 100, 5}, {140, 100, 5}}, 1, 2, 3, 1},
        {"the hub between the lugs", {{60, 100, 5}, {100, 100, 10}, {140, 100, 5}}, 1, 1, 3, 2},
        {"a hole in a lug listed first", {{60, 100, 2}, {60, 100, 5}, {140, 100, 5}, {100, 100, 10}}, 1, 2, 3, 4},
        {"lugs unequal", {{60, 100, 5}, {140, 100, 5 + 3 * lo}, {100, 100, 10}}, 0, 0, 0, 0},
        {"hub as large as the lugs", {{60, 100, 5}, {140, 100, 5}, {100, 100, 5}}, 0, 0, 0, 0},
        {"hub smaller than the lugs", {{60, 100, 5}, {140, 100, 5}, {100, 100, 4}}, 0, 0, 0, 0},
        {"hub off the midpoint", {{60, 100, 5}, {140, 100, 5}, {100 + 2 * lo, 100, 10}}, 0, 0, 0, 0},
        {"centres off one line", {{60, 100, 5}, {140, 100, 5}, {100, 100.5, 10}}, 0, 0, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        fresh();
        std::vector<kvtest::Groups> entities;
        for (const Circle& k : c.circles) entities.push_back(circle(k));
        load(kvtest::entities_drawing(entities));
        CountedRefs cylinders, planes;
        gather_feature_candidates(false, cylinders, planes, nullptr);
        ASSERT_EQ(cylinders.size(), static_cast<std::int32_t>(c.circles.size()));
        std::int32_t a = 0, b = 0, h = 0;
        EXPECT_EQ(find_flange_cylinders(1, cylinders.size(), cylinders.data(), &a, &b, &h), c.found);
        if (c.found == 0) continue;
        EXPECT_EQ(a, c.lug_a);
        EXPECT_EQ(b, c.lug_b);
        EXPECT_EQ(h, c.hub);
    }
}

TEST_F(FlangeTest, SidesOfAPlaneAreStrict) {
    load(kvtest::entities_drawing({circle({60, 100, 5}), circle({100, 120, 10}), circle({140, 100, 5})}));
    const ObjectRef left = cylinder_at({60, 100, 5});
    const ObjectRef high = cylinder_at({100, 120, 10});
    const ObjectRef right = cylinder_at({140, 100, 5});
    struct Case {
        const char* what;
        Vec3 at, normal;
        ObjectRef a, b;
        std::int32_t opposite;
    };
    const Case cases[] = {
        {"between the centres", make_vec(100, 0, 0), X, left, right, 1},
        {"beside both", make_vec(200, 0, 0), X, left, right, 0},
        {"through one centre", make_vec(0, 100, 0), Y, left, high, 0},
        {"between, the other way round", make_vec(0, 110, 0), Y, high, right, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(cylinders_on_opposite_sides(21, plane_at(c.at, c.normal), c.a, c.b), c.opposite);
    }
}

TEST_F(FlangeTest, AFlangeIsTiedTogether) {
    const Flange f = flange_at(100);
    std::vector<kvtest::Groups> entities = flange_drawing(f);
    entities.push_back(circle({60, 100, 2}));  // a bolt hole: a fourth candidate
    load(kvtest::entities_drawing(entities));
    const ObjectRef a = cylinder_at(f.lug_a), b = cylinder_at(f.lug_b), c = cylinder_at(f.hub);
    const ObjectRef hole = cylinder_at({60, 100, 2});

    ASSERT_EQ(recognize_flange(), 1);
    for (const ObjectRef k : {a, b, c}) EXPECT_EQ(mark_of(k), 1);
    EXPECT_EQ(mark_of(hole), 0) << "the hole is no part of the flange";

    // The lug centres on the line of centres and on planes across it.
    EXPECT_TRUE(on_plane_through(cylinder_centre_point(a), Y, make_vec(60, 100, 0)));
    EXPECT_TRUE(on_plane_through(cylinder_centre_point(a), X, make_vec(60, 100, 0)));
    EXPECT_TRUE(on_plane_through(cylinder_centre_point(b), Y, make_vec(140, 100, 0)));
    EXPECT_TRUE(on_plane_through(cylinder_centre_point(b), X, make_vec(140, 100, 0)));

    // Every outline plane follows a radius; each end stands on the plane and
    // on the circle it touches.
    for (const ObjectRef line : lines()) {
        const ObjectRef side = side_of(line);
        EXPECT_EQ(object_construction(side), PLANE_OFFSET);
        ObjectRef ends[2];
        ASSERT_EQ(get_curve_end_points(line, &ends[0], &ends[1]), 1);
        for (const ObjectRef end : ends) {
            const Vec3 p = stored_point(end);
            const ObjectRef touched = std::fabs(point_distance(p, make_vec(100, 100, 0)) - 10) < 1e-6 ? c
                                      : p.x < 100                                                     ? a
                                                                                                      : b;
            EXPECT_GT(find_member(end, side), 0);
            EXPECT_GT(find_member(end, touched), 0) << p.x << "," << p.y;
        }
    }
}

TEST_F(FlangeTest, TheLugRadiusMadeLaterFollowsTheOther) {
    for (const bool b_first : {false, true}) {
        SCOPED_TRACE(b_first ? "lug B drawn first" : "lug A drawn first");
        fresh();
        const Flange f = flange_at(100);
        std::vector<kvtest::Groups> entities = flange_drawing(f);
        if (b_first) std::swap(entities[0], entities[1]);
        load(kvtest::entities_drawing(entities));
        const ObjectRef ra = cylinder_radius_value(cylinder_at(f.lug_a));
        const ObjectRef rb = cylinder_radius_value(cylinder_at(f.lug_b));
        ASSERT_EQ(recognize_flange(), 1);
        const ObjectRef later = ra.serial > rb.serial ? ra : rb;
        const ObjectRef earlier = ra.serial > rb.serial ? rb : ra;
        EXPECT_EQ(follow_equal_links(later).serial, earlier.serial);
        EXPECT_EQ(follow_equal_links(earlier).serial, earlier.serial);

        // A new radius for the earlier lug: the other follows, and the
        // outline stays tangent to the lugs and the hub.
        EXPECT_EQ(change(earlier, 6.0), 0);
        EXPECT_NEAR(stored_cylinder(cylinder_at(f.lug_a)).radius1, 6.0, 1e-9);
        EXPECT_NEAR(stored_cylinder(cylinder_at(f.lug_b)).radius1, 6.0, 1e-9);
        for (const ObjectRef line : lines()) {
            const ObjectRef side = side_of(line);
            EXPECT_NEAR(distance_to(side, make_vec(100, 100, 0)), 10.0, 1e-6);
            const double lug =
                std::min(distance_to(side, make_vec(60, 100, 0)), distance_to(side, make_vec(140, 100, 0)));
            EXPECT_NEAR(lug, 6.0, 1e-6);
        }
    }
}

TEST_F(FlangeTest, TwoFlangesAreBothFoundAndNeverShareACircle) {
    std::vector<kvtest::Groups> entities = flange_drawing(flange_at(100));
    for (const auto& g : flange_drawing(flange_at(200))) entities.push_back(g);
    load(kvtest::entities_drawing(entities));
    EXPECT_EQ(recognize_flange(), 2);
    for (const double y : {100.0, 200.0}) {
        const Flange f = flange_at(y);
        for (const Circle k : {f.lug_a, f.lug_b, f.hub}) EXPECT_EQ(mark_of(cylinder_at(k)), 1) << y;
    }
}

TEST_F(FlangeTest, OutlinesThatAreNoFlangeChangeNothing) {
    const Flange f = flange_at(100);
    const Flange equal_hub{f.lug_a, f.lug_b, {100, 100, 5}};
    struct Case {
        const char* what;
        Flange shape;
        std::vector<kvtest::Groups> lines;
    };
    const Case cases[] = {
        {"crossed tangents", f, outline(f, true)},
        {"crossed tangents at one lug", f, {outline(f, true)[0], outline(f, true)[1], outline(f)[2], outline(f)[3]}},
        {"tangents drawn as centre lines", f, outline(f, false, "CENTER")},
        {"a hub as large as the lugs", equal_hub, outline(equal_hub)},
        {"one tangent missing", f, {outline(f)[0], outline(f)[1], outline(f)[2]}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        fresh();
        add_centerline_type("CENTER");
        std::vector<kvtest::Groups> entities{circle(c.shape.lug_a), circle(c.shape.lug_b), circle(c.shape.hub)};
        entities.insert(entities.end(), c.lines.begin(), c.lines.end());
        load(kvtest::entities_drawing(entities));
        std::vector<std::int32_t> before;
        for (const ObjectRef line : lines()) before.push_back(object_construction(side_of(line)));
        const ObjectRef centre_a = cylinder_centre_point(cylinder_at(c.shape.lug_a));
        const std::int32_t centre_members = member_count(centre_a);
        dimension_constraint_count() = 0;
        EXPECT_EQ(recognize_flange(), 0);
        for (const Circle k : {c.shape.lug_a, c.shape.lug_b, c.shape.hub}) EXPECT_EQ(mark_of(cylinder_at(k)), 0);
        std::vector<std::int32_t> after;
        for (const ObjectRef line : lines()) after.push_back(object_construction(side_of(line)));
        EXPECT_EQ(after, before);
        EXPECT_EQ(member_count(centre_a), centre_members);
        EXPECT_EQ(dimension_constraint_count(), 0);
    }
}

}  // namespace
}  // namespace kv::test

namespace kv {
namespace {

using kvtest::item_of;
using kvtest::records_of;
using kvtest::value_of;

// The flange loaded by the module's own load, a radius dimension on lug A.
class FlangeLoadTest : public kvtest::LoadedPartTest {};

double line_distance(const LineValue& l, Vec3 p) { return point_line_distance(p, l.point, l.direction); }

TEST_F(FlangeLoadTest, LugRadiiStayEqualAndTheOutlineTangent) {
    const double c45 = std::sqrt(0.5);
    std::vector<kvtest::Groups> entities = test::flange_drawing(test::flange_at(100));
    entities.push_back(
        kvtest::dimension(36, {{10, {60, 100}}, {11, {50, 120}}, {15, {60 - 5 * c45, 100 + 5 * c45}}}, {{40, "4"}}));
    run_drawing(kvtest::part_drawing(entities), {}, [] {
        EXPECT_EQ(constraint_step_results()[2], 1) << "one flange";
        const auto lines = records_of(EntityKind::LINE);
        const auto circles = records_of(EntityKind::CIRCLE);
        const auto dims = records_of(EntityKind::DIMENSION);
        ASSERT_EQ(lines.size(), 4u);
        ASSERT_EQ(circles.size(), 3u);
        ASSERT_EQ(dims.size(), 1u);
        const ObjectRef radius = item_of(dims[0]);
        ASSERT_NEAR(value_of(radius), 5.0, 1e-9);

        // The same value again: every curve where it was, no warning.
        std::vector<LineValue> was;
        for (const std::int32_t i : lines) was.push_back(eval_line(item_of(i)));
        EXPECT_EQ(test::change_value(radius, 5.0), 0);
        for (std::size_t k = 0; k < lines.size(); ++k) {
            const LineValue now = eval_line(item_of(lines[k]));
            EXPECT_LE(point_distance(now.point, was[k].point), 1e-9);
            EXPECT_LE(point_distance(vec_add(now.point, now.direction), vec_add(was[k].point, was[k].direction)), 1e-9);
        }

        // Lug A of radius 7: lug B follows, the hub keeps 10, and every
        // outline line still touches the hub and its lug.
        EXPECT_EQ(test::change_value(radius, 7.0), 0);
        EXPECT_NEAR(eval_circle(item_of(circles[0])).radius1, 7.0, 1e-9);
        EXPECT_NEAR(eval_circle(item_of(circles[1])).radius1, 7.0, 1e-9);
        EXPECT_NEAR(eval_circle(item_of(circles[2])).radius1, 10.0, 1e-9);
        for (const std::int32_t i : lines) {
            const LineValue l = eval_line(item_of(i));
            EXPECT_NEAR(line_distance(l, make_vec(100, 100, 0)), 10.0, 1e-6);
            const double lug =
                std::min(line_distance(l, make_vec(60, 100, 0)), line_distance(l, make_vec(140, 100, 0)));
            EXPECT_NEAR(lug, 7.0, 1e-6);
        }
    });
}

}  // namespace
}  // namespace kv
