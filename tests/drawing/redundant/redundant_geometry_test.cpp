// Redundant geometry on small drawings read through the readers: lines drawn
// over or continuing one another, arcs on arcs and circles, a full-span arc,
// circles beside arcs of another layer and ellipses, objects of no size; and
// the unions of lines and arcs on their own.
#include "drawing/redundant/redundant_geometry.h"

#include <cmath>
#include <cstdio>
#include <limits>
#include <random>
#include <string>
#include <vector>

#include "foundation/geometry/geometry_tolerances.h"
#include "foundation/host_layer/layers.h"
#include "foundation/runtime/break_gates.h"
#include "foundation/runtime/options_timing.h"
#include "host/files/path_map.h"
#include "model/entity_table.h"
#include "model/object_registry.h"
#include "model/value_tables.h"
#include "tests/support/drawing/reader_fixture.h"
#include "tests/support/temp_dir.h"

namespace kv::test {
namespace {

// Layer, colour (0: none, BYLAYER) and linetype ("" none) of an entity.
struct Look {
    const char* layer = "0";
    int colour = 0;
    const char* linetype = "";
};

kvtest::Groups with_look(kvtest::Groups g, const Look& look) {
    if (look.colour != 0) g.push_back({62, std::to_string(look.colour)});
    if (*look.linetype != '\0') g.push_back({6, look.linetype});
    return g;
}

kvtest::Groups line(double x0, double y0, double x1, double y1, Look look = {}) {
    return with_look(kvtest::line("", look.layer, x0, y0, x1, y1), look);
}

kvtest::Groups arc(double x, double y, double radius, double start, double end, Look look = {}) {
    return with_look(kvtest::arc("", look.layer, x, y, radius, start, end), look);
}

kvtest::Groups circle(double x, double y, double radius, Look look = {}) {
    return with_look(kvtest::circle("", look.layer, x, y, radius), look);
}

kvtest::Groups ellipse(double x, double y, double major, double ratio, Look look = {}) {
    return with_look(
        kvtest::ellipse("", look.layer, x, y, major, ratio, "0.0", kvtest::number(2 * 3.14159265358979323846)), look);
}

// The reader of each kind, as the load's dispatch calls them.
LineValue line_of(const EntityRecord& r) {
    LineValue v;
    ObjectRef object = r.object;
    EXPECT_EQ(get_line(&object, &v), 1);
    return v;
}

ArcRecord arc_of(const EntityRecord& r) {
    ArcRecord a;
    ObjectRef object = r.object;
    EXPECT_EQ(get_arc(&object, &a), 1);
    return a;
}

bool near(Vec3 a, Vec3 b) {
    return std::fabs(a.x - b.x) < 1e-9 && std::fabs(a.y - b.y) < 1e-9 && std::fabs(a.z - b.z) < 1e-9;
}

// The segment a line object stands for, in either direction.
bool same_segment(const LineValue& v, Vec3 a, Vec3 b) {
    const Vec3 end = vec_add(v.point, v.direction);
    return (near(v.point, a) && near(end, b)) || (near(v.point, b) && near(end, a));
}

class RedundantGeometryTest : public ReaderTest {
protected:
    void SetUp() override {
        ReaderTest::SetUp();
        set_option(34, 1);
        set_option(38, 1);
    }

