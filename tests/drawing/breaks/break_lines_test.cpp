// Break lines: a lens of two arcs and a third arc going on from it, their
// chords on one line, are redefined by their end points; figures that miss
// one of the conditions are left alone.
#include "drawing/breaks/break_lines.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "foundation/runtime/break_gates.h"
#include "host/files/path_map.h"
#include "model/object_registry.h"
#include "model/objects/arc_objects.h"
#include "tests/support/drawing/completion_fixture.h"
#include "tests/support/temp_dir.h"

namespace kv::test {
namespace {

using kvtest::arc;

// The lens between (60, 0) and (60, 10): two arcs of radius sqrt(50) about
// (55, 5) and (65, 5), each with a sagitta of about 2.07.
const double kLensRadius = std::sqrt(50.0);
kvtest::Groups lens_right() { return arc("", "0", 55, 5, kLensRadius, -45, 45); }
kvtest::Groups lens_left() { return arc("", "0", 65, 5, kLensRadius, 135, 225); }
// The arc from (60, 10) on to (60, 20), bulging right.
kvtest::Groups tail_on_line() { return arc("", "0", 55, 15, kLensRadius, -45, 45); }

struct BreakCase {
    const char* what;
    std::vector<kvtest::Groups> entities;
    std::int32_t triples;
    // Which arcs (in record order) end with construction -2122.
    std::vector<bool> redefined;
};

class BreakLines : public CompletionTest {
protected:
    void TearDown() override {
        set_break_query({});
        reset_break_gates();
        reset_user_break();
        set_breaks_allowed(0);
        CompletionTest::TearDown();
    }

    // A load of its own for the case, the step run where the load runs it:
    // after the points at curve ends, before the completion.
    void load_case_with(const std::vector<kvtest::Groups>& entities, const std::function<void()>& step) {
        uninstall_drawing_services();
        reset();
        lines_read_.clear();
        arcs_read_.clear();
        load(kvtest::entities_drawing(entities), step);
    }

