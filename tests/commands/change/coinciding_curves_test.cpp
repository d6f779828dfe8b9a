// Curves a value brings onto one another: the tests of two lines and of two
// arcs or circles, and the value change on small parts loaded by the
// module's own load, where a value that lays a hole on the circle beside it,
// or a line along the edge above it, is cut short of it, a value past it is
// taken, and curves that lay on one another as loaded may go on doing so.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "commands/change/coinciding_curves.h"
#include "commands/change/value_limit.h"
#include "foundation/geometry/arcs.h"
#include "foundation/geometry/geometry_tolerances.h"
#include "model/entity_table.h"
#include "model/evaluation.h"
#include "model/solver_warnings.h"
#include "model/value_tables.h"
#include "tests/support/commands/loaded_part.h"
#include "tests/support/dxf_builder.h"

namespace kv {
namespace {

using kvtest::dimension;
using kvtest::item_of;
using kvtest::records_of;
using kvtest::transcript_text;
using kvtest::value_of;

LineValue segment(double x0, double y0, double x1, double y1) { return {{x0, y0, 0}, {x1 - x0, y1 - y0, 0}}; }

ArcRecord arc_of(double x, double y, double r, double start, double end) {
    return arc_from_angles({x, y, 0}, {1, 0, 0}, {0, 1, 0}, r, r, start, end);
}

ArcRecord circle_of(double x, double y, double r) { return arc_from_circle({x, y, 0}, {0, 0, 1}, r); }

TEST(CoincidingCurves, LinesThatShareMoreThanAnEnd) {
    reset_geometry_tolerances();
    struct Case {
        const char* what;
        LineValue a, b;
        bool coincide;
    };
    const Case cases[] = {
        {"the same line", segment(0, 0, 10, 0), segment(0, 0, 10, 0), true},
        {"drawn the other way", segment(0, 0, 10, 0), segment(10, 0, 0, 0), true},
        {"one inside the other", segment(0, 0, 10, 0), segment(2, 0, 3, 0), true},
        {"overlapping at one end", segment(0, 0, 10, 0), segment(8, 0, 20, 0), true},
        {"along a slanted line", segment(0, 0, 10, 10), segment(5, 5, 15, 15), true},
        {"within the length tolerance", segment(0, 0, 10, 0), segment(2, 5e-6, 8, 5e-6), true},
        {"continuing each other", segment(0, 0, 10, 0), segment(10, 0, 20, 0), false},
        {"on one line, apart", segment(0, 0, 10, 0), segment(11, 0, 20, 0), false},
        {"parallel, apart", segment(0, 0, 10, 0), segment(0, 0.001, 10, 0.001), false},
        {"meeting at a right angle", segment(0, 0, 10, 0), segment(5, 0, 5, 10), false},
        {"crossing", segment(0, 0, 10, 0), segment(5, -5, 5, 5), false},
        {"a line of no length on another", segment(0, 0, 10, 0), segment(5, 0, 5, 0), false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(lines_coincide(c.a, c.b), c.coincide) << c.what;
        EXPECT_EQ(lines_coincide(c.b, c.a), c.coincide) << c.what << ", the other way round";
    }
}

TEST(CoincidingCurves, ArcsAndCirclesOfOneCircle) {
    reset_geometry_tolerances();
    struct Case {
        const char* what;
        ArcRecord a, b;
        bool coincide;
    };
    const Case cases[] = {
        {"two circles", circle_of(0, 0, 15), circle_of(0, 0, 15), true},
        {"circles within the length tolerance", circle_of(0, 0, 15), circle_of(0, 5e-6, 15 + 5e-6), true},
        {"a circle and an arc on it", circle_of(0, 0, 15), arc_of(0, 0, 15, 10, 20), true},
        {"overlapping arcs", arc_of(0, 0, 5, 0, 90), arc_of(0, 0, 5, 45, 180), true},
        {"an arc inside another", arc_of(0, 0, 5, 0, 180), arc_of(0, 0, 5, 30, 60), true},
        {"arcs meeting at an end", arc_of(0, 0, 5, 0, 90), arc_of(0, 0, 5, 90, 180), false},
        {"arcs closing the circle", arc_of(0, 0, 5, 0, 180), arc_of(0, 0, 5, 180, 360), false},
        {"arcs of one circle, apart", arc_of(0, 0, 5, 0, 60), arc_of(0, 0, 5, 90, 180), false},
        {"concentric circles", circle_of(0, 0, 14.9999), circle_of(0, 0, 15), false},
        {"circles of one radius apart", circle_of(0, 0, 5), circle_of(0.001, 0, 5), false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(arcs_coincide(c.a, c.b), c.coincide) << c.what;
        EXPECT_EQ(arcs_coincide(c.b, c.a), c.coincide) << c.what << ", the other way round";
    }
}

// A drawing whose layers are 0 and EDGE.
std::string two_layer_drawing(const std::vector<kvtest::Groups>& entities) {
    return kvtest::drawing_with_layer({{2, "EDGE"}, {70, "0"}, {62, "3"}, {6, "CONTINUOUS"}}, entities);
}

// A plate of 60 by 30 (its width and height dimensioned) with a hole of
// diameter 10 at (20, 15) and the circle of its chamfer, radius 6, about it.
std::vector<kvtest::Groups> plate_with_chamfered_hole() {
    return {kvtest::line("", "0", 0, 0, 60, 0),
            kvtest::line("", "0", 60, 0, 60, 30),
            kvtest::line("", "0", 60, 30, 0, 30),
            kvtest::line("", "0", 0, 30, 0, 0),
            kvtest::circle("", "0", 20, 15, 5),
            kvtest::circle("", "0", 20, 15, 6),
            dimension(32, {{10, {60, -10}}, {11, {30, -10}}, {13, {0, 0}}, {14, {60, 0}}}, {{50, "0"}}),
            dimension(32, {{10, {70, 30}}, {11, {70, 15}}, {13, {60, 0}}, {14, {60, 30}}}, {{50, "90"}}),
            dimension(35, {{10, {15, 15}}, {11, {33, 20}}, {15, {25, 15}}}, {{40, "3"}})};
}

// The same plate with a rib line from (10, 20) to (40, 20), 20 above the
// bottom edge (dimensioned), below the top edge.
std::vector<kvtest::Groups> plate_with_rib() {
    std::vector<kvtest::Groups> out{
        kvtest::line("", "0", 0, 0, 60, 0),
        kvtest::line("", "0", 60, 0, 60, 30),
        kvtest::line("", "0", 60, 30, 0, 30),
        kvtest::line("", "0", 0, 30, 0, 0),
        kvtest::line("", "0", 10, 20, 40, 20),
        dimension(32, {{10, {60, -10}}, {11, {30, -10}}, {13, {0, 0}}, {14, {60, 0}}}, {{50, "0"}}),
        dimension(32, {{10, {70, 30}}, {11, {70, 15}}, {13, {60, 0}}, {14, {60, 30}}}, {{50, "90"}}),
        dimension(32, {{10, {-10, 20}}, {11, {-10, 10}}, {13, {0, 0}}, {14, {10, 20}}}, {{50, "90"}})};
    return out;
}

ArcRecord arc_at(std::int32_t index) {
    ArcRecord a;
    ObjectRef object = entity_record(index)->object;
    EXPECT_EQ(get_arc(&object, &a), 1);
    return a;
}

double radius_of(std::int32_t index) { return arc_at(index).radius1; }

double y_of(std::int32_t index) { return eval_line(entity_record(index)->object).point.y; }

class CoincidingCurvesChange : public kvtest::LoadedPartTest {};

// The hole made 12 would lie on its chamfer circle: the value is cut short
// of it, the hole stays inside the circle, and no curve lies on another;
// 14 lays the hole past the circle and is taken; the chamfer circle stays.
TEST_F(CoincidingCurvesChange, AHoleLaidOnTheCircleBesideItIsCutShortOfIt) {
    struct Case {
        const char* typed;
        double low, high;  // the bounds of the value kept
    };
    const Case cases[] = {{"12", 11.99, 12.0 - 1e-9}, {"14", 14.0, 14.0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed);
        run_drawing(kvtest::part_drawing(plate_with_chamfered_hole()), {c.typed, ""}, [&] {
            const auto circles = records_of(EntityKind::CIRCLE);
            ASSERT_EQ(circles.size(), 2u);
            const ObjectRef hole = item_of(records_of(EntityKind::DIMENSION)[2]);
            ASSERT_NEAR(value_of(hole), 10.0, 1e-9);
            EXPECT_EQ(change_picked(hole), 1);
            EXPECT_GE(value_of(hole), c.low);
            EXPECT_LE(value_of(hole), c.high);
            // The limit search rounds the radius on its own, to the value's
            // decimals.
            EXPECT_NEAR(radius_of(circles[0]), value_of(hole) / 2.0, 1e-4);
            EXPECT_FALSE(arcs_coincide(arc_at(circles[0]), arc_at(circles[1])));
            EXPECT_NEAR(radius_of(circles[1]), 6.0, 1e-9) << "the chamfer circle stays";
            EXPECT_EQ(warning_count(), 0);
        });
    }
    EXPECT_NE(transcript_text().find("14"), std::string::npos) << transcript_text();
}

// The rib raised from 20 to 30 would lie along the top edge: it is cut short
// of the edge; 35 takes it past the edge; 25 is taken as typed.
TEST_F(CoincidingCurvesChange, ALineLaidAlongAnEdgeIsCutShortOfIt) {
    struct Case {
        const char* typed;
        double low, high;
    };
    const Case cases[] = {{"30", 29.99, 30.0 - 1e-9}, {"35", 35.0, 35.0}, {"25", 25.0, 25.0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed);
        run_drawing(kvtest::part_drawing(plate_with_rib()), {c.typed, ""}, [&] {
            const auto lines = records_of(EntityKind::LINE);
            ASSERT_EQ(lines.size(), 5u);
            const ObjectRef rib = item_of(records_of(EntityKind::DIMENSION)[2]);
            ASSERT_NEAR(value_of(rib), 20.0, 1e-9);
            EXPECT_EQ(change_picked(rib), 1);
            EXPECT_GE(value_of(rib), c.low);
            EXPECT_LE(value_of(rib), c.high);
            EXPECT_NEAR(y_of(lines[4]), value_of(rib), 1e-9);
            EXPECT_NEAR(y_of(lines[2]), 30.0, 1e-9) << "the top edge stays";
        });
    }
}

// The value check on its own: a value that lays the rib on the top edge
// leaves the warning, one that stops short of it none.
TEST_F(CoincidingCurvesChange, TheRegenerationOfAValueWarnsOfCurvesBroughtTogether) {
    run_drawing(kvtest::part_drawing(plate_with_rib()), {}, [] {
        const auto lines = records_of(EntityKind::LINE);
        const ObjectRef rib = item_of(records_of(EntityKind::DIMENSION)[2]);
        mark_dependents(rib, ObjectRef{});
        for (const double v : {30.0, 29.5}) {
            ValueRecord r = eval_value(rib);
            r.value = r.secondary_value = v;
            regenerate_with(rib, r);
            const bool on_edge = v == 30.0;
            EXPECT_EQ(warning_count(), on_edge ? 1 : 0) << v;
            EXPECT_EQ(first_warning(), on_edge ? WARN_CURVES_COINCIDE : 0) << v;
            const CoincidingCurves found = find_coinciding_curves();
            EXPECT_EQ(found.moved, on_edge ? lines[4] : 0) << v;
            EXPECT_EQ(found.other, on_edge ? lines[2] : 0) << v;
        }
        EXPECT_EQ(warning_text(WARN_CURVES_COINCIDE), "WARNING 34: Curve would lie on another curve");
        release_coinciding_curves();
    });
}

// The curves filed at the first check are kept for the next ones: after
// each edit between two checks (the rib left where the value put it), the
// kept filing answers as a fresh one does.
// The rib raised to 30 lies along the top edge unless the edit takes the
// edge away; a line far off whose saved place comes onto the edge, and a
// record added later for the edge's line, are found too.
TEST_F(CoincidingCurvesChange, KeptCurvesAnswerAsAFreshFilingAfterEdits) {
    enum class Found { TopEdge, FarLine, AddedRecord, Nothing };
    struct Case {
        const char* what;
        // The index of a record added, or 0.
        std::function<std::int32_t(std::int32_t top_edge, std::int32_t far_line)> edit;
        Found expected;
    };
    const Case cases[] = {
        {"nothing changed", [](std::int32_t, std::int32_t) { return 0; }, Found::TopEdge},
        {"the edge's saved line moved away",
         [](std::int32_t top, std::int32_t) {
             const LineValue away = segment(0, 50, 60, 50);
             EXPECT_EQ(set_saved_line(&entity_record(top)->object, &away), 1);
             return 0;
         },
         Found::Nothing},
        {"the edge moved away and the far line's saved line onto its place",
         [](std::int32_t top, std::int32_t far) {
             const LineValue away = segment(0, 50, 60, 50);
             const LineValue edge = segment(60, 30, 0, 30);
             EXPECT_EQ(set_saved_line(&entity_record(top)->object, &away), 1);
             EXPECT_EQ(set_saved_line(&entity_record(far)->object, &edge), 1);
             return 0;
         },
         Found::FarLine},
        {"the edge erased",
         [](std::int32_t top, std::int32_t) {
             mark_entity_deleted(1, top, 0.0);
             return 0;
         },
         Found::Nothing},
        {"the edge erased and a record added for its line",
         [](std::int32_t top, std::int32_t) {
             const ObjectRef line = entity_record(top)->object;
             mark_entity_deleted(1, top, 0.0);
             const std::int32_t added = add_entity(EntityName{{0x7fff0001, 0x7fff0002}});
             EXPECT_GT(added, 0);
             set_entity_kind(added, EntityKind::LINE);
             entity_record(added)->object = line;
             return added;
         },
         Found::AddedRecord},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::vector<kvtest::Groups> part = plate_with_rib();
        part.push_back(kvtest::line("", "0", 1000, 1000, 1060, 1000));
        run_drawing(kvtest::part_drawing(part), {}, [&] {
            const auto lines = records_of(EntityKind::LINE);
            ASSERT_EQ(lines.size(), 6u);
            const ObjectRef rib = item_of(records_of(EntityKind::DIMENSION)[2]);
            mark_dependents(rib, ObjectRef{});
            ValueRecord r = eval_value(rib);
            r.value = r.secondary_value = 30.0;
            regenerate_with(rib, r);
            ASSERT_EQ(find_coinciding_curves().other, lines[2]) << "filed before the edit";
            const std::int32_t added = c.edit(lines[2], lines[5]);
            const CoincidingCurves kept = find_coinciding_curves();
            release_coinciding_curves();
            const CoincidingCurves fresh = find_coinciding_curves();
            EXPECT_EQ(kept.moved, fresh.moved);
            EXPECT_EQ(kept.other, fresh.other);
            const std::int32_t expected = c.expected == Found::TopEdge       ? lines[2]
                                          : c.expected == Found::FarLine     ? lines[5]
                                          : c.expected == Found::AddedRecord ? added
                                                                             : 0;
            EXPECT_EQ(kept.other, expected);
            EXPECT_EQ(kept.moved, expected == 0 ? 0 : lines[4]);
            release_coinciding_curves();
        });
    }
}

// The curves stay filed from one value change to the next: after the rib
// was raised to 25, raising it to 30 is still cut short of the top edge,
// in the same command and in a next one (which saves the values anew).
TEST_F(CoincidingCurvesChange, ASecondChangeIsCutShortAsTheFirstWouldBe) {
    struct Case {
        const char* what;
        bool next_command;
    };
    const Case cases[] = {{"in the same command", false}, {"in a next command", true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        run_drawing(kvtest::part_drawing(plate_with_rib()), {"25", "", "30", ""}, [&] {
            const auto lines = records_of(EntityKind::LINE);
            const ObjectRef rib = item_of(records_of(EntityKind::DIMENSION)[2]);
            EXPECT_EQ(change_in_kvdim(rib), 1);
            EXPECT_NEAR(value_of(rib), 25.0, 1e-9);
            if (c.next_command) save_all_geometry(1);
            EXPECT_EQ(change_in_kvdim(rib), 1);
            EXPECT_GE(value_of(rib), 29.99);
            EXPECT_LT(value_of(rib), 30.0 - 1e-9);
            EXPECT_NEAR(y_of(lines[2]), 30.0, 1e-9) << "the top edge stays";
        });
    }
}

// A line drawn twice as loaded, on two layers (so the load keeps both):
// the width moves both together and is taken, for they lay on one another
// before the change.
TEST_F(CoincidingCurvesChange, CurvesThatLayOnOneAnotherAsLoadedMayStaySo) {
    std::vector<kvtest::Groups> part = plate_with_chamfered_hole();
    part.push_back(kvtest::line("", "EDGE", 60, 0, 60, 30));
    run_drawing(two_layer_drawing(part), {"70", ""}, [] {
        const auto lines = records_of(EntityKind::LINE);
        ASSERT_EQ(lines.size(), 5u);
        const ObjectRef width = item_of(records_of(EntityKind::DIMENSION)[0]);
        EXPECT_EQ(change_picked(width), 1);
        EXPECT_NEAR(value_of(width), 70.0, 1e-9);
        EXPECT_NEAR(eval_line(entity_record(lines[1])->object).point.x, 70.0, 1e-9);
        EXPECT_NEAR(eval_line(entity_record(lines[4])->object).point.x, 70.0, 1e-9) << "drawn twice, moved together";
    });
}

}  // namespace
}  // namespace kv