    std::vector<std::int32_t> load(const std::vector<kvtest::Groups>& entities) {
        open_entities(entities);
        return read_all(read_by_kind);
    }
};

// What stays of two lines of one look after the step: the survivor is the
// second record, with the union as its current and saved value.
TEST_F(RedundantGeometryTest, CollinearLinesOfOneLookBecomeOne) {
    struct Case {
        const char* what;
        kvtest::Groups first, second;
        Vec3 a, b;    // the survivor's segment
        double size;  // the removed line's length
    };
    const Case cases[] = {
        {"identical", line(0, 0, 10, 0), line(0, 0, 10, 0), {0, 0, 0}, {10, 0, 0}, 10},
        {"reversed copy", line(0, 0, 10, 0), line(10, 0, 0, 0), {0, 0, 0}, {10, 0, 0}, 10},
        {"overlapping", line(0, 0, 10, 0), line(5, 0, 15, 0), {0, 0, 0}, {15, 0, 0}, 10},
        {"overlapping from the other side", line(5, 0, 15, 0), line(0, 0, 10, 0), {0, 0, 0}, {15, 0, 0}, 10},
        {"continuing at the end", line(0, 0, 4, 4), line(4, 4, 10, 10), {0, 0, 0}, {10, 10, 0}, std::sqrt(32.0)},
        {"continuing at the start", line(4, 0, 10, 0), line(0, 0, 4, 0), {0, 0, 0}, {10, 0, 0}, 6},
        {"one end shared, one over the other", line(0, 0, 4, 0), line(0, 0, 10, 0), {0, 0, 0}, {10, 0, 0}, 4},
        {"the longer first", line(0, 0, 10, 0), line(10, 0, 6, 0), {0, 0, 0}, {10, 0, 0}, 10},
        {"inside the first", line(0, 0, 10, 0), line(2, 0, 7, 0), {0, 0, 0}, {10, 0, 0}, 10},
        {"holding the first", line(2, 0, 7, 0), line(0, 0, 10, 0), {0, 0, 0}, {10, 0, 0}, 5},
    };
    for (const Case& c : cases) {
        reset();
        SetUp();
        const auto indices = load({c.first, c.second});
        remove_redundant_geometry();
        const EntityRecord& gone = record(indices[0]);
        const EntityRecord& kept = record(indices[1]);
        EXPECT_EQ(gone.kind, EntityKind::DELETE) << c.what;
        EXPECT_EQ(gone.changed, 1) << c.what;
        EXPECT_EQ(gone.object.serial, 0) << c.what;
        EXPECT_NEAR(gone.size, c.size, 1e-9) << c.what;
        ASSERT_EQ(kept.kind, EntityKind::LINE) << c.what;
        EXPECT_EQ(kept.changed, 1) << c.what;
        EXPECT_TRUE(same_segment(line_of(kept), c.a, c.b)) << c.what;
        LineValue saved;
        ObjectRef object = kept.object;
        ASSERT_EQ(get_saved_line(&object, &saved), 1);
        EXPECT_TRUE(same_segment(saved, c.a, c.b)) << c.what << ": the merged line is what the user starts from";
        EXPECT_EQ(removal_counters().merged_count, 1) << c.what;
    }
}

// The span test lets a point through past a short segment's end by up to
// the square root of the module tolerance: a later short line that far
// past the end of another, in the next cell of the grid by place, still
// unites with it.
TEST_F(RedundantGeometryTest, AShortLineJustPastAnotherAcrossACellEdgeMerges) {
    const double tau = geometry_tolerances().geometry_tolerance;
    const double up = geometry_tolerances().up_length;
    // Two lines of length s with a gap g about x = 0, an edge of the cells
    // whatever their size (the lines' length or four times the reach).
    const double s = std::sqrt(tau), g = 0.5 * std::sqrt(tau);
    ASSERT_GT(g, 2 * 2 * std::max(up, tau)) << "the gap must be wider than the reach of the cells";
    const auto indices = load({line(-(0.5 * g + s), 0, -0.5 * g, 0), line(0.5 * g, 0, 0.5 * g + s, 0)});
    remove_redundant_geometry();
    EXPECT_EQ(removal_counters().merged_count, 1);
    EXPECT_EQ(record(indices[0]).kind, EntityKind::DELETE);
    ASSERT_EQ(record(indices[1]).kind, EntityKind::LINE);
    EXPECT_TRUE(same_segment(line_of(record(indices[1])), {-(0.5 * g + s), 0, 0}, {0.5 * g + s, 0, 0}));
}

// Lines that are not one edge drawn twice stay as they are.
TEST_F(RedundantGeometryTest, LinesOfAnotherLookOrPlaceStay) {
    add_centerline_type("CENTER");
    struct Case {
        const char* what;
        kvtest::Groups first, second;
    };
    const Case cases[] = {
        {"other layer", line(0, 0, 10, 0), line(5, 0, 15, 0, {"HIDDEN"})},
        {"other colour", line(0, 0, 10, 0), line(5, 0, 15, 0, {"0", 3})},
        {"other linetype", line(0, 0, 10, 0, {"0", 0, "DASHED"}), line(5, 0, 15, 0)},
        {"centre lines", line(0, 0, 10, 0, {"0", 0, "CENTER"}), line(5, 0, 15, 0, {"0", 0, "CENTER"})},
        {"parallel, offset", line(0, 0, 10, 0), line(5, 1, 15, 1)},
        {"collinear, apart", line(0, 0, 4, 0), line(5, 0, 9, 0)},
        {"meeting at an angle", line(0, 0, 4, 0), line(4, 0, 8, 3)},
    };
    for (const Case& c : cases) {
        reset();
        SetUp();
        add_centerline_type("CENTER");
        const auto indices = load({c.first, c.second});
        const LineValue before[2] = {line_of(record(indices[0])), line_of(record(indices[1]))};
        remove_redundant_geometry();
        for (int k = 0; k < 2; ++k) {
            const EntityRecord& r = record(indices[k]);
            EXPECT_EQ(r.kind, EntityKind::LINE) << c.what;
            EXPECT_EQ(r.changed, 0) << c.what;
            EXPECT_TRUE(same_segment(line_of(r), before[k].point, vec_add(before[k].point, before[k].direction)))
                << c.what;
        }
        EXPECT_EQ(removal_counters().merged_count, 0) << c.what;
    }
}

// Arcs and circles: which record survives, of which kind, with what value.
TEST_F(RedundantGeometryTest, ArcsAndCirclesBeforeAndAfter) {
    struct Case {
        const char* what;
        std::vector<kvtest::Groups> drawing;
        std::vector<EntityKind> kinds;  // after the step
        std::vector<int> became_circle;
        int merged;
    };
    const Case cases[] = {
        {"duplicate arc", {arc(0, 0, 5, 0, 90), arc(0, 0, 5, 0, 90)}, {EntityKind::DELETE, EntityKind::ARC}, {0, 0}, 1},
        {"overlapping arcs",
         {arc(0, 0, 5, 0, 90), arc(0, 0, 5, 45, 180)},
         {EntityKind::DELETE, EntityKind::ARC},
         {0, 0},
         1},
        {"two arcs closing the circle",
         {arc(0, 0, 5, 0, 200), arc(0, 0, 5, 180, 20)},
         {EntityKind::DELETE, EntityKind::CIRCLE},
         {0, 1},
         1},
        {"arc under a later circle",
         {arc(0, 0, 5, 0, 90), circle(0, 0, 5)},
         {EntityKind::DELETE, EntityKind::CIRCLE},
         {0, 0},
         1},
        {"circle over a later arc",
         {circle(0, 0, 5), arc(0, 0, 5, 0, 90)},
         {EntityKind::DELETE, EntityKind::CIRCLE},
         {0, 1},
         1},
        {"circle under an arc of another layer",
         {circle(0, 0, 5), arc(0, 0, 5, 0, 90, {"OTHER"})},
         {EntityKind::CIRCLE, EntityKind::ARC},
         {0, 0},
         0},
        {"circle under an arc of another colour",
         {circle(0, 0, 5), arc(0, 0, 5, 0, 90, {"0", 1})},
         {EntityKind::CIRCLE, EntityKind::ARC},
         {0, 0},
         0},
        {"circle and an ellipse of its radius",
         {circle(0, 0, 5), ellipse(0, 0, 5, 0.5)},
         {EntityKind::CIRCLE, EntityKind::ELLIPSE},
         {0, 0},
         0},
        {"ellipse and a circle of its radius",
         {ellipse(0, 0, 5, 0.5), circle(0, 0, 5)},
         {EntityKind::ELLIPSE, EntityKind::CIRCLE},
         {0, 0},
         0},
        {"full-span arc", {arc(0, 0, 5, 30, 390)}, {EntityKind::CIRCLE}, {1}, 0},
        {"full-span arc under a later circle",
         {arc(0, 0, 5, 0, 360), circle(0, 0, 5)},
         {EntityKind::DELETE, EntityKind::CIRCLE},
         {0, 0},
         1},
        {"full-span arc before an arc on it",
         {arc(0, 0, 5, 0, 360), arc(0, 0, 5, 10, 50)},
         {EntityKind::DELETE, EntityKind::CIRCLE},
         {0, 1},
         1},
        {"two identical circles",
         {circle(0, 0, 5), circle(0, 0, 5)},
         {EntityKind::DELETE, EntityKind::CIRCLE},
         {0, 0},
         1},
        {"arcs of one centre, other radius",
         {arc(0, 0, 5, 0, 90), arc(0, 0, 6, 0, 90)},
         {EntityKind::ARC, EntityKind::ARC},
         {0, 0},
         0},
        {"arcs of one circle, apart",
         {arc(0, 0, 5, 0, 90), arc(0, 0, 5, 180, 270)},
         {EntityKind::ARC, EntityKind::ARC},
         {0, 0},
         0},
    };
    for (const Case& c : cases) {
        reset();
        SetUp();
        const auto indices = load(c.drawing);
        remove_redundant_geometry();
        ASSERT_EQ(indices.size(), c.kinds.size()) << c.what;
        for (std::size_t k = 0; k < indices.size(); ++k) {
            const EntityRecord& r = record(indices[k]);
            EXPECT_EQ(r.kind, c.kinds[k]) << c.what << " record " << k;
            EXPECT_EQ(r.became_circle, c.became_circle[k]) << c.what << " record " << k;
            EXPECT_EQ(r.object.serial != 0, r.kind != EntityKind::DELETE) << c.what << " record " << k;
            if (r.became_circle) {
                EXPECT_EQ(r.changed, 1) << c.what << ": written back as a circle";
                EXPECT_EQ(arc_of(r).kind, 0) << c.what;
                EXPECT_NEAR(arc_of(r).radius1, 5.0, 1e-9) << c.what;
            }
        }
        EXPECT_EQ(removal_counters().merged_count, c.merged) << c.what;
    }
}

// The union of two overlapping arcs runs from the far end of one to the far
// end of the other, and is what both the current and the saved value hold.
TEST_F(RedundantGeometryTest, OverlappingArcsLeaveTheirUnion) {
    const auto indices = load({arc(1, 2, 5, 0, 90), arc(1, 2, 5, 45, 180)});
    remove_redundant_geometry();
    const EntityRecord& kept = record(indices[1]);
    ArcRecord saved;
    ObjectRef object = kept.object;
    ASSERT_EQ(get_saved_arc(&object, &saved), 1);
    for (const ArcRecord& a : {arc_of(kept), saved}) {
        EXPECT_NEAR(a.radius1, 5.0, 1e-9);
        const bool forward = near(a.start, {6, 2, 0}) && near(a.end, {-4, 2, 0});
        const bool backward = near(a.start, {-4, 2, 0}) && near(a.end, {6, 2, 0});
        EXPECT_TRUE(forward || backward);
        EXPECT_TRUE(near(a.mid, {1, 7, 0})) << "the union runs through the top";
    }
}

TEST_F(RedundantGeometryTest, ObjectsWithoutSizeGoOnlyWhenAsked) {
    for (const int option : {1, 0}) {
        reset();
        SetUp();
        set_option(38, option);
        const auto indices = load({line(3, 3, 3, 3), line(0, 0, 10, 0)});
        remove_redundant_geometry();
        EXPECT_EQ(record(indices[0]).kind, option ? EntityKind::DELETE : EntityKind::LINE) << option;
        EXPECT_EQ(record(indices[1]).kind, EntityKind::LINE) << option;
        EXPECT_EQ(removal_counters().small_count, option) << option;
        EXPECT_EQ(get_counter(38), option) << option;
    }
}

TEST_F(RedundantGeometryTest, NothingMergesWithTheOptionOff) {
    set_option(34, 0);
    const auto indices = load({line(0, 0, 10, 0), line(0, 0, 10, 0), arc(0, 0, 5, 0, 360)});
    remove_redundant_geometry();
    EXPECT_EQ(record(indices[0]).kind, EntityKind::LINE);
    EXPECT_EQ(record(indices[1]).kind, EntityKind::LINE);
    EXPECT_EQ(record(indices[2]).kind, EntityKind::ARC);
}

// Lines carrying associative-bounds data are never merged nor removed.
TEST_F(RedundantGeometryTest, LineWithBoundsDataStays) {
    kvtest::Groups marked = line(0, 0, 10, 0);
    marked.insert(marked.begin() + 1, {102, "{ACAD_REACTORS"});
    marked.insert(marked.begin() + 2, {102, "}"});
    kvtest::Groups tiny = line(4, 4, 4, 4);
    tiny.insert(tiny.begin() + 1, {102, "{ACAD_REACTORS"});
    tiny.insert(tiny.begin() + 2, {102, "}"});
    const auto indices = load({marked, line(0, 0, 10, 0), tiny});
    remove_redundant_geometry();
    EXPECT_EQ(record(indices[0]).kind, EntityKind::LINE);
    EXPECT_EQ(record(indices[1]).kind, EntityKind::LINE);
    EXPECT_EQ(record(indices[2]).kind, EntityKind::LINE);
}

// Far from the origin for the tolerance (cell numbers once overflowed the
// grid's hash there), and with an infinite length tolerance (once clamped
// into the same overflow): an edge drawn twice is still found and merged.
TEST_F(RedundantGeometryTest, EdgesDrawnTwiceFarOutOrWithAnInfiniteToleranceStillMerge) {
    const double inf = std::numeric_limits<double>::infinity();
    struct Case {
        const char* what;
        double tolerance;  // length and module tolerance of the read
        double up_length;  // length tolerance of the step
        double x;          // where the edges lie
    };
    const Case cases[] = {
        {"at 6e5 with 1e-6", 1e-6, 1e-6, 6e5},          {"at -6e5 with 1e-6", 1e-6, 1e-6, -6e5},
        {"at 6000 with 1e-8", 1e-8, 1e-8, 6000},        {"at 1e290 with 1e-6", 1e-6, 1e-6, 1e290},
        {"an infinite length tolerance", 1e-6, inf, 0},
    };
    for (const Case& c : cases) {
        reset();
        SetUp();
        set_option(38, 0);  // an infinite tolerance makes every object too small
        GeometryTolerances& t = geometry_tolerances();
        t.lo_length = t.up_length = t.geometry_tolerance = c.tolerance;
        const auto indices = load({circle(c.x, 0, 5), circle(c.x, 0, 5)});
        t.up_length = c.up_length;
        remove_redundant_geometry();
        ASSERT_EQ(indices.size(), 2u) << c.what;
        EXPECT_EQ(record(indices[0]).kind, EntityKind::DELETE) << c.what;
        EXPECT_EQ(record(indices[1]).kind, EntityKind::CIRCLE) << c.what;
        EXPECT_EQ(removal_counters().merged_count, 1) << c.what;
    }
}

TEST(MergeArcs, ArcsThatDoNotFormOneArcGiveNoMerge) {
    reset_geometry_tolerances();
    const ArcRecord quarter = arc_from_angles({0, 0, 0}, {1, 0, 0}, {0, 1, 0}, 5, 5, 0, 90);
    const ArcRecord opposite = arc_from_angles({0, 0, 0}, {1, 0, 0}, {0, 1, 0}, 5, 5, 180, 270);
    const ArcRecord elsewhere = arc_from_angles({1, 0, 0}, {1, 0, 0}, {0, 1, 0}, 5, 5, 0, 90);
    ArcRecord merged = arc_default();
    merged.radius1 = -1;
    EXPECT_EQ(merge_arcs(quarter, opposite, &merged), 0);
    EXPECT_EQ(merge_arcs(quarter, elsewhere, &merged), 0);
    EXPECT_EQ(merged.radius1, -1) << "no value handed out without a merge";
    EXPECT_EQ(merge_arcs(quarter, quarter, &merged), 1);
    EXPECT_NEAR(merged.radius1, 5, 1e-12);
}

}  // namespace
}  // namespace kv::test

