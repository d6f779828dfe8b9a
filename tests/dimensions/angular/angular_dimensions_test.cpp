// Angular dimensions in the model: a hand-made angle drawing read through the
// DIMENSION reader and built, then changed through the model; and the small
// operations of the unit on records and planes made by hand.
#include "dimensions/angular/angular_dimensions.h"

#include <cmath>
#include <iostream>

#include "dimensions/angular/angular_legs.h"
#include "dimensions/angular/vertex_angles.h"
#include "drawing/origin_lines/origin_lines.h"
#include "foundation/geometry/plane_geometry.h"
#include "model/evaluation.h"
#include "model/members.h"
#include "model/objects/plane_objects.h"
#include "model/objects/point_objects.h"
#include "model/objects/value_items.h"
#include "model/solver_warnings.h"
#include "model/value_tables.h"
#include "tests/dimensions/readers/dimension_reader_fixture.h"

namespace kv::test {
namespace {

using kvtest::Groups;

constexpr double kPi = 3.14159265358979323846;
const Vec3 kVertexAt{10.0, 5.0, 0.0};

Vec3 polar(double radius, double degrees) {
    const double t = degrees * kPi / 180.0;
    return vec_add(kVertexAt, Vec3{radius * std::cos(t), radius * std::sin(t), 0.0});
}

Groups point_groups(int code, Vec3 p) {
    return {{code, kvtest::number(p.x)}, {code + 10, kvtest::number(p.y)}, {code + 20, kvtest::number(p.z)}};
}

// An angle of `degrees` between the line from the vertex (10,5) along +X
// (groups 13 and 14) and the line from the vertex at that angle (groups 15
// and 10), its arc (group 16) at radius 20 halfway between, its text beyond.
Groups angle_dimension(double degrees, const char* text = "<>") {
    Groups g{{0, "DIMENSION"}, {8, "0"}};
    for (const auto& [code, p] :
         {std::pair{10, polar(40.0, degrees)}, std::pair{11, polar(26.0, degrees / 2.0)}, std::pair{13, kVertexAt},
          std::pair{14, polar(40.0, 0.0)}, std::pair{15, kVertexAt}, std::pair{16, polar(20.0, degrees / 2.0)}}) {
        const Groups pg = point_groups(code, p);
        g.insert(g.end(), pg.begin(), pg.end());
    }
    g.push_back({70, "2"});
    g.push_back({1, text});
    return g;
}

// The same angle by three points (type 5): leg points at radius 40 on the
// two legs (groups 13 and 14), the vertex (group 15), the arc point (group
// 10) at radius 20 at `arc_at` degrees.
Groups three_point_angle(double degrees, double arc_at) {
    Groups g{{0, "DIMENSION"}, {8, "0"}};
    for (const auto& [code, p] :
         {std::pair{10, polar(20.0, arc_at)}, std::pair{11, polar(26.0, arc_at)}, std::pair{13, polar(40.0, 0.0)},
          std::pair{14, polar(40.0, degrees)}, std::pair{15, kVertexAt}}) {
        const Groups pg = point_groups(code, p);
        g.insert(g.end(), pg.begin(), pg.end());
    }
    g.push_back({70, "5"});
    g.push_back({1, "<>"});
    return g;
}

// A second angle on the two lines of angle_dimension (degrees), its arc at
// `arc_at` degrees: beyond the vertex on the X line (90 + degrees / 2) it
// measures the supplement; between the lines (degrees / 2), the same angle.
Groups angle_on_the_same_lines(double degrees, double arc_at) {
    Groups g{{0, "DIMENSION"}, {8, "0"}};
    for (const auto& [code, p] :
         {std::pair{10, polar(40.0, 0.0)}, std::pair{11, polar(26.0, arc_at)}, std::pair{13, kVertexAt},
          std::pair{14, polar(40.0, degrees)}, std::pair{15, kVertexAt}, std::pair{16, polar(20.0, arc_at)}}) {
        const Groups pg = point_groups(code, p);
        g.insert(g.end(), pg.begin(), pg.end());
    }
    g.push_back({70, "2"});
    g.push_back({1, "<>"});
    return g;
}

std::string angle_drawing(const std::vector<Groups>& entities) {
    std::string out;
    kvtest::append_groups(out, {{0, "SECTION"}, {2, "HEADER"}, {9, "$ACADVER"}, {1, "AC1015"}, {0, "ENDSEC"}});
    kvtest::append_entities_section(out, entities);
    return out;
}

bool perpendicular(Vec3 normal, Vec3 direction) {
    return std::fabs(vec_dot(vec_normalize(normal), vec_normalize(direction))) < 1e-6;
}

Vec3 plane_normal(ObjectRef plane) { return stored_plane_value(plane).direction; }

class AngularDimensionTest : public DimensionReadTest {
protected:
    // Opens the drawing and reads its dimensions; the records.
    std::vector<std::int32_t> read(const std::vector<Groups>& entities) {
        open(angle_drawing(entities));
        return read_dimensions();
    }
    // The one angle dimension of the drawing, built.
    std::int32_t built_angle(double degrees) {
        const auto indices = read({angle_dimension(degrees)});
        EXPECT_EQ(indices.size(), 1u);
        if (indices.empty()) return 0;
        build_angular_dimension(indices[0]);
        return indices[0];
    }
    // As a load leaves the model: every object evaluated once and saved.
    static void settle() {
        init_model_objects();
        save_all_geometry(1);
    }
    // What a value change does: restore, set the value (keeping the item's
    // sense), regenerate; the first warning.
    static std::int32_t change(ObjectRef item, double v) {
        restore_all_geometry();
        ValueRecord r;
        get_dimension_value(&item, &r);
        r.value = v;
        r.secondary_value = v;
        set_dimension_value(&item, &r);
        record_warning(0, ObjectRef{}, 0.0);
        init_model_objects();
        return first_warning();
    }
};

TEST_F(AngularDimensionTest, ThirtyDegreesMakesLegPlanesAndATurningItem) {
    const std::int32_t index = built_angle(30.0);
    ASSERT_GT(index, 0);
    const EntityRecord& r = record(index);
    ASSERT_EQ(object_type(r.surface_1), ModelType::PLANE);
    ASSERT_EQ(object_type(r.surface_2), ModelType::PLANE);
    ASSERT_EQ(object_type(r.object), ModelType::DIMENSION);
    EXPECT_EQ(object_entity_index(r.object), index);

    ValueRecord v;
    ObjectRef item = r.object;
    get_dimension_value(&item, &v);
    EXPECT_EQ(v.dimension_kind, ValueKind::ANGULAR);
    EXPECT_NEAR(v.value, 30.0, 1e-6);
    EXPECT_NEAR(std::fabs(r.size), 30.0, 1e-6);

    // Each leg plane passes through the vertex and holds its leg; the
    // second is turned from the first by the item.
    const Vec3 along_x = polar(1.0, 0.0);
    const Vec3 along_30 = polar(1.0, 30.0);
    for (const ObjectRef plane : {r.surface_1, r.surface_2}) {
        const PlaneValue p = stored_plane_value(plane);
        EXPECT_NEAR(signed_plane_distance(kVertexAt, p.point, p.direction), 0.0, 1e-9);
    }
    EXPECT_EQ(object_construction(r.surface_2), PLANE_TURNED);
    EXPECT_TRUE(same_object(get_member(1, r.surface_2), r.surface_1.model, r.surface_1.serial));
    EXPECT_TRUE(same_object(get_member(2, r.surface_2), item.model, item.serial));
    const bool first_along_x = perpendicular(plane_normal(r.surface_1), vec_sub(along_x, kVertexAt));
    const bool first_along_30 = perpendicular(plane_normal(r.surface_1), vec_sub(along_30, kVertexAt));
    EXPECT_TRUE(first_along_x || first_along_30);
    const Vec3 second_leg = first_along_x ? along_30 : along_x;
    EXPECT_TRUE(perpendicular(plane_normal(r.surface_2), vec_sub(second_leg, kVertexAt)));
    // The leg along X cannot turn (its normal is the axis itself): the legs
    // were exchanged, so that the leg along X comes first with its arrowhead.
    EXPECT_EQ(r.dimension().legs_swapped, 1);
    EXPECT_TRUE(first_along_x);
    ASSERT_GT(r.point_lists.point_count_1, 2);
    EXPECT_NEAR(r.point_lists.points_1[2].y, kVertexAt.y, 1e-6);  // its tip
    // The arc lies between the legs, at radius 20.
    EXPECT_EQ(r.dimension().arc_quadrant, 1);
    EXPECT_NEAR(r.dimension().arc_radius, 20.0, 1e-5);
}

// The loaded model keeps the drawn planes; a new value turns the second leg
// plane about the vertex, by the change, away from the first.
TEST_F(AngularDimensionTest, ChangingTheAngleTurnsTheSecondLegPlane) {
    const std::int32_t index = built_angle(30.0);
    ASSERT_GT(index, 0);
    const EntityRecord& r = record(index);
    const ObjectRef fixed = r.surface_1;
    const ObjectRef turned = r.surface_2;
    const Vec3 fixed_normal = plane_normal(fixed);
    const Vec3 drawn_normal = plane_normal(turned);
    settle();
    EXPECT_EQ(warning_count(), 0);
    EXPECT_TRUE(directions_parallel(plane_normal(turned), drawn_normal, 1e-9)) << "the load moved the leg";

    for (const double wanted : {45.0, 60.0, 10.0}) {
        SCOPED_TRACE(wanted);
        EXPECT_EQ(change(r.object, wanted), 0);
        const PlaneValue p = stored_plane_value(turned);
        EXPECT_NEAR(signed_plane_distance(kVertexAt, p.point, p.direction), 0.0, 1e-9);
        EXPECT_TRUE(directions_parallel(plane_normal(fixed), fixed_normal, 1e-12));
        // The fixed leg lies along X or along 30 degrees; the turned one now
        // makes the new angle with it, on the side it was drawn.
        const double drawn = vector_angle(fixed_normal, drawn_normal);
        const double now = vector_angle(fixed_normal, p.direction);
        const double drawn_folded = std::fmin(drawn, 180.0 - drawn);
        const double now_folded = std::fmin(now, 180.0 - now);
        EXPECT_NEAR(drawn_folded, 30.0, 1e-6);
        EXPECT_NEAR(now_folded, std::fmin(wanted, 180.0 - wanted), 1e-6);
        // Hand-computed: the leg that is not along X is at `wanted` degrees.
        const bool fixed_along_x = perpendicular(fixed_normal, Vec3{1, 0, 0});
        const Vec3 leg = fixed_along_x
                             ? Vec3{std::cos(wanted * kPi / 180), std::sin(wanted * kPi / 180), 0}
                             : Vec3{std::cos((30 - wanted) * kPi / 180), std::sin((30 - wanted) * kPi / 180), 0};
        EXPECT_TRUE(perpendicular(p.direction, leg));
    }
}

// A right angle is measured between its legs and drives nothing; other
// angles turn one leg plane from the other.
TEST_F(AngularDimensionTest, RightAnglesAreMeasuredOthersTurnALeg) {
    for (const double degrees : {30.0, 60.0, 90.0, 135.0}) {
        SCOPED_TRACE(degrees);
        reset();
        const std::int32_t index = built_angle(degrees);
        ASSERT_GT(index, 0);
        const EntityRecord& r = record(index);
        ObjectRef item = r.object;
        ValueRecord v;
        get_dimension_value(&item, &v);
        EXPECT_NEAR(v.value, degrees, 1e-6);
        const bool turned =
            object_construction(r.surface_1) == PLANE_TURNED || object_construction(r.surface_2) == PLANE_TURNED;
        if (degrees == 90.0) {
            EXPECT_EQ(object_construction(item), VALUE_MEASURED);
            EXPECT_EQ(r.dimension().direction, 3);
            EXPECT_FALSE(turned);
        } else {
            EXPECT_NE(object_construction(item), VALUE_MEASURED);
            EXPECT_TRUE(turned);
            EXPECT_EQ(get_object_bit12(item), 1) << "a two-line angle stops at 180 degrees";
        }
    }
}

// A reference dimension never drives: its item measures the legs.
TEST_F(AngularDimensionTest, AReferenceAngleIsMeasured) {
    const auto indices = read({angle_dimension(30.0, "(<>)")});
    ASSERT_EQ(indices.size(), 1u);
    build_angular_dimension(indices[0]);
    const EntityRecord& r = record(indices[0]);
    EXPECT_EQ(object_construction(r.object), VALUE_MEASURED);
    EXPECT_EQ(r.dimension().direction, 3);
    EXPECT_NE(object_construction(r.surface_1), PLANE_TURNED);
    EXPECT_NE(object_construction(r.surface_2), PLANE_TURNED);
}

// A three-point angle whose arc lies in the angle opposite its legs stands
// for 360 - a; the model keeps its legs where they are drawn, and a new
// value turns the leg by the change.
TEST_F(AngularDimensionTest, AnArcOppositeTheLegsMeasuresTheRestOfTheTurn) {
    const auto indices = read({three_point_angle(30.0, 195.0)});
    ASSERT_EQ(indices.size(), 1u);
    const std::int32_t index = indices[0];
    build_angular_dimension(index);
    const EntityRecord& r = record(index);
    EXPECT_EQ(r.dimension().arc_quadrant, 3);
    ObjectRef item = r.object;
    ValueRecord v;
    get_dimension_value(&item, &v);
    EXPECT_NEAR(v.value, 330.0, 1e-6);

    ASSERT_EQ(object_type(r.surface_2), ModelType::PLANE);
    const ObjectRef turned = object_construction(r.surface_2) == PLANE_TURNED ? r.surface_2 : r.surface_1;
    const ObjectRef fixed = turned.serial == r.surface_2.serial ? r.surface_1 : r.surface_2;
    const Vec3 drawn = plane_normal(turned);
    settle();
    EXPECT_TRUE(directions_parallel(plane_normal(turned), drawn, 1e-9)) << "the load moved the leg";
    EXPECT_EQ(change(item, 320.0), 0);
    const double now = vector_angle(plane_normal(fixed), plane_normal(turned));
    EXPECT_NEAR(std::fmin(now, 180.0 - now), 40.0, 1e-6);
}

// The quadrant of the arc point about the vertex, for legs along +X and +Y.
TEST(AngularArcQuadrant, EachQuadrantOfTheLegs) {
    const Vec3 v{1, 1, 0};
    const PlaneValue along_x = make_axis(v, Vec3{0, 1, 0});
    const PlaneValue along_y = make_axis(v, Vec3{-1, 0, 0});
    const Vec3 m1{3, 1, 0};
    const Vec3 m2{1, 4, 0};
    struct Case {
        Vec3 p;
        std::int32_t quadrant;
    };
    for (const Case c :
         {Case{{2, 2, 0}, 1}, Case{{0, 2, 0}, 2}, Case{{0, 0, 0}, 3}, Case{{2, 0, 0}, 4}, Case{{3, 1, 0}, 1}}) {
        EXPECT_EQ(angular_arc_quadrant(c.p, v, m1, m2, along_x, along_y), c.quadrant) << c.p.x << "," << c.p.y;
    }
}

TEST_F(AngularDimensionTest, ANewLegPlaneNeverPointsDownAnAxis) {
    open(angle_drawing({}));
    const ObjectRef made = find_or_create_leg_plane(make_axis(Vec3{5, 5, 0}, Vec3{0, -1, 0}));
    ASSERT_EQ(object_type(made), ModelType::PLANE);
    const Vec3 n = plane_normal(made);
    EXPECT_EQ(n.y, 1.0);
    // The same plane asked for again is the one made.
    const ObjectRef again = find_or_create_leg_plane(make_axis(Vec3{9, 5, 0}, Vec3{0, 1, 0}));
    EXPECT_EQ(again.serial, made.serial);
}

// A leg plane along a line through the part origin is taken while the
// vertex lies away from the origin; so is one aligned with another angular
// dimension's turned leg.
TEST_F(AngularDimensionTest, LegPlanesTakenByOriginLinesAndOtherAngles) {
    open(angle_drawing({}));
    const Vec3 d30 = polar(1.0, 30.0);
    const Vec3 leg = vec_sub(d30, kVertexAt);
    const ObjectRef b = find_or_create_leg_plane(make_axis(kVertexAt, Vec3{-leg.y, leg.x, 0}));
    clear_line_segments();
    EXPECT_EQ(leg_plane_taken(b, kVertexAt), 0);
    add_line_segment(Vec3{0, 0, 0}, vec_scale(leg, 50.0));  // through the origin, along the leg
    EXPECT_EQ(leg_plane_taken(b, kVertexAt), 1);
    EXPECT_EQ(leg_plane_taken(b, Vec3{0, 0, 0}), 0) << "a vertex at the origin";
    clear_line_segments();
    add_line_segment(Vec3{0, 7, 0}, vec_scale(leg, 50.0));  // parallel, away from the origin
    EXPECT_EQ(leg_plane_taken(b, kVertexAt), 0);
    clear_line_segments();

    // Another angular dimension whose second leg is perpendicular to B.
    const std::int32_t other = add_entity(EntityName{{77, 1}});
    EntityRecord& o = record(other);
    set_entity_kind(other, EntityKind::DIMENSION);
    o.dimension().dimension_type = 2;
    o.surface_2 = find_or_create_leg_plane(make_axis(Vec3{40, 40, 0}, leg));
    EXPECT_EQ(leg_plane_taken(b, kVertexAt), 1);
    o.surface_2 = b;  // the same plane is no other dimension's
    EXPECT_EQ(leg_plane_taken(b, kVertexAt), 0);
}

// The legs' points change sides through the writable codes of each form.
TEST_F(AngularDimensionTest, DefinitionPointsAreWrittenToTheirGroups) {
    const auto indices = read({angle_dimension(30.0), three_point_angle(30.0, 15.0)});
    ASSERT_EQ(indices.size(), 2u);
    struct Case {
        std::int32_t index;
        DimensionPointCode code;
        int slot;
    };
    const Vec3 p{1, 2, 3};
    for (const Case c : {Case{indices[0], 0, 3}, Case{indices[0], 3, 5}, Case{indices[0], 4, 0}, Case{indices[0], 5, 4},
                         Case{indices[0], 6, 6}, Case{indices[0], 8, 1}, Case{indices[1], 4, 3}, Case{indices[1], 5, 4},
                         Case{indices[1], 6, 0}}) {
        set_angular_dimension_point(c.index, c.code, p);
        EXPECT_EQ(slot(c.index, c.slot).z, 3.0) << c.index << " code " << c.code;
        EXPECT_EQ(get_dimension_point(c.index, c.code).z, 3.0);
    }
    const Vec3 before = slot(indices[0], 2);
    set_angular_dimension_point(indices[0], 7, Vec3{9, 9, 9});  // the vertex is computed
    EXPECT_EQ(slot(indices[0], 2).z, before.z);
}

// A chain of turned planes that comes back to a plane aligned with A would
// close a loop of angles: no new angle from A may turn its end.
TEST_F(AngularDimensionTest, AnAngleChainBackToTheFirstLegIsNotIndependent) {
    open(angle_drawing({}));
    const ObjectRef a = create_plane(1, make_axis(Vec3{0, 0, 0}, Vec3{0, 1, 0}));
    const ObjectRef c = create_plane(1, make_axis(Vec3{0, 8, 0}, Vec3{0, 1, 0}));  // parallel to A
    const ObjectRef b = create_plane(1, make_axis(Vec3{0, 8, 0}, vec_normalize(Vec3{-1, 2, 0})));
    const ObjectRef pivot = create_point(1, Vec3{0, 8, 0});
    const ObjectRef plane = create_plane(1, make_axis(Vec3{0, 0, 0}, Vec3{0, 0, 1}));
    EXPECT_EQ(angle_chain_independent(a, b), 1) << "a free plane";
    const ObjectRef item = create_value_item(1, make_value_record(26.565, ValueKind::ANGULAR));
    define_angle_plane(b, c, item, pivot, plane);
    EXPECT_EQ(angle_chain_independent(a, b), 0);
}

// A two-line angle above 180 degrees asks to be written by three points.
TEST_F(AngularDimensionTest, TwoLineAnglesAbove180AskForThreePoints) {
    for (const double value : {200.0, 180.0}) {
        SCOPED_TRACE(value);
        reset();
        const std::int32_t index = built_angle(30.0);
        ASSERT_GT(index, 0);
        ObjectRef item = record(index).object;
        ValueRecord r;
        get_dimension_value(&item, &r);
        r.value = value;
        set_dimension_value(&item, &r);
        std::int32_t flag = -1;
        EXPECT_EQ(check_angle_over_180(index, &flag), 1);
        EXPECT_EQ(flag, value > 180.0 ? 1 : 0);
        EXPECT_EQ(record(index).dimension().arc_quadrant, value > 180.0 ? 3 : 1);
    }
    std::int32_t flag = -1;
    EXPECT_EQ(check_angle_over_180(999, &flag), 0);
    EXPECT_EQ(flag, 0);
}

// A leg point on the far side of the vertex from its arrowhead is reversed.
TEST_F(AngularDimensionTest, ALegPointBeyondTheVertexIsReversed) {
    const auto indices = read({angle_dimension(30.0)});
    ASSERT_EQ(indices.size(), 1u);
    const std::int32_t index = indices[0];
    // Leg 1 runs to the arrowhead on the 30-degree leg, whose far point is
    // code 4 (group 10).
    EXPECT_EQ(leg_point_reversed(index, 1), 0);
    set_angular_dimension_point(index, 4, polar(-40.0, 30.0));
    EXPECT_EQ(leg_point_reversed(index, 1), 1);
    EXPECT_EQ(leg_point_reversed(index, 3), 0);
}
}  // namespace
}  // namespace kv::test

