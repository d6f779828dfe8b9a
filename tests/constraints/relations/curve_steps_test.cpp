// The steps over the curve list on small loaded drawings: the planes that
// are candidates to touch an arc (dimension surfaces with their flag, line
// planes, any touching plane, the planes of the arc's other pieces), the
// lists the centre-planes step walks, the flag it raises, the coinciding
// plane, and the end pattern of an arc's points.
#include "constraints/relations/curve_steps.h"

#include <algorithm>
#include <cmath>
#include <set>
#include <string_view>
#include <vector>

#include "constraints/constraint_count.h"
#include "foundation/core/run_flags.h"
#include "foundation/runtime/break_gates.h"
#include "host/files/path_map.h"
#include "model/entity_table.h"
#include "model/services/host_layer_services.h"
#include "tests/support/constraints/walk_outcome.h"
#include "tests/support/drawing/completion_fixture.h"
#include "tests/support/temp_dir.h"

namespace kv::test {
namespace {

using kvtest::line;

class CurveSteps : public CompletionTest {
protected:
    void TearDown() override {
        set_break_query({});
        reset_break_gates();
        reset_user_break();
        set_breaks_allowed(0);
        CompletionTest::TearDown();
    }

    void load_with_centre_lines(const std::string& dxf) {
        load(dxf);
        use_center_linetype();
    }

    // A linear dimension record (type 0) between the two planes, its
    // extension-line origins (groups 13 and 14) given.
    static std::int32_t add_linear_dimension(ObjectRef s1, ObjectRef s2, Vec3 origin_1, Vec3 origin_2,
                                             std::int32_t type = 0) {
        static std::int32_t next_name = 1;
        const std::int32_t index = add_entity(EntityName{{next_name++, 77}});
        EntityRecord& r = *entity_record(index);
        set_entity_kind(index, EntityKind::DIMENSION);
        r.dimension().dimension_type = type;
        r.surface_1 = s1;
        r.surface_2 = s2;
        for (int slot = 0; slot < 7; ++slot) set_entity_point(index, slot, O);
        set_entity_point(index, 3, origin_1);
        set_entity_point(index, 4, origin_2);
        return index;
    }

    // The entries of a counted list with the unused position 0 before them.
    static std::vector<ObjectRef> list_refs(const CountedRefs& list) {
        std::vector<ObjectRef> out{ObjectRef{}};
        for (std::int32_t k = 1; k <= list.count(); ++k) out.push_back(list[k]);
        return out;
    }