namespace kv::test {
namespace {

// The part drawings of the corpus draw no edge twice: the step leaves every
// record of them as read.
TEST_F(RedundantGeometryTest, CorpusPartDrawingsStayAsRead) {
    for (const char* file : {"qcad_example01_turned_part.dxf", "qcad_flange.dxf", "skydxf_issue42_param_part_r12.dxf",
                             "openscad_example009_fan_dims.dxf"}) {
        reset();
        SetUp();
        if (!open_corpus(file)) GTEST_SKIP() << "no corpus beside the project";
        const auto is_line = [](EntityKind kind) { return kind == EntityKind::LINE; };
        read_all(read_by_kind, {}, [&](EntityKind kind) { return !is_line(kind); });
        read_all(read_by_kind, {}, is_line);
        std::vector<EntityKind> kinds;
        for (std::int32_t i = 1; i <= entity_count(); ++i) kinds.push_back(record(i).kind);
        remove_redundant_geometry();
        EXPECT_EQ(removal_counters().merged_count, 0) << file;
        EXPECT_EQ(removal_counters().small_count, 0) << file;
        for (std::int32_t i = 1; i <= entity_count(); ++i) {
            EXPECT_EQ(record(i).kind, kinds[static_cast<std::size_t>(i - 1)]) << file << " record " << i;
            EXPECT_EQ(record(i).changed, 0) << file << " record " << i;
        }
    }
}

}  // namespace
}  // namespace kv::test

