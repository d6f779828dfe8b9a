// Small parts whose shape lives in the relations the load infers: each is
// loaded by the module's own command, regenerated with no change (every
// drawn point must come back where it was, without a warning), then one
// dimension is changed and the relation must hold in the saved drawing as
// ezdxf reads it.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <map>
#include <numbers>
#include <sstream>
#include <string>
#include <vector>

#include "commands/ending/write_back.h"
#include "foundation/geometry/geometry_tolerances.h"
#include "host/db/database.h"
#include "host/session/session.h"
#include "model/entity_table.h"
#include "model/solver_warnings.h"
#include "tests/support/commands/loaded_part.h"
#include "tests/support/drawing/write_fixture.h"
#include "tests/support/dxf_builder.h"
#include "tests/support/model/value_change.h"

namespace kv {
namespace {

using kvtest::arc;
using kvtest::circle;
using kvtest::dimension;
using kvtest::line;

constexpr double kDegree = std::numbers::pi / 180.0;

// A line, circle or arc of the saved drawing.
struct Curve {
    std::string type;
    std::vector<double> v;  // LINE: x0 y0 z0 x1 y1 z1; CIRCLE, ARC: cx cy cz r (start end)
};

std::map<std::string, Curve> curves_of(const std::string& dxf) {
    std::map<std::string, Curve> out;
    for (const std::string& row : test::ezdxf_entities(dxf)) {
        std::istringstream in(row);
        std::string handle, layer;
        Curve c;
        in >> handle >> c.type >> layer;
        if (c.type != "LINE" && c.type != "CIRCLE" && c.type != "ARC") continue;
        for (double x = 0; in >> x;) c.v.push_back(x);
        out[handle] = c;
    }
    return out;
}

// The part as a drawing; a part with centre lines gets a linetype table
// that holds the linetype CENTER they are drawn in.
bool has_centre_lines(const std::vector<kvtest::Groups>& entities) {
    for (const kvtest::Groups& g : entities)
        for (const kvtest::Group& group : g)
            if (group.first == 6 && group.second == "CENTER") return true;
    return false;
}

std::string drawing_of(const std::vector<kvtest::Groups>& entities) {
    return has_centre_lines(entities) ? kvtest::drawing_with_centre_lines(entities) : kvtest::part_drawing(entities);
}

// The linetype CENTER counted as a centre-line linetype, as the settings of
// a draftsman who draws centre lines in it have it.
void centre_lines_drawn_in_center() {
    auto& types = entity_table_state().linetypes;
    for (std::int32_t i = 1; i <= types.used(); ++i)
        if (std::string(types[i].name) == "CENTER") types[i].value = 2;
}

kvtest::Groups in_centre_lines(kvtest::Groups g) {
    g.push_back({6, "CENTER"});
    return g;
}

// Every record written again from the model.
void write_every_record() {
    for (std::int32_t i = 1; i <= entity_count(); ++i) {
        entity_record(i)->changed = 1;
        write_entity(i);
    }
}

double distance_to_line(const Curve& l, double x, double y) {
    const double dx = l.v[3] - l.v[0], dy = l.v[4] - l.v[1];
    return std::fabs((x - l.v[0]) * dy - (y - l.v[1]) * dx) / std::hypot(dx, dy);
}

// The start (0) or end (1) point of a saved arc.
std::pair<double, double> arc_end(const Curve& a, int which) {
    const double angle = a.v[4 + which] * kDegree;
    return {a.v[0] + a.v[3] * std::cos(angle), a.v[1] + a.v[3] * std::sin(angle)};
}

// True when the point is one end of the line or arc, within 1e-6.
bool is_end_of(const Curve& c, std::pair<double, double> p) {
    std::vector<std::pair<double, double>> ends;
    if (c.type == "LINE") ends = {{c.v[0], c.v[1]}, {c.v[3], c.v[4]}};
    if (c.type == "ARC") ends = {arc_end(c, 0), arc_end(c, 1)};
    for (const auto& e : ends)
        if (std::hypot(e.first - p.first, e.second - p.second) <= 1e-6) return true;
    return false;
}

// A part, the dimension changed (n-th dimension record from 1) and its new
// value, and the check of the changed drawing.
struct Scenario {
    const char* name;
    std::vector<kvtest::Groups> entities;
    int dimension;
    double value;
    std::function<void(const std::map<std::string, Curve>&)> check;
};

class ConstraintScenarios : public kvtest::LoadedPartTest {
protected:
    // Loads the part, regenerates it unchanged, changes the dimension; the
    // drawing as it stood after each.
    struct Result {
        std::string regenerated, changed;
        std::int32_t regeneration_warning = -1, change_warning = -1;
        double lo_length = 0.0;
    };
    Result play(const Scenario& s) {
        Result r;
        run_drawing(drawing_of(s.entities), {}, [&] {
            centre_lines_drawn_in_center();
            r.lo_length = geometry_tolerances().lo_length;
            const auto dims = kvtest::records_of(EntityKind::DIMENSION);
            ASSERT_GE(static_cast<int>(dims.size()), s.dimension);
            const ObjectRef item = kvtest::item_of(dims[static_cast<std::size_t>(s.dimension - 1)]);
            r.regeneration_warning = test::change_value(item, kvtest::value_of(item));
            write_every_record();
            r.regenerated = host::current_drawing().to_bytes();
            r.change_warning = test::change_value(item, s.value);
            write_every_record();
            r.changed = host::current_drawing().to_bytes();
        });
        return r;
    }