    // What a walk of the step leaves: its triples, how often it passed its
    // gates and where it passed the last, and each arc's construction. The
    // user breaks at the given poll of the break query (0: never).
    struct Outcome {
        std::int32_t triples = 0, gates = 0, site = 0;
        std::vector<std::int32_t> constructions;
    };
    Outcome walk(const std::vector<kvtest::Groups>& entities, ArcWalk how, std::int32_t break_at_poll) {
        Outcome o;
        load_case_with(entities, [&] {
            reset_break_gates();
            reset_user_break();
            set_breaks_allowed(1);
            std::int32_t polls = 0;
            set_break_query({[&polls, break_at_poll] { return ++polls == break_at_poll ? 1 : 0; }, [] { return 0; }});
            o.triples = constrain_arcs_to_break_lines_by(how);
            o.gates = loop_gate_count();
            o.site = last_loop_site();
            set_break_query({});
            reset_user_break();
            set_breaks_allowed(0);
        });
        for (const std::int32_t i : indices_)
            if (record(i).kind == EntityKind::ARC) o.constructions.push_back(object_construction(record(i).object));
        return o;
    }
    static void expect_same(const Outcome& indexed, const Outcome& full) {
        EXPECT_EQ(indexed.triples, full.triples);
        EXPECT_EQ(indexed.gates, full.gates);
        EXPECT_EQ(indexed.site, full.site);
        EXPECT_EQ(indexed.constructions, full.constructions);
    }
};

TEST_F(BreakLines, OnlyALensWithACollinearThirdArcIsABreakLine) {
    const double off = -53.13010235415598;  // (60, 10) on the circle of radius 5 about (57, 14)
    const BreakCase cases[] = {
        {"lens and a tail on the line", {lens_right(), lens_left(), tail_on_line()}, 1, {true, true, true}},
        {"tail listed first", {tail_on_line(), lens_right(), lens_left()}, 1, {true, true, true}},
        {"tail whose far end is 2 off the line (more than half the smallest sagitta)",
         {lens_right(), lens_left(), arc("", "0", 57, 14, 5, off, 0)},
         0,
         {false, false, false}},
        {"a lens alone", {lens_right(), lens_left()}, 0, {false, false}},
        {"a circle in place of the tail",
         {lens_right(), lens_left(), kvtest::circle("", "0", 60, 15, 5)},
         0,
         {false, false}},
        {"tail listed first and 2 off the line",
         {arc("", "0", 57, 14, 5, off, 0), lens_right(), lens_left()},
         0,
         {false, false, false}},
        {"a doubled tail: the first arc makes one triple, the second lens arc another with both tails",
         {lens_right(), lens_left(), tail_on_line(), tail_on_line()},
         2,
         {true, true, true, true}},
    };
    for (const BreakCase& c : cases) {
        SCOPED_TRACE(c.what);
        std::int32_t triples = -1;
        load_case_with(c.entities, [&] { triples = constrain_arcs_to_break_lines(); });
        EXPECT_EQ(triples, c.triples);
        std::vector<ObjectRef> arcs;
        for (const std::int32_t i : indices_)
            if (record(i).kind == EntityKind::ARC) arcs.push_back(record(i).object);
        ASSERT_EQ(arcs.size(), c.redefined.size());
        for (std::size_t k = 0; k < arcs.size(); ++k) {
            EXPECT_EQ(object_construction(arcs[k]) == ARC_TWO_POINTS, c.redefined[k]) << "arc " << k;
        }
        // Evaluated again, every arc is where it was drawn.
        for (const auto& [i, read] : arcs_read_) {
            const ArcRecord now = stored_arc(record(i).object);
            EXPECT_LE(point_distance(now.start, read.start), 1e-6) << "record " << i;
            EXPECT_LE(point_distance(now.mid, read.mid), 1e-6) << "record " << i;
            EXPECT_LE(point_distance(now.end, read.end), 1e-6) << "record " << i;
        }
    }
}

TEST_F(BreakLines, ChordsOnOneLineNeedTwoDistinctEnds) {
    const Vec3 p = make_vec(0, 0, 0);
    EXPECT_EQ(chords_collinear(0.5, p, make_vec(5, 0.4, 0), make_vec(7, -0.5, 0), make_vec(10, 0, 0)), 1);
    EXPECT_EQ(chords_collinear(0.5, p, make_vec(5, 0.6, 0), make_vec(7, 0, 0), make_vec(10, 0, 0)), 0);
    // a and d in one place: the chord from a to b is the line.
    EXPECT_EQ(chords_collinear(0.5, p, make_vec(0, 10, 0), make_vec(0, -10, 0), p), 1);
    EXPECT_EQ(chords_collinear(0.5, p, make_vec(2, 4, 0), make_vec(0, -10, 0), p), 0);
    EXPECT_EQ(chords_collinear(1.0, p, p, p, p), 0);
}

// Rows of break lines among look-alikes (lenses alone, tails off the line,
// doubled tails, lone arcs that touch a lens end), arcs of one figure far
// apart in record order: the walk through the index of arcs by end point
// redefines the same arcs, finds the same triples and passes its gates as
// often as the walk over every later arc, also when a user break stops it
// part way.
TEST_F(BreakLines, TheIndexedWalkFindsWhatTheFullWalkFinds) {
    const double r = kLensRadius;
    const double off = -53.13010235415598;
    std::vector<kvtest::Groups> lenses, tails;
    for (int f = 0; f < 24; ++f) {
        const double x = 40.0 * f;
        lenses.push_back(arc("", "0", x + 55, 5, r, -45, 45));
        lenses.push_back(arc("", "0", x + 65, 5, r, 135, 225));
        switch (f % 4) {
            case 0: tails.push_back(arc("", "0", x + 55, 15, r, -45, 45)); break;
            case 1: tails.push_back(arc("", "0", x + 57, 14, 5, off, 0)); break;
            case 2:
                tails.push_back(arc("", "0", x + 55, 15, r, -45, 45));
                tails.push_back(arc("", "0", x + 55, 15, r, -45, 45));
                break;
            default: tails.push_back(arc("", "0", x + 70, 0, 10, 90, 180)); break;
        }
    }
    // Tails first, then the lenses, so that an arc's partners lie far down
    // the list.
    std::vector<kvtest::Groups> entities = tails;
    entities.insert(entities.end(), lenses.begin(), lenses.end());
    kvtest::TempDir root("break_lines_root");
    host::set_root(root.path());
    for (const std::int32_t break_at_poll : {0, 3, 9}) {
        SCOPED_TRACE(break_at_poll);
        const Outcome full = walk(entities, ArcWalk::Full, break_at_poll);
        const Outcome indexed = walk(entities, ArcWalk::Indexed, break_at_poll);
        if (break_at_poll == 0) {
            EXPECT_EQ(full.triples, 6 + 6 * 2) << "one triple per figure with a tail on the line, two with two";
        } else {
            EXPECT_LT(full.triples, 18) << "the break ends the walk early";
        }
        expect_same(indexed, full);
    }
}

// Columns of points ten apart, each gap spanned by a random choice of arcs
// (bulging right or left, some doubled), with look-alikes that share one end
// off the line, circles about the points (no end points) and arcs whose ends
// fall on one point, the records shuffled: figures where one arc ends up in
// several triples, and arcs the step redefines before they are tried as the
// first of a triple. Both walks find the same triples, make the same arcs
// two-point arcs and pass their gates as often, a break part way included.
TEST_F(BreakLines, ManyArcsOnSharedPointsGiveTheFullWalksTriples) {
    const double r = kLensRadius;
    std::uint32_t state = 12345;
    const auto next = [&state](std::uint32_t below) {
        state = state * 1664525u + 1013904223u;
        return (state >> 8) % below;
    };
    std::vector<kvtest::Groups> entities;
    for (int column = 0; column < 6; ++column) {
        const double x = 40.0 * column;
        for (int gap = 0; gap < 8; ++gap) {
            const double y = 10.0 * gap;
            const std::uint32_t arcs = next(4);
            for (std::uint32_t k = 0; k < arcs; ++k) {
                if (next(2) == 0)
                    entities.push_back(arc("", "0", x - 5, y + 5, r, -45, 45));
                else
                    entities.push_back(arc("", "0", x + 5, y + 5, r, 135, 225));
            }
            switch (next(5)) {
                case 0: entities.push_back(arc("", "0", x + 5, y, 5, 0, 180)); break;  // across the line at (x, y)
                case 1: entities.push_back(kvtest::circle("", "0", x, y, 3)); break;
                case 2: entities.push_back(arc("", "0", x, y + 2, 2, 270, 270.000001)); break;  // ends on one point
                default: break;
            }
        }
    }
    for (std::size_t i = entities.size(); i > 1; --i)
        std::swap(entities[i - 1], entities[next(static_cast<std::uint32_t>(i))]);
    kvtest::TempDir root("break_lines_many_root");
    host::set_root(root.path());
    for (const std::int32_t break_at_poll : {0, 2, 7}) {
        SCOPED_TRACE(break_at_poll);
        const Outcome full = walk(entities, ArcWalk::Full, break_at_poll);
        const Outcome indexed = walk(entities, ArcWalk::Indexed, break_at_poll);
        if (break_at_poll == 0) {
            EXPECT_GT(full.triples, 10) << "the drawing holds many break lines";
            EXPECT_GT(std::count(full.constructions.begin(), full.constructions.end(), ARC_SIX_PARENTS), 10)
                << "and many arcs that are none";
        }
        expect_same(indexed, full);
    }
}

}  // namespace
}  // namespace kv::test