namespace kv::test {
namespace {

// The merge pass over a drawing that puts many objects in one place (lines
// drawn over one another, overlapping along one line, through one point,
// arcs about one centre, circles drawn twice, in two looks), in a shuffled
// order, against a walk over every later record: each record merges into
// the first later record it unites with, in table order, and the loop gates
// pass as that walk passes them, one per later record looked at, also when
// a user break stops the step part way.
class MergeLikeAScanTest : public RedundantGeometryTest {
protected:
    // The call sites of the step's loops: a line's, an arc's and a circle's
    // walk over later records, and the walk over the records.
    static constexpr SiteId kLineSite = 5103, kArcSite = 5104, kCircleSite = 5105, kRecordSite = 5106;

    struct Value {
        EntityKind kind = EntityKind::EMPTY;
        LineValue line;
        ArcRecord arc;
    };
    // What a run left: the merges, the loop gates and the last site.
    struct Run {
        std::int32_t merges = 0, gates = 0, site = 0;
    };

    void TearDown() override {
        stop_counting();
        RedundantGeometryTest::TearDown();
    }

    // Gates counted from zero; the host holds a break from the first poll
    // at or after gate `break_from` on (never when 0), and the gate of that
    // poll is kept.
    void count_gates(std::int32_t break_from) {
        stopped_at_ = 0;
        set_break_query({[this, break_from] {
                             if (break_from == 0 || loop_gate_count() < break_from) return 0;
                             if (stopped_at_ == 0) stopped_at_ = loop_gate_count();
                             return 1;
                         },
                         [] { return 0; }});
        reset_break_gates();
        reset_user_break();
        set_breaks_allowed(1);
    }
    static void stop_counting() {
        set_breaks_allowed(0);
        set_break_query({});
        reset_break_gates();
        reset_user_break();
    }