    // Regenerated unchanged: every drawn curve where it was, no warning;
    // changed: the scenario's check on the saved drawing.
    void check_scenario(const Scenario& s) {
        const Result r = play(s);
        EXPECT_EQ(r.regeneration_warning, 0);
        EXPECT_EQ(r.change_warning, 0);
        const auto before = curves_of(host::Database::load(drawing_of(s.entities)).db->to_bytes());
        if (before.empty()) GTEST_SKIP() << "ezdxf is not available";
        const auto regenerated = curves_of(r.regenerated);
        ASSERT_EQ(regenerated.size(), before.size());
        for (const auto& [handle, curve] : before) {
            SCOPED_TRACE(handle);
            ASSERT_EQ(regenerated.count(handle), 1u);
            const Curve& again = regenerated.at(handle);
            ASSERT_EQ(again.v.size(), curve.v.size());
            for (std::size_t k = 0; k < curve.v.size(); ++k) EXPECT_NEAR(again.v[k], curve.v[k], r.lo_length) << k;
        }
        const auto changed = curves_of(r.changed);
        for (const auto& [handle, curve] : before) ASSERT_EQ(changed.count(handle), 1u) << handle << " was erased";
        s.check(changed);
    }
};

// The slot: two half circles R10 about (30, 20) and (70, 20) joined by two
// lines tangent to both; the centre distance and both radii dimensioned.
std::vector<kvtest::Groups> slot() {
    const double c = std::cos(45 * kDegree) * 10;
    return {line("A1", "0", 30, 10, 70, 10),
            line("A2", "0", 70, 30, 30, 30),
            arc("A3", "0", 70, 20, 10, -90, 90),
            arc("A4", "0", 30, 20, 10, 90, 270),
            dimension(32, {{10, {70, 45}}, {11, {50, 45}}, {13, {30, 20}}, {14, {70, 20}}}, {{50, "0"}}),
            dimension(36, {{10, {70, 20}}, {11, {85, 35}}, {15, {70 + c, 20 + c}}}),
            dimension(36, {{10, {30, 20}}, {11, {15, 35}}, {15, {30 - c, 20 + c}}})};
}

// A plate 100 by 50 from (10, 10) with a hole d16 at its centre, placed by
// dimensions from the left and from the right side; the hole's centre lines
// drawn across it in a centre-line linetype.
std::vector<kvtest::Groups> centred_hole() {
    return {line("C1", "0", 10, 10, 110, 10),
            line("C2", "0", 110, 10, 110, 60),
            line("C3", "0", 110, 60, 10, 60),
            line("C4", "0", 10, 60, 10, 10),
            circle("C5", "0", 60, 35, 8),
            in_centre_lines(line("C6", "0", 60, 23, 60, 47)),
            in_centre_lines(line("C7", "0", 48, 35, 72, 35)),
            dimension(32, {{10, {110, 0}}, {11, {60, 0}}, {13, {10, 10}}, {14, {110, 10}}}, {{50, "0"}}),
            dimension(32, {{10, {110, 5}}, {11, {35, 5}}, {13, {10, 60}}, {14, {60, 35}}}, {{50, "0"}}),
            dimension(32, {{10, {110, 75}}, {11, {85, 75}}, {13, {60, 35}}, {14, {110, 60}}}, {{50, "0"}}),
            dimension(32, {{10, {125, 60}}, {11, {125, 35}}, {13, {110, 10}}, {14, {110, 60}}}, {{50, "90"}})};
}

// A plate 80 by 40 from (10, 10) with a circle R10 in its lower left corner,
// touching the left and the bottom side.
std::vector<kvtest::Groups> corner_circle() {
    const double c = std::cos(45 * kDegree) * 10;
    return {line("D1", "0", 10, 10, 90, 10),
            line("D2", "0", 90, 10, 90, 50),
            line("D3", "0", 90, 50, 10, 50),
            line("D4", "0", 10, 50, 10, 10),
            circle("D5", "0", 20, 20, 10),
            dimension(32, {{10, {90, 0}}, {11, {50, 0}}, {13, {10, 10}}, {14, {90, 10}}}, {{50, "0"}}),
            dimension(32, {{10, {100, 50}}, {11, {100, 30}}, {13, {90, 10}}, {14, {90, 50}}}, {{50, "90"}}),
            dimension(36, {{10, {20, 20}}, {11, {40, 40}}, {15, {20 + c, 20 + c}}})};
}

// A shaft R10 about (cx, 30) with two flats 4 to each side of its vertical
// centre line; the distance of the flats and the diameter dimensioned, the
// centre lines drawn across it.
std::vector<kvtest::Groups> double_d_shaft(double cx) {
    const double h = std::sqrt(100.0 - 16.0);
    const double a = std::acos(0.4) / kDegree;
    const double d = 10 * std::cos(45 * kDegree);
    return {line("B1", "0", cx + 4, 30 - h, cx + 4, 30 + h),
            arc("B2", "0", cx, 30, 10, -a, a),
            line("B3", "0", cx - 4, 30 + h, cx - 4, 30 - h),
            arc("B4", "0", cx, 30, 10, 180 - a, 180 + a),
            in_centre_lines(line("B5", "0", cx, 17, cx, 43)),
            in_centre_lines(line("B6", "0", cx - 13, 30, cx + 13, 30)),
            dimension(32, {{10, {cx + 4, 45}}, {11, {cx, 45}}, {13, {cx - 4, 30 + h}}, {14, {cx + 4, 30 + h}}},
                      {{50, "0"}}),
            dimension(35, {{10, {cx - d, 30 - d}}, {11, {cx, 30}}, {15, {cx + d, 30 + d}}})};
}

// The flats of the shaft made 10 apart: they stay symmetric about the axis,
// the arcs keep their radius about it and meet the flats at their ends, and
// the centre lines move with the axis. Nothing ties the axis to the part
// origin, so the flat nearer the origin keeps its place and the axis moves
// by the half of the change; the axis stays where a flat is not placed from
// the origin either, i.e. when the shaft's axis passes through it.
std::function<void(const std::map<std::string, Curve>&)> flats_ten_apart(double axis) {
    return [axis](const std::map<std::string, Curve>& c) {
        const double h = std::sqrt(75.0);
        for (const char* a : {"B2", "B4"}) {
            SCOPED_TRACE(a);
            EXPECT_NEAR(c.at(a).v[0], axis, 1e-9);
            EXPECT_NEAR(c.at(a).v[1], 30.0, 1e-9);
            EXPECT_NEAR(c.at(a).v[3], 10.0, 1e-9);
        }
        for (const auto& [l, x] : {std::pair{"B1", axis + 5}, std::pair{"B3", axis - 5}}) {
            SCOPED_TRACE(l);
            const Curve& f = c.at(l);
            EXPECT_NEAR(f.v[0], x, 1e-9);
            EXPECT_NEAR(f.v[3], x, 1e-9);
            EXPECT_NEAR(std::fabs(f.v[4] - f.v[1]), 2 * h, 1e-9);
            for (const auto& end : {std::pair{f.v[0], f.v[1]}, std::pair{f.v[3], f.v[4]}})
                EXPECT_TRUE(is_end_of(c.at("B2"), end) || is_end_of(c.at("B4"), end));
        }
        EXPECT_NEAR(c.at("B5").v[0], axis, 1e-9);
        EXPECT_NEAR(c.at("B5").v[3], axis, 1e-9);
    };
}

TEST_F(ConstraintScenarios, EachRelationHoldsAfterAChange) {
    const std::vector<Scenario> scenarios{
        {"slot: both lines stay tangent to both arcs", slot(), 2, 12,
         [](const std::map<std::string, Curve>& c) {
             for (const char* l : {"A1", "A2"})
                 for (const char* a : {"A3", "A4"}) {
                     SCOPED_TRACE(std::string(l) + " on " + a);
                     const Curve& arc = c.at(a);
                     EXPECT_NEAR(distance_to_line(c.at(l), arc.v[0], arc.v[1]), arc.v[3], 1e-6);
                     EXPECT_NEAR(arc.v[3], 12.0, 1e-9);
                 }
         }},
        {"centred hole: stays in the middle of a wider plate", centred_hole(), 1, 120,
         [](const std::map<std::string, Curve>& c) {
             EXPECT_NEAR(c.at("C2").v[0], 130.0, 1e-9);
             EXPECT_NEAR(c.at("C4").v[0], 10.0, 1e-9);
             EXPECT_NEAR(c.at("C5").v[0], 70.0, 1e-9);
             EXPECT_NEAR(c.at("C5").v[1], 35.0, 1e-9);
             EXPECT_NEAR(c.at("C6").v[0], 70.0, 1e-9);
             EXPECT_NEAR(c.at("C6").v[3], 70.0, 1e-9);
         }},
        {"double-D shaft: the flats stay symmetric about its axis", double_d_shaft(51), 1, 10, flats_ten_apart(52)},
        {"double-D shaft about the origin's line: the axis stays", double_d_shaft(0), 1, 10, flats_ten_apart(0)},
        {"corner circle: keeps touching both sides", corner_circle(), 3, 12,
         [](const std::map<std::string, Curve>& c) {
             const Curve& k = c.at("D5");
             EXPECT_NEAR(k.v[3], 12.0, 1e-9);
             EXPECT_NEAR(distance_to_line(c.at("D1"), k.v[0], k.v[1]), 12.0, 1e-6);
             EXPECT_NEAR(distance_to_line(c.at("D4"), k.v[0], k.v[1]), 12.0, 1e-6);
         }},
    };
    for (const Scenario& s : scenarios) {
        SCOPED_TRACE(s.name);
        check_scenario(s);
    }
}

// A D-shaped plate: two lines tangent to a half circle R10 about (50, 20),
// closed on the left; the radius dimensioned.
std::vector<kvtest::Groups> d_shape() {
    const double c = std::cos(45 * kDegree) * 10;
    return {line("E1", "0", 10, 10, 50, 10), arc("E2", "0", 50, 20, 10, -90, 90), line("E3", "0", 50, 30, 10, 30),
            line("E4", "0", 10, 30, 10, 10), dimension(36, {{10, {50, 20}}, {11, {70, 40}}, {15, {50 + c, 20 + c}}})};
}

// A plate 80 by 40 from (10, 10) with a hole R6 touching its top side, the
// hole placed from the left side; the height dimensioned.
std::vector<kvtest::Groups> hole_under_the_top() {
    return {line("F1", "0", 10, 10, 90, 10),
            line("F2", "0", 90, 10, 90, 50),
            line("F3", "0", 90, 50, 10, 50),
            line("F4", "0", 10, 50, 10, 10),
            circle("F5", "0", 45, 44, 6),
            dimension(32, {{10, {100, 50}}, {11, {100, 30}}, {13, {90, 10}}, {14, {90, 50}}}, {{50, "90"}}),
            dimension(32, {{10, {45, 65}}, {11, {27.5, 65}}, {13, {10, 50}}, {14, {45, 44}}}, {{50, "0"}})};
}

// Two circles touching from outside, R10 about (30, 30) and R15 about
// (55, 30), both radii dimensioned.
std::vector<kvtest::Groups> touching_circles() {
    return {circle("1A", "0", 30, 30, 10), circle("1B", "0", 55, 30, 15),
            dimension(36, {{10, {30, 30}}, {11, {30, 50}}, {15, {30, 40}}}),
            dimension(36, {{10, {55, 30}}, {11, {55, 55}}, {15, {55, 45}}})};
}

// Four holes R4 on a pitch circle d60 about (100, 100) inside a circle R45;
// the pitch diameter dimensioned.
std::vector<kvtest::Groups> bolt_circle() {
    return {circle("2A", "0", 100, 100, 45),
            circle("2B", "0", 100, 100, 30),
            circle("2C", "0", 130, 100, 4),
            circle("2D", "0", 100, 130, 4),
            circle("2E", "0", 70, 100, 4),
            circle("2F", "0", 100, 70, 4),
            dimension(35, {{10, {100 - 30 * std::cos(20 * kDegree), 100 - 30 * std::sin(20 * kDegree)}},
                           {11, {100, 100}},
                           {15, {100 + 30 * std::cos(20 * kDegree), 100 + 30 * std::sin(20 * kDegree)}}})};
}

// A base line from (10, 10) and a second line from there at 30 degrees,
// touching a circle R8 at 40 along it; the angle dimensioned.
std::vector<kvtest::Groups> angle_to_a_tangent() {
    const double c = std::cos(30 * kDegree), s = std::sin(30 * kDegree);
    const double tx = 10 + 40 * c, ty = 10 + 40 * s;
    return {line("3A", "0", 10, 10, 80, 10), line("3B", "0", 10, 10, 10 + 60 * c, 10 + 60 * s),
            circle("3C", "0", tx - 8 * s, ty + 8 * c, 8),
            dimension(34, {{10, {10, 10}},
                           {11, {40, 18}},
                           {13, {10, 10}},
                           {14, {80, 10}},
                           {15, {10 + 60 * c, 10 + 60 * s}},
                           {16, {10 + 30 * std::cos(15 * kDegree), 10 + 30 * std::sin(15 * kDegree)}}})};
}

// A line, a quarter arc R20 and a line meeting end to end; the first line's
// length and the radius dimensioned.
std::vector<kvtest::Groups> chain() {
    const double c = std::cos(135 * kDegree) * 20, s = std::sin(135 * kDegree) * 20;
    return {line("4A", "0", 10, 10, 50, 10), arc("4B", "0", 70, 10, 20, 90, 180), line("4C", "0", 70, 30, 100, 30),
            dimension(32, {{10, {50, 0}}, {11, {30, 0}}, {13, {10, 10}}, {14, {50, 10}}}, {{50, "0"}}),
            dimension(36, {{10, {70, 10}}, {11, {50, 40}}, {15, {70 + c, 10 + s}}})};
}

TEST_F(ConstraintScenarios, CurvesKeepTheirTangenciesAndIncidences) {
    const std::vector<Scenario> scenarios{
        {"a line tangent to a growing arc follows it", d_shape(), 1, 15,
         [](const std::map<std::string, Curve>& c) {
             const Curve& a = c.at("E2");
             EXPECT_NEAR(a.v[3], 15.0, 1e-9);
             for (const char* l : {"E1", "E3"}) EXPECT_NEAR(distance_to_line(c.at(l), a.v[0], a.v[1]), 15.0, 1e-6) << l;
         }},
        {"a hole's centre follows the side it touches", hole_under_the_top(), 1, 50,
         [](const std::map<std::string, Curve>& c) {
             EXPECT_NEAR(c.at("F3").v[1], 60.0, 1e-9);
             EXPECT_NEAR(c.at("F5").v[0], 45.0, 1e-9);
             EXPECT_NEAR(c.at("F5").v[1], 54.0, 1e-9);
             EXPECT_NEAR(c.at("F5").v[3], 6.0, 1e-9);
         }},
        {"two touching circles keep touching", touching_circles(), 1, 12,
         [](const std::map<std::string, Curve>& c) {
             const Curve& a = c.at("1A");
             const Curve& b = c.at("1B");
             EXPECT_NEAR(a.v[3], 12.0, 1e-9);
             EXPECT_NEAR(std::hypot(a.v[0] - b.v[0], a.v[1] - b.v[1]), a.v[3] + b.v[3], 1e-6);
         }},
        {"holes stay on their pitch circle", bolt_circle(), 1, 70,
         [](const std::map<std::string, Curve>& c) {
             EXPECT_NEAR(c.at("2B").v[3], 35.0, 1e-9);
             const double expected[4][2] = {{135, 100}, {100, 135}, {65, 100}, {100, 65}};
             int k = 0;
             for (const char* h : {"2C", "2D", "2E", "2F"}) {
                 EXPECT_NEAR(c.at(h).v[0], expected[k][0], 1e-6) << h;
                 EXPECT_NEAR(c.at(h).v[1], expected[k][1], 1e-6) << h;
                 EXPECT_NEAR(c.at(h).v[3], 4.0, 1e-9) << h;
                 ++k;
             }
         }},
        {"a side drawn to a circle turns about it", angle_to_a_tangent(), 1, 40,
         [](const std::map<std::string, Curve>& c) {
             const Curve& base = c.at("3A");
             const Curve& side = c.at("3B");
             const Curve& k = c.at("3C");
             const double a = std::atan2(side.v[4] - side.v[1], side.v[3] - side.v[0]) -
                              std::atan2(base.v[4] - base.v[1], base.v[3] - base.v[0]);
             EXPECT_NEAR(a, 40 * kDegree, 1e-9);
             EXPECT_NEAR(distance_to_line(side, k.v[0], k.v[1]), k.v[3], 1e-6);
         }},
        {"a chain of lines and an arc keeps its ends together", chain(), 1, 45,
         [](const std::map<std::string, Curve>& c) {
             const Curve& first = c.at("4A");
             EXPECT_NEAR(std::hypot(first.v[3] - first.v[0], first.v[4] - first.v[1]), 45.0, 1e-9);
             EXPECT_TRUE(is_end_of(c.at("4B"), {first.v[3], first.v[4]}));
             EXPECT_TRUE(is_end_of(c.at("4B"), {c.at("4C").v[0], c.at("4C").v[1]}));
         }},
    };
    for (const Scenario& s : scenarios) {
        SCOPED_TRACE(s.name);
        check_scenario(s);
    }
}

}  // namespace
}  // namespace kv