namespace kv::test {
namespace {

// The corpus drawings that hold angular dimensions: every angular dimension
// the reader keeps ends with an ANGULAR item, whose value is the angle the
// file keeps (group 42, radians) where it keeps one.
// Two dimensions of the same two lines: the first turns a line; the second,
// on the other side of the X line, measures the supplement and is tied to
// the first (it shows 180 - its value), while a second dimension of the same
// angle is tied to nothing.
TEST_F(AngularDimensionTest, AnAngleOnTheOtherSideOfTheSameLinesFollowsAsTheSupplement) {
    struct Case {
        const char* what;
        double arc_at;
        double turn;
    };
    for (const Case& c : {Case{"other side", 90.0 + 55.0 / 2.0, 180.0}, Case{"same side", 55.0 / 2.0, 0.0}}) {
        SCOPED_TRACE(c.what);
        reset();
        reset_dimensions_state();
        const auto indices = read({angle_dimension(55.0), angle_on_the_same_lines(55.0, c.arc_at)});
        ASSERT_EQ(indices.size(), 2u);
        for (const std::int32_t index : indices) build_angular_dimension(index);
        const ObjectRef driving = record(indices[0]).object;
        const ObjectRef shown = record(indices[1]).object;
        ASSERT_EQ(object_type(driving), ModelType::DIMENSION);
        ASSERT_EQ(object_type(shown), ModelType::DIMENSION);
        EXPECT_NE(object_construction(driving), VALUE_MEASURED) << "the first angle turns a line";
        EXPECT_EQ(object_construction(shown), VALUE_MEASURED);
        EXPECT_EQ(related_angle_turn(shown, driving), c.turn);
        EXPECT_EQ(related_angle_turn(driving, shown), 0.0) << "the turning item is tied to nothing";
        if (c.turn != 0.0) {
            EXPECT_NEAR(std::fabs(record(indices[1]).size), 125.0, 1e-6);
            EXPECT_EQ(get_member(3, shown).serial, driving.serial);
        }
    }
}

TEST_F(AngularDimensionTest, CorpusAnglesBecomeItemsOfTheirMeasurement) {
    const char* const files[] = {
        "qcad_example01_turned_part.dxf",
        "openscad_example009_fan_dims.dxf",
        "librecad_dim_sample.dxf",
        "openscad_dim-all.dxf",
        "libredwg_r2.6_dim.dxf",
        "libdxf_all_R10_entities.dxf",
        "libredwg_example_r12.dxf",
        "libredwg_example_2000.dxf",
        "acadsharp_sample_AC1015_ascii.dxf",
        "acadsharp_sample_AC1009_ascii.dxf",
    };
    int seen = 0;
    for (const char* file : files) {
        SCOPED_TRACE(file);
        reset();
        reset_dimensions_state();
        if (!open_corpus(file)) continue;
        for (const std::int32_t index : read_dimensions()) {
            const EntityRecord& r = record(index);
            const std::int32_t type = r.dimension().dimension_type;
            if (r.kind != EntityKind::DIMENSION || (type != 2 && type != 5 && type != 130 && type != 133)) continue;
            build_angular_dimension(index);
            ++seen;
            ASSERT_EQ(object_type(r.object), ModelType::DIMENSION) << "record " << index;
            ObjectRef item = r.object;
            ValueRecord v;
            get_dimension_value(&item, &v);
            EXPECT_EQ(v.dimension_kind, ValueKind::ANGULAR);
            ads_name name{r.entity_name.words[0], r.entity_name.words[1]};
            resbuf* list = ads_entget(name);
            for (const resbuf* rb = list; rb != nullptr; rb = rb->rbnext) {
                if (rb->restype != 42) continue;
                const double kept = rb->resval.rreal * kDegreesPerRadian;
                EXPECT_NEAR(v.value, kept, 1e-3) << "record " << index << " type " << type;
            }
            ads_relrb(list);
        }
    }
    std::cout << seen << " angular dimensions built\n";
}

}  // namespace
}  // namespace kv::test