    // The values of the records, the merges and the gates a walk over every
    // later record gives, on a copy of the table's values.
    static Run scan(std::vector<Value>& v) {
        Run run;
        const auto n = static_cast<std::int32_t>(v.size()) - 1;
        const auto alike = [](std::int32_t a, std::int32_t b) {
            const EntityRecord& ra = record(a);
            const EntityRecord& rb = record(b);
            return ra.layer == rb.layer && ra.linetype == rb.linetype && ra.colour == rb.colour;
        };
        const auto mergeable = [](std::int32_t i) {
            return record(i).object.serial != 0 && get_object_bit9(record(i).object) == 1;
        };
        for (std::int32_t i = 1; i <= n; ++i) {
            if (check_loop_break(kRecordSite)) break;
            if (v[i].kind == EntityKind::LINE) {
                if (entity_linetype_class(i) == 2 || !mergeable(i)) continue;
                for (std::int32_t j = i + 1; j <= n; ++j) {
                    if (check_loop_break(kLineSite)) break;
                    LineValue merged;
                    if (v[j].kind != EntityKind::LINE || !alike(i, j) || !mergeable(j) ||
                        !merge_collinear_lines(v[i].line, v[j].line, &merged))
                        continue;
                    v[i].kind = EntityKind::DELETE;
                    v[j].line = merged;
                    ++run.merges;
                    break;
                }
            } else if (v[i].kind == EntityKind::ARC || v[i].kind == EntityKind::CIRCLE) {
                const bool as_circle = v[i].kind == EntityKind::CIRCLE || arc_is_full_circle(v[i].arc);
                for (std::int32_t j = i + 1; mergeable(i) && j <= n; ++j) {
                    if (check_loop_break(as_circle ? kCircleSite : kArcSite)) break;
                    if ((v[j].kind != EntityKind::ARC && v[j].kind != EntityKind::CIRCLE) || !alike(i, j) ||
                        !mergeable(j))
                        continue;
                    ArcRecord merged;
                    if (as_circle || v[j].kind == EntityKind::CIRCLE) {
                        if (!same_circle(as_circle ? v[i].arc : v[j].arc, as_circle ? v[j].arc : v[i].arc)) continue;
                        merged = as_circle ? v[i].arc : v[j].arc;
                    } else if (!merge_arcs(v[i].arc, v[j].arc, &merged)) {
                        continue;
                    }
                    v[i].kind = EntityKind::DELETE;
                    v[j].arc = merged;
                    if (v[j].kind == EntityKind::ARC && arc_is_full_circle(merged)) v[j].kind = EntityKind::CIRCLE;
                    ++run.merges;
                    break;
                }
                if (v[i].kind == EntityKind::ARC && as_circle) v[i].kind = EntityKind::CIRCLE;
            }
        }
        // The pass over objects of no size (the drawings here hold none).
        for (std::int32_t i = 1; i <= n; ++i)
            if (check_loop_break(kRecordSite)) break;
        run.gates = loop_gate_count();
        run.site = last_loop_site();
        return run;
    }