    static std::vector<std::int32_t> serials(const std::vector<ObjectRef>& refs) {
        std::vector<std::int32_t> out;
        for (std::size_t i = 1; i < refs.size(); ++i) out.push_back(refs[i].serial);
        return out;
    }
};

// A circle of radius 10 at (140,110), a line along its bottom, a dimension
// across it whose extension lines touch it left and right, another whose
// first origin is off the circle, one that measures from the line's plane,
// and a free plane along its top. Dimension surfaces come with flag 1, each
// plane once, in the order of the entity table and then of the registry.
TEST_F(CurveSteps, TheCandidatesOfAnArcComeFromDimensionsLinesAndTouchingPlanes) {
    load(kvtest::entities_drawing({kvtest::circle("C", "0", 140, 110, 10), line("L", "0", 120, 100, 160, 100)}));
    const ObjectRef circle = arc_at(make_vec(140, 110, 0), 10);
    const ObjectRef bottom = side_of(line_from(make_vec(120, 100, 0)));
    const ObjectRef left = plane_at(make_vec(130, 0, 0), X);
    const ObjectRef right = plane_at(make_vec(150, 0, 0), X);
    const ObjectRef far = plane_at(make_vec(170, 0, 0), X);
    const ObjectRef top = plane_at(make_vec(0, 120, 0), Y);
    save_all_geometry(1);
    add_linear_dimension(left, right, make_vec(130, 110, 0), make_vec(150, 110, 0));
    add_linear_dimension(far, right, make_vec(170, 110, 0), make_vec(150, 110, 0), 1);
    add_linear_dimension(bottom, far, make_vec(140, 100, 0), make_vec(170, 110, 0), 129);
    add_linear_dimension(top, far, make_vec(140, 120, 0), make_vec(170, 110, 0), 2);  // angular: not looked at
    ArcTangentCandidates c;
    gather_arc_tangent_candidates(circle, c);
    EXPECT_EQ(serials(c.planes), (std::vector<std::int32_t>{bottom.serial, left.serial, right.serial, top.serial}));
    EXPECT_EQ(c.from_dimension, (std::vector<std::int32_t>{0, 0, 1, 1, 0}));
    // The candidates pair up about the circle's centre: the bottom with the
    // top (y = 100 and 120) and the two dimension surfaces (x = 130 and
    // 150). Both dimension surfaces are used up by their pair, so none is
    // left to be made tangent on its own.
    dimension_constraint_count() = 0;
    std::int32_t single = -1;
    EXPECT_EQ(find_arc_tangent_planes(circle, &single), 2);
    EXPECT_EQ(single, 0);
    EXPECT_EQ(dimension_constraint_count(), 2) << "each pair is a relation made";
}

// A circle touched by one dimension surface only: there is no partner to
// pair it with, so the surface is made tangent to the circle on its own.
TEST_F(CurveSteps, ALoneDimensionSurfaceIsMadeTangentOnItsOwn) {
    load(kvtest::entities_drawing({kvtest::circle("C", "0", 140, 110, 10)}));
    const ObjectRef circle = arc_at(make_vec(140, 110, 0), 10);
    const ObjectRef left = plane_at(make_vec(130, 0, 0), X);
    const ObjectRef far = plane_at(make_vec(170, 0, 0), X);
    save_all_geometry(1);
    add_linear_dimension(left, far, make_vec(130, 110, 0), make_vec(170, 110, 0));
    ArcTangentCandidates c;
    gather_arc_tangent_candidates(circle, c);
    ASSERT_EQ(serials(c.planes), (std::vector<std::int32_t>{left.serial}));
    dimension_constraint_count() = 0;
    std::int32_t single = -1;
    EXPECT_EQ(find_arc_tangent_planes(circle, &single), 0);
    EXPECT_EQ(single, 1);
    EXPECT_EQ(dimension_constraint_count(), 1);
}

// An arc drawn in two pieces on one cylinder: a piece touched by one plane
// only also takes the planes that touch the other piece.
TEST_F(CurveSteps, AnArcTouchedOnceTakesThePlanesOfItsOtherPieces) {
    load(kvtest::entities_drawing({arc("A1", 140, 110, 10, 10, 80), arc("A2", 140, 110, 10, 190, 260)}));
    const ObjectRef first = arc_at(make_vec(140, 110, 0), 10);
    ObjectRef second;
    for (const std::int32_t i : indices_)
        if (record(i).object.serial != first.serial) second = record(i).object;
    ASSERT_EQ(arc_cylinder(first).serial, arc_cylinder(second).serial);
    // Tangent at 45 degrees on the first piece, at 225 on the second.
    const double h = 10 / std::numbers::sqrt2;
    const ObjectRef on_first =
        plane_at(make_vec(140 + h, 110 + h, 0), make_vec(1 / std::numbers::sqrt2, 1 / std::numbers::sqrt2, 0));
    const ObjectRef on_second =
        plane_at(make_vec(140 - h, 110 - h, 0), make_vec(1 / std::numbers::sqrt2, 1 / std::numbers::sqrt2, 0));
    save_all_geometry(1);
    ArcTangentCandidates c;
    gather_arc_tangent_candidates(first, c);
    EXPECT_EQ(serials(c.planes), (std::vector<std::int32_t>{on_first.serial, on_second.serial}));
    EXPECT_EQ(c.from_dimension, (std::vector<std::int32_t>{0, 0, 0}));
}

// The lists of the centre-planes step: linear dimensions, arcs, centre lines
// and outline lines with their planes (never the UCS XY plane), and the
// planes through a centre mark's centre among the centre planes, each once.
TEST_F(CurveSteps, TheCentrePlanesStepSortsLinesIntoCentreLinesAndOutline) {
    load_with_centre_lines(
        kvtest::entities_drawing({kvtest::circle("C", "0", 140, 110, 10), line("L", "0", 120, 100, 160, 100),
                                  line("M", "0", 125, 130, 155, 130)}));
    const ObjectRef circle = arc_at(make_vec(140, 110, 0), 10);
    const ObjectRef outline = line_from(make_vec(120, 100, 0));
    const ObjectRef centre_line = line_from(make_vec(125, 130, 0));
    register_entity_linetype(record_of(centre_line), "CENTER");
    const std::int32_t dimension = add_linear_dimension(side_of(outline), plane_at(make_vec(0, 120, 0), Y),
                                                        make_vec(120, 100, 0), make_vec(140, 120, 0));
    const std::int32_t mark = add_entity(EntityName{{900, 78}});
    set_entity_kind(mark, EntityKind::CENTRE_MARK);
    entity_record(mark)->object = arc_cylinder(circle);
    CentrePlaneLists lists;
    gather_centre_plane_lists(lists);
    EXPECT_EQ(lists.dimensions, (std::vector<std::int32_t>{dimension}));
    EXPECT_EQ(lists.arcs, (std::vector<std::int32_t>{record_of(circle)}));
    ASSERT_EQ(lists.centre_lines.count(), 1);
    EXPECT_EQ(lists.centre_lines[1].serial, centre_line.serial);
    ASSERT_EQ(lists.outline_lines.count(), 1);
    EXPECT_EQ(lists.outline_lines[1].serial, outline.serial);
    ASSERT_EQ(lists.outline_planes.count(), 1);
    EXPECT_EQ(lists.outline_planes[1].serial, side_of(outline).serial);
    // The centre line's plane, then the planes through the mark's centre.
    ASSERT_EQ(lists.centre_planes.count(), 3);
    EXPECT_EQ(lists.centre_planes[1].serial, side_of(centre_line).serial);
    for (std::int32_t k = 2; k <= 3; ++k) {
        const ObjectRef p = lists.centre_planes[k];
        EXPECT_NE(p.serial, loaded_xy_plane().serial);
        EXPECT_NE(p.serial, lists.centre_planes[k - 1].serial);
        EXPECT_NEAR(plane_distance(p, make_vec(140, 110, 0)), 0.0, 1e-9) << "through the centre";
    }
}

// The lists gathered by a walk that a break stops part way are the first
// entries of those of the whole walk, in the same order: what was gathered
// before the break is kept. Lines in four rows share the plane of their row,
// which each plane list holds once; every third line is a centre line.
TEST_F(CurveSteps, ABreakKeepsTheListsGatheredBeforeIt) {
    kvtest::TempDir root("curve_steps_root");
    host::set_root(root.path());
    std::vector<kvtest::Groups> entities;
    for (int i = 0; i < 240; ++i) {
        const double x = 30.0 * i, y = 20.0 * (i % 4);
        entities.push_back(line("", "0", x, y, x + 10, y));
    }
    load_with_centre_lines(kvtest::entities_drawing(entities));
    for (std::int32_t i = 1; i <= entity_count(); i += 3)
        if (entity_record(i)->kind == EntityKind::LINE) register_entity_linetype(i, "CENTER");
    const auto lists_of = [](CentrePlaneLists& lists) {
        return std::vector<std::vector<std::int32_t>>{
            serials(list_refs(lists.centre_lines)), serials(list_refs(lists.centre_planes)),
            serials(list_refs(lists.outline_lines)), serials(list_refs(lists.outline_planes))};
    };
    const auto gather = [&](std::int32_t break_at_poll) {
        CentrePlaneLists lists;
        kvtest::run_breaking_at(break_at_poll, [&] {
            gather_centre_plane_lists(lists);
            return 0;
        });
        return lists_of(lists);
    };
    const auto whole = gather(0);
    for (const auto& list : whole) {
        ASSERT_FALSE(list.empty());
        EXPECT_EQ(std::set<std::int32_t>(list.begin(), list.end()).size(), list.size()) << "each serial once";
    }
    for (const std::int32_t poll : {1, 2}) {
        SCOPED_TRACE(poll);
        const auto broken = gather(poll);
        std::size_t kept = 0;
        for (std::size_t k = 0; k < whole.size(); ++k) {
            ASSERT_LE(broken[k].size(), whole[k].size());
            EXPECT_TRUE(std::equal(broken[k].begin(), broken[k].end(), whole[k].begin()));
            kept += broken[k].size();
        }
        EXPECT_GT(kept, 0U) << "the entries before the break stay";
        EXPECT_LT(broken[2].size(), whole[2].size()) << "the break stops the walk";
    }
}

// The flag is 1 while the step runs, and 0 again however it returns (here
// by a user break at its first gate).
TEST_F(CurveSteps, TheCentrePlanesFlagIsRaisedOnlyWhileTheStepRuns) {
    // A break prints its line, whose text the module may look up in its
    // files.
    kvtest::TempDir root("curve_steps_root");
    host::set_root(root.path());
    load(kvtest::entities_drawing({line("L", "0", 120, 100, 160, 100)}));
    std::vector<std::int32_t> seen;
    reset_break_gates();
    reset_user_break();
    set_breaks_allowed(1);
    set_break_query({[&] {
                         seen.push_back(center_plane_step_active());
                         return 1;
                     },
                     [] { return 0; }});
    // The host is asked at every kPollInterval + 1-th loop gate: the next
    // one is the step's.
    for (std::int32_t i = 0; i < kPollInterval; ++i) ASSERT_EQ(check_loop_break(1), 0);
    EXPECT_EQ(center_plane_step_active(), 0);
    EXPECT_EQ(constrain_dimension_center_planes(), 0);
    EXPECT_EQ(seen, (std::vector<std::int32_t>{1}));
    EXPECT_EQ(center_plane_step_active(), 0);
}

TEST_F(CurveSteps, TheFirstCoincidingPlaneOfTheListIsFound) {
    load(kvtest::entities_drawing({line("L", "0", 120, 100, 160, 100)}));
    const double up = geometry_tolerances().up_length;
    const ObjectRef far = plane_at(make_vec(0, 50, 0), Y);
    const ObjectRef turned = plane_at(make_vec(0, 10, 0), X);
    const ObjectRef near = plane_at(make_vec(0, 10 + 0.5 * up, 0), Y);
    const ObjectRef flipped = plane_at(make_vec(0, 10, 0), make_vec(0, -1, 0));
    const ObjectRef point = point_at(make_vec(0, 10, 0));
    struct Case {
        const char* what;
        std::vector<ObjectRef> list;  // from position 1
        double at;                    // the plane y = at sought
        std::int32_t found;           // serial, 0 for none
    };
    const Case cases[] = {
        {"the first within the tolerance", {far, point, turned, near, flipped}, 10.0, near.serial},
        {"either normal", {far, flipped, near}, 10.0, flipped.serial},
        {"beyond the tolerance", {far, near}, 10.0 + 2 * up, 0},
        {"an empty list", {}, 10.0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::vector<ObjectRef> list{ObjectRef{}};
        list.insert(list.end(), c.list.begin(), c.list.end());
        const ObjectRef got = find_coinciding_plane(make_axis(make_vec(3, c.at, 0), Y),
                                                    static_cast<std::int32_t>(c.list.size()), list.data());
        EXPECT_EQ(got.serial, c.found);
    }
}

// The end pattern by the member counts of an arc's centre, start and end
// point; the step counts the arcs of the list that show it and changes
// nothing.
TEST_F(CurveSteps, TheEndPatternFollowsTheMemberCounts) {
    load(kvtest::entities_drawing({arc("A", 140, 110, 10, 0, 90), line("L", "0", 120, 100, 160, 100)}));
    const ObjectRef a = arc_at(make_vec(140, 110, 0), 10);
    ObjectRef start, end;
    ASSERT_EQ(arc_end_points(a, &start, &end), 1);
    const ObjectRef centre = arc_centre_point(a);
    const std::int32_t slots[3] = {find_member(a, centre), find_member(a, start), find_member(a, end)};
    ASSERT_GT(slots[0], 0);
    const ObjectRef filler = plane_at(make_vec(0, 0, 0), X);
    // A point with n members in the arc's slot.
    auto put = [&](int which, std::int32_t n) {
        const ObjectRef p = point_at(make_vec(1, 2, 0));
        for (std::int32_t k = 0; k < n; ++k) set_member_after_last(p, filler);
        set_member_of(slots[which], a, p);
    };
    struct Case {
        std::int32_t c, s, e, pattern;
    };
    const Case cases[] = {
        {2, 3, 3, 0}, {3, 0, 1, 1}, {2, 0, 2, 1}, {3, 3, 0, 1}, {2, 3, 0, 1},
        {1, 0, 1, 0}, {3, 3, 3, 0}, {3, 0, 0, 0}, {3, 2, 0, 0},
    };
    CurveList curves;
    collect_curves(curves);
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.c << " " << c.s << " " << c.e);
        put(0, c.c);
        put(1, c.s);
        put(2, c.e);
        EXPECT_EQ(count_arc_end_pattern(a), c.pattern);
        const ObjectDefinition before = get_object_definition(a);
        EXPECT_EQ(constrain_curve_ends_on_arcs(curves), c.pattern) << "the line is not counted";
        EXPECT_EQ(get_object_definition(a).construction, before.construction);
    }
}

// The outline planes that cut an arc found by their offsets are those the
// walk over every plane finds, with the gates passed as often, also when a
// break stops the step part way: circles in a row with chords across them
// and lines tangent to them above and below (pairs about the centre),
// a line just outside, lone tangents straight and slanted, a circle drawn
// twice, and a field of short lines apart.
TEST_F(CurveSteps, TheOffsetSearchCutsArcsAsTheFullWalkDoes) {
    kvtest::TempDir root("curve_steps_root");
    host::set_root(root.path());
    const double up = 1e-4;  // the fixture's UP_LENGTH_TOL
    std::vector<kvtest::Groups> entities;
    for (int k = 0; k < 6; ++k) {
        const double cx = 100 + 40 * k, cy = 100 + 5 * (k % 2), r = 10;
        entities.push_back(kvtest::circle("", "0", cx, cy, r));
        const double w = std::sqrt(r * r - 36);
        entities.push_back(line("", "0", cx - w, cy + 6, cx + w, cy + 6));                         // a chord
        entities.push_back(line("", "0", cx - 15, cy + r, cx + 15, cy + r));                       // tangent
        entities.push_back(line("", "0", cx - 15, cy - r - (k % 2) * 0.5 * up, cx + 15, cy - r));  // tangent
        entities.push_back(line("", "0", cx + r + 2 * up, cy - 15, cx + r + 2 * up, cy + 15));     // just outside
        entities.push_back(line("", "0", cx - r, cy - 15, cx - r, cy + 15));                       // tangent, alone
        const double s = r / std::numbers::sqrt2;
        entities.push_back(line("", "0", cx + s - 9, cy + s + 9, cx + s + 9, cy + s - 9));  // slanted tangent
    }
    entities.push_back(kvtest::circle("", "0", 100, 300, 10));
    entities.push_back(kvtest::circle("", "0", 100, 300, 10));
    entities.push_back(line("", "0", 92, 290, 108, 290));
    entities.push_back(line("", "0", 92, 310, 108, 310));
    for (int i = 0; i < 30; ++i)
        entities.push_back(
            line("", "0", 50 + 13 * (i % 10), 400 + 11 * (i / 10), 58 + 13 * (i % 10), 404 + 11 * (i / 10)));
    const std::string dxf = kvtest::entities_drawing(entities);
    const auto run = [&](CentrePlaneWalk walk, std::int32_t break_at_poll) {
        load_case(dxf);
        return kvtest::run_breaking_at(break_at_poll, [&] { return constrain_dimension_center_planes(walk); });
    };
    for (const std::int32_t poll : {0, 2, 4}) {
        SCOPED_TRACE(poll);
        const kvtest::WalkOutcome full = run(CentrePlaneWalk::Full, poll);
        const kvtest::WalkOutcome by_offset = run(CentrePlaneWalk::ByOffset, poll);
        if (poll == 0) {
            EXPECT_EQ(full.result, 8) << "a pair of tangents for each circle of the row and the doubled circle";
        } else {
            EXPECT_LT(full.result, 8) << "the break stops the step";
        }
        kvtest::expect_same_outcome(by_offset, full);
    }
}

}  // namespace
}  // namespace kv::test
