// Parts drawn in section with figures that are no faces of the part: a bar
// cut off by a break line of arcs, and a blind hole ending in a drill point.
// Each is loaded by the module's own command, regenerated with no change
// (every drawn curve comes back where it was, without a warning), then one
// dimension is changed and the saved drawing, as ezdxf reads it, must show
// what a draftsman expects.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <map>
#include <sstream>
#include <string>
#include <string_view>
#include <tuple>
#include <vector>

#include "commands/ending/write_back.h"
#include "foundation/geometry/geometry_tolerances.h"
#include "foundation/geometry/plane_geometry.h"
#include "foundation/geometry/vectors.h"
#include "foundation/host_layer/layers.h"
#include "host/db/database.h"
#include "host/session/session.h"
#include "model/entity_table.h"
#include "model/evaluation.h"
#include "model/members.h"
#include "model/object_registry.h"
#include "model/objects/arc_objects.h"
#include "model/objects/plane_objects.h"
#include "model/objects/value_items.h"
#include "model/services/host_layer_services.h"
#include "tests/support/commands/loaded_part.h"
#include "tests/support/drawing/write_fixture.h"
#include "tests/support/dxf_builder.h"
#include "tests/support/model/value_change.h"

namespace kv {
namespace {

using kvtest::arc;
using kvtest::dimension;
using kvtest::line;

// A line or arc of the saved drawing: LINE x0 y0 z0 x1 y1 z1; ARC cx cy cz r
// start end (and the extrusion).
struct Curve {
    std::string type;
    std::vector<double> v;
};
using Curves = std::map<std::string, Curve>;

Curves curves_of(const std::string& dxf) {
    Curves out;
    for (const std::string& row : test::ezdxf_entities(dxf)) {
        std::istringstream in(row);
        std::string handle, layer;
        Curve c;
        in >> handle >> c.type >> layer;
        if (c.type != "LINE" && c.type != "ARC") continue;
        for (double x = 0; in >> x;) c.v.push_back(x);
        out[handle] = c;
    }
    return out;
}

kvtest::Groups in_centre_lines(kvtest::Groups g) {
    g.push_back({6, "CENTER"});
    return g;
}

// The drawing with a linetype table that holds CENTER.
std::string drawing_of(const std::vector<kvtest::Groups>& entities) {
    return kvtest::drawing_with_centre_lines(entities);
}

void write_every_record() {
    for (std::int32_t i = 1; i <= entity_count(); ++i) {
        entity_record(i)->changed = 1;
        write_entity(i);
    }
}

// No record holds a value that is not a finite number.
void expect_finite_records() {
    for (std::int32_t i = 1; i <= entity_count(); ++i) {
        const EntityRecord* r = entity_record(i);
        EXPECT_TRUE(std::isfinite(r->size)) << "record " << i;
        for (const Vec3& p : r->points)
            EXPECT_TRUE(std::isfinite(p.x) && std::isfinite(p.y) && std::isfinite(p.z)) << "record " << i;
    }
}

struct Played {
    std::string regenerated, changed;
    std::int32_t regeneration_warning = -1, change_warning = -1;
    std::int32_t two_point_arcs = 0;
    // Per LINE record in order: 1 when its own plane is the plane through
    // its two end points.
    std::vector<int> two_point_line_planes;
    // Per LINE record in order: 1 when its own plane is turned by an angle.
    std::vector<int> turned_line_planes;
};

class SectionScenarios : public kvtest::LoadedPartTest {
protected:
    // Loads the part, regenerates it unchanged, sets the n-th dimension (from
    // 1) to the value; the drawing as it stood after each.
    Played play(const std::vector<kvtest::Groups>& entities, int n, double value) {
        Played r;
        // A draftsman who draws centre lines in CENTER has it in the
        // settings' list of centre-line linetypes.
        add_centerline_type("CENTER");
        const auto saved = host_layer_services().is_centerline_linetype;
        host_layer_services().is_centerline_linetype = [](const char* name) {
            return std::string_view(name) == "CENTER" ? 2 : 1;
        };
        run_drawing(drawing_of(entities), {}, [&] {
            for (const std::int32_t a : kvtest::records_of(EntityKind::ARC))
                if (object_construction(kvtest::item_of(a)) == ARC_TWO_POINTS) ++r.two_point_arcs;
            for (const std::int32_t l : kvtest::records_of(EntityKind::LINE)) {
                ObjectRef own, other;
                get_end_members(kvtest::item_of(l), &own, &other);
                r.two_point_line_planes.push_back(object_construction(own) == PLANE_TWO_POINTS ? 1 : 0);
                r.turned_line_planes.push_back(object_construction(own) == PLANE_TURNED ? 1 : 0);
            }
            const auto dims = kvtest::records_of(EntityKind::DIMENSION);
            ASSERT_GE(static_cast<int>(dims.size()), n);
            const ObjectRef item = kvtest::item_of(dims[static_cast<std::size_t>(n - 1)]);
            r.regeneration_warning = test::change_value(item, kvtest::value_of(item));
            write_every_record();
            r.regenerated = host::current_drawing().to_bytes();
            r.change_warning = test::change_value(item, value);
            write_every_record();
            expect_finite_records();
            r.changed = host::current_drawing().to_bytes();
        });
        remove_centerline_type("CENTER");
        host_layer_services().is_centerline_linetype = saved;
        return r;
    }