    static std::vector<Value> values() {
        std::vector<Value> v(static_cast<std::size_t>(entity_count()) + 1);
        for (std::int32_t i = 1; i <= entity_count(); ++i) {
            EntityRecord& r = record(i);
            v[i].kind = r.kind;
            ObjectRef object = r.object;
            if (r.kind == EntityKind::LINE) get_line(&object, &v[i].line);
            if (r.kind == EntityKind::ARC || r.kind == EntityKind::CIRCLE) get_arc(&object, &v[i].arc);
        }
        return v;
    }

    // The records as the step left them against those the walk gives.
    static void expect_values(const std::vector<Value>& got, const std::vector<Value>& expected,
                              const std::string& what) {
        ASSERT_EQ(got.size(), expected.size()) << what;
        for (std::size_t i = 1; i < got.size(); ++i) {
            ASSERT_EQ(got[i].kind, expected[i].kind) << what << " record " << i;
            if (got[i].kind == EntityKind::LINE) {
                EXPECT_TRUE(near(got[i].line.point, expected[i].line.point) &&
                            near(got[i].line.direction, expected[i].line.direction))
                    << what << " record " << i;
            }
            if (got[i].kind == EntityKind::ARC || got[i].kind == EntityKind::CIRCLE) {
                EXPECT_TRUE(near(got[i].arc.centre, expected[i].arc.centre) &&
                            near(got[i].arc.start, expected[i].arc.start) && near(got[i].arc.end, expected[i].arc.end))
                    << what << " record " << i;
                EXPECT_EQ(got[i].arc.radius1, expected[i].arc.radius1) << what << " record " << i;
            }
        }
    }

    // Loads the drawing, removes redundant geometry and expects the merges,
    // the values and the gates a walk over every later record gives (at
    // least `crowded` merges, so that the drawing tests something); then
    // the same with a user break at a few polls along the way.
    void expect_merges_as_a_scan(const std::vector<kvtest::Groups>& entities, std::int32_t crowded) {
        load(entities);
        std::vector<Value> expected = values();
        count_gates(0);
        const Run walk = scan(expected);
        ASSERT_GT(walk.merges, crowded) << "the drawing should be crowded";
        count_gates(0);
        remove_redundant_geometry();
        EXPECT_EQ(removal_counters().merged_count, walk.merges);
        EXPECT_EQ(loop_gate_count(), walk.gates);
        EXPECT_EQ(last_loop_site(), walk.site);
        expect_values(values(), expected, "whole");
        stop_counting();
        // A break held from the first poll, from a few gates along the walk
        // and from near its end: the step stops at the poll of some gate, and
        // leaves what the walk over every later record leaves when the break
        // stops it at that gate.
        kvtest::TempDir root;  // a break shows its progress line through the host's files
        host::set_root(root.path());
        for (const std::int32_t from : {1, walk.gates / 3, walk.gates / 2, walk.gates - 2 * kPollInterval}) {
            if (from < 1) continue;
            const std::string what = "break from gate " + std::to_string(from);
            reset();
            RedundantGeometryTest::SetUp();
            host::set_root(root.path());
            load(entities);
            count_gates(from);
            remove_redundant_geometry();
            const std::int32_t merges = removal_counters().merged_count;
            const std::int32_t gates = loop_gate_count(), site = last_loop_site();
            const std::int32_t at = stopped_at_;
            const std::vector<Value> got = values();
            stop_counting();
            ASSERT_GT(at, 0) << what << ": the step should have stopped";
            reset();
            RedundantGeometryTest::SetUp();
            host::set_root(root.path());
            load(entities);
            expected = values();
            count_gates(at);
            const Run stopped = scan(expected);
            ASSERT_EQ(stopped_at_, at) << what;
            ASSERT_LT(stopped.gates, walk.gates) << what;
            EXPECT_EQ(merges, stopped.merges) << what;
            EXPECT_EQ(gates, stopped.gates) << what;
            EXPECT_EQ(site, stopped.site) << what;
            expect_values(got, expected, what);
            stop_counting();
        }
    }

private:
    std::int32_t stopped_at_ = 0;
};

TEST_F(MergeLikeAScanTest, CrowdedLayoutsMergeAsAWalkOverEveryLaterRecord) {
    std::mt19937 random(35);
    const auto below = [&](int n) { return static_cast<int>(random() % static_cast<unsigned>(n)); };
    const Look looks[] = {{}, {"A"}};
    std::vector<kvtest::Groups> entities;
    for (int k = 0; k < 60; ++k)
        entities.push_back(below(2) == 0 ? line(0, 0, 10, 0, looks[below(2)]) : line(10, 0, 0, 0, looks[below(2)]));
    for (int k = 0; k < 60; ++k)
        entities.push_back(below(2) == 0 ? line(0.5 * k, 5, 0.5 * k + 10, 5) : line(0.5 * k + 10, 5, 0.5 * k, 5));
    for (int k = 0; k < 60; ++k) {
        // Through (50, 50), some within the angle tolerance of another.
        const double a = 3.14159265358979323846 * below(90) / 90.0 + (below(3) == 0 ? 0.01 : 0.0);
        entities.push_back(
            line(50 - 10 * std::cos(a), 50 - 10 * std::sin(a), 50 + 10 * std::cos(a), 50 + 10 * std::sin(a)));
    }
    for (int k = 0; k < 60; ++k) {
        const double start = 30.0 * below(12);
        entities.push_back(arc(100, 0, 1 + 0.1 * below(20), start, start + 20.0 + 10.0 * below(12)));
    }
    for (int k = 0; k < 20; ++k) entities.push_back(circle(100, 0, 1 + 0.1 * below(20), looks[below(2)]));
    for (int k = 0; k < 100; ++k) {
        // Short lines on a coarse grid: some continue or cover another.
        const double x = below(20), y = below(20);
        const int way = below(4);
        entities.push_back(line(x, y, x + (way == 1 ? 0 : 1 + below(3)), y + (way == 0 ? 0 : 1 + below(3))));
    }
    for (std::size_t k = entities.size(); k > 1; --k) std::swap(entities[k - 1], entities[random() % k]);
    expect_merges_as_a_scan(entities, 100);
}

// Arcs and circles about one round centre with one round radius, each
// coordinate of the centre and the radius moved by a few quarters of the
// length tolerance either way: pairs within the tolerance and pairs just
// beyond it lie on both sides of cell edges in every coordinate, whether
// cells are laid from the origin or off it. Each merges as a walk over
// every later record merges it, on a few seeds.
TEST_F(MergeLikeAScanTest, CurvesAboutCellEdgesMergeAsAWalkOverEveryLaterRecord) {
    const double up = geometry_tolerances().up_length;
    const Look looks[] = {{}, {"A"}};
    for (const unsigned seed : {5u, 23u, 64u}) {
        SCOPED_TRACE("seed " + std::to_string(seed));
        reset();
        RedundantGeometryTest::SetUp();
        std::mt19937 random(seed);
        const auto below = [&](int n) { return static_cast<int>(random() % static_cast<unsigned>(n)); };
        const auto moved = [&](double round) { return round + 0.25 * up * (below(41) - 20); };
        std::vector<kvtest::Groups> entities;
        for (int k = 0; k < 240; ++k) {
            const double x = moved(100), y = moved(0), r = moved(2);
            const Look& look = looks[below(8) == 0 ? 1 : 0];
            if (below(3) == 0) {
                entities.push_back(circle(x, y, r, look));
            } else {
                const double start = 30.0 * below(12);
                entities.push_back(arc(x, y, r, start, start + 60.0 + 30.0 * below(8), look));
            }
        }
        expect_merges_as_a_scan(entities, 40);
    }
}

}  // namespace
}  // namespace kv::test

namespace kv::test {
namespace {

// Lines through one point at angles within the angle tolerance of each
// other share their cells and their directions, so they are met by their
// ends: a line still meets every later line an end of which lies on it, or
// on which one of its ends lies, and merges as a walk over every later
// record merges it. Among them lines of one angle over, along and beyond
// one another, in two looks, and short lines with a later line just past
// their end, as far as the span test lets a point through.
TEST_F(MergeLikeAScanTest, LinesThroughOnePointMergeAsAWalkOverEveryLaterRecord) {
    const double tau = geometry_tolerances().geometry_tolerance;
    const double up = geometry_tolerances().up_length;
    std::mt19937 random(71);
    const auto below = [&](int n) { return static_cast<int>(random() % static_cast<unsigned>(n)); };
    const Look looks[] = {{}, {"A"}};
    const auto ray = [](double a, double from, double to, const Look& look) {
        return line(50 + from * std::cos(a), 50 + from * std::sin(a), 50 + to * std::cos(a), 50 + to * std::sin(a),
                    look);
    };
    std::vector<kvtest::Groups> entities;
    const double froms[] = {-10, 0, 2, 11};
    const double tos[] = {10, 15, 5, 12};
    for (int k = 0; k < 300; ++k) {
        const double a = 0.0005 * below(100);
        entities.push_back(ray(a, froms[below(4)], tos[below(4)], looks[below(4) == 0 ? 1 : 0]));
    }
    // A short line, and a later or earlier one beginning past its end by
    // more than the length tolerances but within the span test's reach.
    const double length = 2 * up, gap = 0.5 * std::sqrt(tau);
    ASSERT_GT(gap, 2 * std::max(up, tau) * 2);
    for (int k = 0; k < 20; ++k) {
        const double a = 0.0005 * below(100);
        entities.push_back(ray(a, 20, 20 + length, looks[0]));
        entities.push_back(ray(a, 20 + length + gap, 20 + 2 * length + gap, looks[0]));
    }
    for (std::size_t k = entities.size(); k > 1; --k) std::swap(entities[k - 1], entities[random() % k]);
    expect_merges_as_a_scan(entities, 150);
}

}  // namespace
}  // namespace kv::test