    // Regenerated: every curve where it was drawn. The curves after the
    // change, empty when ezdxf is missing.
    Curves check_idempotent(const std::vector<kvtest::Groups>& entities, const Played& r) {
        EXPECT_EQ(r.regeneration_warning, 0);
        const Curves before = curves_of(host::Database::load(drawing_of(entities)).db->to_bytes());
        if (before.empty()) return {};
        const Curves again = curves_of(r.regenerated);
        EXPECT_EQ(again.size(), before.size());
        for (const auto& [handle, curve] : before) {
            SCOPED_TRACE(handle);
            if (again.count(handle) != 1) {
                ADD_FAILURE() << "lost";
                continue;
            }
            const Curve& c = again.at(handle);
            EXPECT_EQ(c.v.size(), curve.v.size());
            for (std::size_t k = 0; k < std::min(c.v.size(), curve.v.size()); ++k)
                EXPECT_NEAR(c.v[k], curve.v[k], 1e-6) << k;
        }
        return curves_of(r.changed);
    }
};

// A bar 60 by 20 cut off on the right by a break line: a lens of two arcs
// between (60, 0) and (60, 10), and an arc on from (60, 10) to (60, 20).
const double kLens = std::sqrt(50.0);
std::vector<kvtest::Groups> broken_bar() {
    return {line("B1", "0", 0, 0, 60, 0),
            line("B2", "0", 0, 20, 0, 0),
            line("B3", "0", 60, 20, 0, 20),
            arc("B4", "0", 55, 5, kLens, -45, 45),
            arc("B5", "0", 65, 5, kLens, 135, 225),
            arc("B6", "0", 55, 15, kLens, -45, 45),
            dimension(32, {{10, {60, -12}}, {11, {30, -12}}, {13, {0, 0}}, {14, {60, 0}}}, {{50, "0"}}),
            dimension(32, {{10, {-12, 20}}, {11, {-12, 10}}, {13, {0, 0}}, {14, {0, 20}}}, {{50, "90"}})};
}

// A longer bar: the break line moves along with the bar's end and keeps its
// shape; the left end stays.
TEST_F(SectionScenarios, ABreakLineFollowsTheEndOfTheBar) {
    const auto part = broken_bar();
    const Played r = play(part, 1, 80);
    EXPECT_EQ(r.two_point_arcs, 3);
    EXPECT_EQ(r.change_warning, 0);
    const Curves c = check_idempotent(part, r);
    if (c.empty()) GTEST_SKIP() << "ezdxf is not available";
    const std::map<std::string, std::vector<double>> arcs{
        {"B4", {75, 5, kLens, -45, 45}}, {"B5", {85, 5, kLens, 135, 225}}, {"B6", {75, 15, kLens, -45, 45}}};
    for (const auto& [handle, want] : arcs) {
        SCOPED_TRACE(handle);
        const Curve& a = c.at(handle);
        EXPECT_NEAR(a.v[0], want[0], 1e-6);
        EXPECT_NEAR(a.v[1], want[1], 1e-6);
        EXPECT_NEAR(a.v[3], want[2], 1e-6);
        EXPECT_NEAR(std::remainder(a.v[4] - want[3], 360.0), 0.0, 1e-6);
        EXPECT_NEAR(std::remainder(a.v[5] - want[4], 360.0), 0.0, 1e-6);
    }
    EXPECT_NEAR(c.at("B1").v[3], 80.0, 1e-6);
    EXPECT_NEAR(c.at("B3").v[0], 80.0, 1e-6);
    EXPECT_NEAR(c.at("B2").v[0], 0.0, 1e-6);
}

// The bar made 10 high: the arc from (60, 10) to (60, 20) ends where it
// starts and shrinks to that point (the final write erases such an arc);
// the arcs of the lens stay, and no record takes a value that is not a
// number.
TEST_F(SectionScenarios, ABreakLineArcDrivenToNoLengthShrinksToItsPoint) {
    const Played r = play(broken_bar(), 2, 10);
    EXPECT_EQ(r.two_point_arcs, 3);
    const Curves c = curves_of(r.changed);
    if (c.empty()) GTEST_SKIP() << "ezdxf is not available";
    EXPECT_NEAR(c.at("B6").v[0], 60.0, 1e-6);
    EXPECT_NEAR(c.at("B6").v[1], 10.0, 1e-6);
    EXPECT_NEAR(c.at("B6").v[3], 0.0, 1e-6);
    EXPECT_NEAR(c.at("B4").v[3], kLens, 1e-6);
    EXPECT_NEAR(c.at("B5").v[3], kLens, 1e-6);
    EXPECT_NEAR(c.at("B3").v[1], 10.0, 1e-6);
}

// A block 60 by 40 in section with a blind hole of diameter 10 drilled from
// the top at x = 30, its wall 25 deep, its point a cone of 90 degrees with
// the tip 30 below the top.
std::vector<kvtest::Groups> drilled_block() {
    return {line("C1", "0", 0, 40, 25, 40),
            line("C2", "0", 35, 40, 60, 40),
            line("C3", "0", 60, 40, 60, 0),
            line("C4", "0", 60, 0, 0, 0),
            line("C5", "0", 0, 0, 0, 40),
            line("C6", "0", 25, 40, 25, 15),
            line("C7", "0", 35, 40, 35, 15),
            line("C8", "0", 25, 15, 30, 10),
            line("C9", "0", 35, 15, 30, 10),
            in_centre_lines(line("CA", "0", 30, 45, 30, 5)),
            dimension(32, {{10, {35, 50}}, {11, {30, 50}}, {13, {25, 40}}, {14, {35, 40}}}, {{50, "0"}}),
            dimension(32, {{10, {15, 40}}, {11, {15, 27.5}}, {13, {25, 40}}, {14, {25, 15}}}, {{50, "90"}}),
            dimension(32, {{10, {70, 40}}, {11, {70, 25}}, {13, {60, 40}}, {14, {30, 10}}}, {{50, "90"}})};
}

std::vector<double> ends(double x0, double y0, double x1, double y1) { return {x0, y0, 0, x1, y1, 0}; }

void expect_line(const Curves& c, const char* handle, const std::vector<double>& want) {
    SCOPED_TRACE(handle);
    const Curve& l = c.at(handle);
    ASSERT_EQ(l.v.size(), 6u);
    for (std::size_t k = 0; k < 6; ++k) EXPECT_NEAR(l.v[k], want[k], 1e-6) << k;
}

// The flanks of a recognised cone (the last two LINE records: the centre
// line's record comes before them) become planes through their two end
// points; no other line of the block does.
const std::vector<int> kNoTwoPointPlanes{0, 0, 0, 0, 0, 0, 0, 0, 0, 0};
const std::vector<int> kConeFlankPlanes{0, 0, 0, 0, 0, 0, 0, 0, 1, 1};

struct DrillCase {
    const char* what;
    int dimension;
    double value;
    std::map<std::string, std::vector<double>> lines;
};

TEST_F(SectionScenarios, ADrillPointStaysAConeOnTheHoleAxis) {
    const DrillCase cases[] = {
        {"a wider hole (placed by nothing but its left wall): the axis stays midway, the tip on it at its depth",
         1,
         12,
         {{"C6", ends(25, 40, 25, 15)},
          {"C7", ends(37, 40, 37, 15)},
          {"C8", ends(25, 15, 31, 10)},
          {"C9", ends(37, 15, 31, 10)},
          {"CA", ends(31, 45, 31, 5)}}},
        {"a shallower wall: the cone's base rises, the tip stays",
         2,
         20,
         {{"C6", ends(25, 40, 25, 20)},
          {"C7", ends(35, 40, 35, 20)},
          {"C8", ends(25, 20, 30, 10)},
          {"C9", ends(35, 20, 30, 10)}}},
        {"a deeper tip: the flanks follow the tip down the axis",
         3,
         33,
         {{"C6", ends(25, 40, 25, 15)}, {"C8", ends(25, 15, 30, 7)}, {"C9", ends(35, 15, 30, 7)}}},
    };
    for (const DrillCase& d : cases) {
        SCOPED_TRACE(d.what);
        const auto part = drilled_block();
        const Played r = play(part, d.dimension, d.value);
        EXPECT_EQ(r.two_point_line_planes, kConeFlankPlanes);
        EXPECT_EQ(r.change_warning, 0);
        const Curves c = check_idempotent(part, r);
        if (c.empty()) GTEST_SKIP() << "ezdxf is not available";
        for (const auto& [handle, want] : d.lines) expect_line(c, handle.c_str(), want);
    }
}

// The block with a hole of diameter 10 whose wall is 25 deep and whose
// drill point has the included angle of 118 degrees dimensioned; the tip's
// depth is not dimensioned.
const double kHalfPoint = 59.0 * 3.14159265358979323846 / 180.0;
double tip_below_base(double radius, double half_angle) { return radius / std::tan(half_angle); }

std::vector<kvtest::Groups> pointed_drill() {
    const double tip = 15 - tip_below_base(5, kHalfPoint);
    return {line("D1", "0", 0, 40, 25, 40),
            line("D2", "0", 35, 40, 60, 40),
            line("D3", "0", 60, 40, 60, 0),
            line("D4", "0", 60, 0, 0, 0),
            line("D5", "0", 0, 0, 0, 40),
            line("D6", "0", 25, 40, 25, 15),
            line("D7", "0", 35, 40, 35, 15),
            line("D8", "0", 25, 15, 30, tip),
            line("D9", "0", 35, 15, 30, tip),
            in_centre_lines(line("DA", "0", 30, 45, 30, 5)),
            dimension(32, {{10, {35, 50}}, {11, {30, 50}}, {13, {25, 40}}, {14, {35, 40}}}, {{50, "0"}}),
            dimension(32, {{10, {15, 40}}, {11, {15, 27.5}}, {13, {25, 40}}, {14, {25, 15}}}, {{50, "90"}}),
            dimension(34, {{13, {25, 15}},
                           {14, {30, tip}},
                           {15, {30, tip}},
                           {10, {35, 15}},
                           {16, {30, tip + 2}},
                           {11, {30, tip + 2.5}}})};
}

// Both flanks of the dimensioned point are angle planes: the drawn one and
// the one that follows it by half the included angle.
const std::vector<int> kTurnedFlanks{0, 0, 0, 0, 0, 0, 0, 0, 1, 1};

TEST_F(SectionScenarios, ADimensionedPointAngleKeepsTheConeAsTheHoleChanges) {
    const double point_90 = 45.0 * 3.14159265358979323846 / 180.0;
    const DrillCase cases[] = {
        {"a wider hole: the tip goes down so that the angle stays",
         1,
         12,
         {{"D6", ends(25, 40, 25, 15)},
          {"D7", ends(37, 40, 37, 15)},
          {"D8", ends(25, 15, 31, 15 - tip_below_base(6, kHalfPoint))},
          {"D9", ends(37, 15, 31, 15 - tip_below_base(6, kHalfPoint))}}},
        {"a point of 90 degrees: the tip goes down, the wall stays",
         3,
         90,
         {{"D6", ends(25, 40, 25, 15)},
          {"D7", ends(35, 40, 35, 15)},
          {"D8", ends(25, 15, 30, 15 - tip_below_base(5, point_90))},
          {"D9", ends(35, 15, 30, 15 - tip_below_base(5, point_90))}}},
        {"a shallower wall: the whole point rises with the base",
         2,
         20,
         {{"D6", ends(25, 40, 25, 20)},
          {"D8", ends(25, 20, 30, 20 - tip_below_base(5, kHalfPoint))},
          {"D9", ends(35, 20, 30, 20 - tip_below_base(5, kHalfPoint))}}},
    };
    for (const DrillCase& d : cases) {
        SCOPED_TRACE(d.what);
        const auto part = pointed_drill();
        const Played r = play(part, d.dimension, d.value);
        EXPECT_EQ(r.turned_line_planes, kTurnedFlanks);
        EXPECT_EQ(r.two_point_line_planes, kNoTwoPointPlanes);
        EXPECT_EQ(r.change_warning, 0);
        const Curves c = check_idempotent(part, r);
        if (c.empty()) GTEST_SKIP() << "ezdxf is not available";
        for (const auto& [handle, want] : d.lines) expect_line(c, handle.c_str(), want);
    }
}

// A block 60 by 50 in section with a stepped bore on the axis x = 30: a
// bore of diameter 20 from the top, 20 deep, a truncated cone down to the
// bore of diameter 10 that runs through, its narrow end 25 below the top.
std::vector<kvtest::Groups> stepped_bore() {
    return {line("E1", "0", 0, 50, 20, 50),
            line("E2", "0", 40, 50, 60, 50),
            line("E3", "0", 60, 50, 60, 0),
            line("E4", "0", 60, 0, 35, 0),
            line("E5", "0", 25, 0, 0, 0),
            line("E6", "0", 0, 0, 0, 50),
            line("E7", "0", 20, 50, 20, 30),
            line("E8", "0", 40, 50, 40, 30),
            line("E9", "0", 20, 30, 25, 25),
            line("EA", "0", 40, 30, 35, 25),
            line("EB", "0", 25, 25, 25, 0),
            line("EC", "0", 35, 25, 35, 0),
            in_centre_lines(line("ED", "0", 30, 55, 30, -5)),
            dimension(32, {{10, {40, 60}}, {11, {30, 60}}, {13, {20, 50}}, {14, {40, 50}}}, {{50, "0"}}),
            dimension(32, {{10, {10, 50}}, {11, {10, 40}}, {13, {20, 50}}, {14, {20, 30}}}, {{50, "90"}}),
            dimension(32, {{10, {-10, 50}}, {11, {-10, 37.5}}, {13, {0, 50}}, {14, {25, 25}}}, {{50, "90"}}),
            dimension(32, {{10, {35, -10}}, {11, {30, -10}}, {13, {25, 0}}, {14, {35, 0}}}, {{50, "0"}})};
}

// The narrow end made 27 deep: it goes down on both sides alike with the
// narrow bore's walls, the wide end stays at its depth.
TEST_F(SectionScenarios, ATruncatedConeFollowsTheDepthOfItsNarrowEnd) {
    const auto part = stepped_bore();
    const Played r = play(part, 3, 27);
    const std::vector<int> flanks{0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0};
    EXPECT_NE(r.two_point_line_planes, flanks) << "the cone's flanks become two-point planes";
    EXPECT_EQ(r.change_warning, 0);
    const Curves c = check_idempotent(part, r);
    if (c.empty()) GTEST_SKIP() << "ezdxf is not available";
    expect_line(c, "E9", ends(20, 30, 25, 23));
    expect_line(c, "EA", ends(40, 30, 35, 23));
    expect_line(c, "EB", ends(25, 23, 25, 0));
    expect_line(c, "EC", ends(35, 23, 35, 0));
    expect_line(c, "E7", ends(20, 50, 20, 30));
}

// The right flank drawn from a wall 1 shorter: the flanks differ in length,
// so they are no cone and keep the planes the load gave them.
TEST_F(SectionScenarios, FlanksOfUnequalLengthAreNoCone) {
    auto part = drilled_block();
    part[6] = line("C7", "0", 35, 40, 35, 16);
    part[8] = line("C9", "0", 35, 16, 30, 10);
    const Played r = play(part, 1, 12);
    EXPECT_EQ(r.two_point_line_planes, kNoTwoPointPlanes);
    check_idempotent(part, r);
}

// The stepped bore, its narrow end's depth left to an angle drawn between
// the right flank and one of the planes about the cone: the left flank
// follows it, turned by an equal angle from the plane on its own side that
// answers the one the drawn angle is measured from (the left wall for the
// right wall, the left wall of the narrow bore for the right one; the
// centre plane, the cone's base and its narrow end are shared), about the
// left flank's end on that plane. Five degrees less (the flanks 40 degrees
// from the axis) takes the narrow end down to 5 / tan 40 below the base on
// both sides alike.
struct FlankReference {
    const char* what;
    kvtest::Groups angle;               // the drawn angle between the right flank and the reference
    std::vector<kvtest::Groups> extra;  // a line along the reference where the bore has none
    Vec3 on_from;                       // a point of the plane the left flank turns from
    bool from_across;                   // that plane stands across the axis (else along it)
    const Vec3* about;                  // the left flank's end it turns about; null: not checked
    bool changed;                       // the angle is changed
};

// The LINE object drawn from a to b.
ObjectRef line_between(Vec3 a, Vec3 b) {
    for (const std::int32_t i : kvtest::records_of(EntityKind::LINE)) {
        const LineValue l = eval_line(kvtest::item_of(i));
        if (point_distance(l.point, a) < 1e-6 && point_distance(vec_add(l.point, l.direction), b) < 1e-6)
            return kvtest::item_of(i);
    }
    ADD_FAILURE() << "no line from (" << a.x << "," << a.y << ") to (" << b.x << "," << b.y << ")";
    return ObjectRef{};
}

// An angle from the right flank to the line from b0 to b1.
kvtest::Groups flank_angle(std::pair<double, double> b0, std::pair<double, double> b1, std::pair<double, double> arc) {
    return dimension(34, {{13, {40, 30}}, {14, {35, 25}}, {15, b0}, {10, b1}, {16, arc}, {11, arc}});
}

TEST_F(SectionScenarios, ATruncatedConesFlankFollowsTheDrawnAngleOfTheOther) {
    const Vec3 wide_end = make_vec(20, 30, 0);
    const Vec3 narrow_end = make_vec(25, 25, 0);
    const FlankReference cases[] = {
        {"from the right wall",
         flank_angle({40, 30}, {40, 50}, {39, 26}),
         {},
         make_vec(20, 0, 0),
         false,
         &wide_end,
         true},
        {"from the axis", flank_angle({30, 55}, {30, -5}, {31, 24}), {}, make_vec(30, 0, 0), false, nullptr, true},
        {"from the base of the cone",
         flank_angle({40, 30}, {46, 30}, {39, 27}),
         {line("EE", "0", 40, 30, 46, 30)},
         make_vec(0, 30, 0),
         true,
         &wide_end,
         true},
        // The narrow end's level keeps the distance the load gave it from the
        // part's origin: the new angle is not tried here.
        {"from the narrow end of the cone",
         flank_angle({35, 25}, {41, 25}, {39, 28}),
         {line("EE", "0", 35, 25, 41, 25)},
         make_vec(0, 25, 0),
         true,
         &narrow_end,
         false},
        {"from the right wall of the narrow bore",
         flank_angle({35, 25}, {35, 0}, {36, 29}),
         {},
         make_vec(25, 0, 0),
         false,
         &narrow_end,
         true},
    };
    const double kNarrowY = 30 - 5 / std::tan(40 * 3.14159265358979323846 / 180);
    for (const FlankReference& c : cases) {
        SCOPED_TRACE(c.what);
        std::vector<kvtest::Groups> part = stepped_bore();
        part.erase(part.begin() + 15);  // the narrow end's depth
        part.insert(part.end(), c.extra.begin(), c.extra.end());
        part.push_back(c.angle);
        add_centerline_type("CENTER");
        const auto saved = host_layer_services().is_centerline_linetype;
        host_layer_services().is_centerline_linetype = [](const char* name) {
            return std::string_view(name) == "CENTER" ? 2 : 1;
        };
        run_drawing(drawing_of(part), {}, [&] {
            const auto dims = kvtest::records_of(EntityKind::DIMENSION);
            ASSERT_EQ(dims.size(), 4u);
            const ObjectRef left_line = line_between(make_vec(20, 30, 0), make_vec(25, 25, 0));
            const ObjectRef right_line = line_between(make_vec(40, 30, 0), make_vec(35, 25, 0));
            ObjectRef left, right, other;
            get_end_members(left_line, &left, &other);
            get_end_members(right_line, &right, &other);
            ASSERT_EQ(object_construction(right), PLANE_TURNED) << "the drawn angle turns the right flank";
            ASSERT_EQ(object_construction(left), PLANE_TURNED) << "the left flank follows";
            const PlaneValue from = eval_plane(get_member(1, left));
            EXPECT_NEAR(std::fabs(from.direction.y), c.from_across ? 1.0 : 0.0, 1e-9) << "the plane it turns from";
            EXPECT_NEAR(signed_plane_distance(c.on_from, from.point, from.direction), 0.0, 1e-6);
            if (c.about != nullptr) {
                EXPECT_LE(point_distance(eval_point(get_member(3, left)), *c.about), 1e-6);
            }
            EXPECT_EQ(object_construction(get_member(2, left)), VALUE_EQUAL) << "its angle follows the drawn one";

            if (!c.changed) return;
            const ObjectRef drawn = kvtest::item_of(dims[3]);
            EXPECT_EQ(test::change_value(drawn, kvtest::value_of(drawn)), 0);
            EXPECT_EQ(test::change_value(drawn, kvtest::value_of(drawn) - 5.0), 0);
            for (const auto& [l, wide_x, narrow_x] : {std::tuple{left_line, 20.0, 25.0}, {right_line, 40.0, 35.0}}) {
                const LineValue v = eval_line(l);
                const Vec3 end = vec_add(v.point, v.direction);
                EXPECT_LE(point_distance(v.point, make_vec(wide_x, 30, 0)), 1e-6) << "the wide end stays";
                EXPECT_LE(point_distance(end, make_vec(narrow_x, kNarrowY, 0)), 1e-6) << "the narrow end";
            }
        });
        remove_centerline_type("CENTER");
        host_layer_services().is_centerline_linetype = saved;
    }
}

}  // namespace
}  // namespace kv