namespace kv::test {
namespace {

// Rows of lines each overlapping the next ones along one line, where every
// line merges into a later one and the survivor's union grows to the whole
// row: one row drawn in two looks, a row of lines each turned from the last
// within the angle tolerance (some meeting end to end, some overlapping),
// and rows side by side, closer than the reach of a search but too far
// apart to merge, with their lines interleaved in the table; and a short
// line lying on a later long line far from its ends. Each walks as
// a walk over every later record, on a few seeds.
TEST_F(MergeLikeAScanTest, LongRowsOfOverlappingLinesMergeAsAWalkOverEveryLaterRecord) {
    const Look looks[] = {{}, {"A"}};
    struct Layout {
        const char* what;
        std::vector<kvtest::Groups> (*draw)(std::mt19937& random, const Look* looks);
        std::int32_t crowded;
    };
    const Layout layouts[] = {
        {"one row in two looks",
         [](std::mt19937& random, const Look* looks) {
             std::vector<kvtest::Groups> entities;
             for (int k = 0; k < 350; ++k) {
                 const double x = 0.5 * k;
                 for (int look = 0; look < 2; ++look)
                     entities.push_back(random() % 2 == 0 ? line(x, 0, x + 10, 0, looks[look])
                                                          : line(x + 10, 0, x, 0, looks[look]));
                 if (random() % 2 == 0) std::swap(entities[entities.size() - 1], entities[entities.size() - 2]);
             }
             return entities;
         },
         600},
        {"a row turning within the angle tolerance",
         [](std::mt19937& random, const Look* looks) {
             std::vector<kvtest::Groups> entities;
             double x = 0, y = 0, angle = 0;
             for (int k = 0; k < 500; ++k) {
                 // Straight on, or turned by up to about half the tolerance.
                 const int turn = static_cast<int>(random() % 5);
                 angle += turn < 2 ? 0.0 : 0.004 * (turn - 3);
                 const double length = 0.5 + 0.5 * static_cast<double>(random() % 4);
                 const double x1 = x + length * std::cos(angle), y1 = y + length * std::sin(angle);
                 entities.push_back(line(x, y, x1, y1, looks[random() % 8 == 0 ? 1 : 0]));
                 // Now and then a line over the last few, or one beyond the row.
                 if (random() % 3 == 0)
                     entities.push_back(line(x - 2 * std::cos(angle), y - 2 * std::sin(angle), x1, y1));
                 if (random() % 7 == 0) entities.push_back(line(x, y + 3, x1, y1 + 3));
                 x = x1;
                 y = y1;
             }
             return entities;
         },
         300},
        {"rows side by side",
         [](std::mt19937& random, const Look* looks) {
             // Rows 0.002 apart, within a search's reach of each other, and
             // one row far off; a few lines in the other look.
             const double rows[] = {0, 0.002, 0.004, 1};
             std::vector<kvtest::Groups> entities;
             for (int k = 0; k < 200; ++k)
                 for (const double y : rows) {
                     const double x = 0.5 * k + (random() % 4 == 0 ? 0.25 : 0.0);
                     const Look& look = looks[random() % 16 == 0 ? 1 : 0];
                     entities.push_back(random() % 2 == 0 ? line(x, y, x + 10, y, look) : line(x + 10, y, x, y, look));
                 }
             return entities;
         },
         600},
        {"short lines on a later long line",
         [](std::mt19937& random, const Look* looks) {
             // A line, then a short one beyond its end, then a long one that
             // overlaps the first and holds the short one far from its ends:
             // the first merges into the long one, and so does the short one,
             // met only through the long one passing its ends. Lines of the
             // other look along the long one make it pass many ends, and
             // lines over the short one, out of reach, crowd its cells.
             std::vector<kvtest::Groups> entities;
             for (int g = 0; g < 4; ++g) {
                 const double x = 100.0 * g + 0.1 * static_cast<double>(random() % 10);
                 entities.push_back(line(x, 0, x + 5, 0));
                 entities.push_back(random() % 2 == 0 ? line(x + 10, 0, x + 10.1, 0) : line(x + 10.1, 0, x + 10, 0));
                 entities.push_back(line(x + 4, 0, x + 50, 0));
                 for (int k = 0; k < 40; ++k) entities.push_back(line(x + 4 + k, 0, x + 4.5 + k, 0, looks[1]));
                 for (int k = 0; k < 70; ++k) entities.push_back(line(x + 9.5, 0.5, x + 10.6, 0.5, looks[1]));
             }
             return entities;
         },
         200},
    };
    for (const Layout& layout : layouts) {
        for (const unsigned seed : {3u, 17u, 52u}) {
            SCOPED_TRACE(std::string(layout.what) + ", seed " + std::to_string(seed));
            reset();
            RedundantGeometryTest::SetUp();
            std::mt19937 random(seed);
            expect_merges_as_a_scan(layout.draw(random, looks), layout.crowded);
        }
    }
}

}  // namespace
}  // namespace kv::test
