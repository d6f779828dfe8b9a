// The arc, circle and ellipse reader against small drawings: the span of an
// arc across 0 degrees, arcs just short of a full turn and tiny arcs, ends
// that meet, extrusion (0,0,-1), ellipses, and entities with a missing or
// unusable group, which are refused without harm.
#include "drawing/readers/arc_reader.h"

#include <cmath>
#include <cstdio>
#include <limits>

#include "foundation/geometry/arcs.h"
#include "model/object_registry.h"
#include "model/objects/arc_objects.h"
#include "model/value_tables.h"
#include "tests/support/drawing/reader_fixture.h"

namespace kv::test {
namespace {

// Feeds small DXF drawings through load_arc and checks the entity record and the arc object it
// leaves behind. The builders make group lists, open_entities or open loads them as a drawing, and
// read_all runs read_arcs over the entities, after an optional edit of each list, and returns the
// record indices. A read ends in one of three ways: the kind is kept and an object made, the kind
// becomes DELETE without an object, or it becomes EMPTY. arc_count confirms that only the first
// way adds an arc.
std::string real(double v) {
    // Seventeen significant digits bring a double back unchanged from text, which the case ending
    // 1e-9 degrees short of a full turn relies on. The longest such text is 24 characters, so 40
    // is enough.
    char text[40];
    std::snprintf(text, sizeof text, "%.17g", v);
    return text;
}

// The arc lies at z 0 on layer 0 and has no extrusion groups; tests that need another normal
// append 210, 220 and 230 themselves.
kvtest::Groups arc(double x, double y, double radius, double start, double end) {
    return {{0, "ARC"},  {8, "0"},           {10, real(x)},     {20, real(y)},
            {30, "0.0"}, {40, real(radius)}, {50, real(start)}, {51, real(end)}};
}

// Groups 11, 21 and 31 give the major axis end relative to the centre, 40 the ratio of minor to
// major axis, and 41 and 42 the end parameters in radians, unlike the degrees of an ARC.
kvtest::Groups ellipse(double x, double y, double ax, double ay, double ratio, double p1, double p2) {
    return {{0, "ELLIPSE"}, {8, "0"},    {10, real(x)},     {20, real(y)},  {30, "0.0"},   {11, real(ax)},
            {21, real(ay)}, {31, "0.0"}, {40, real(ratio)}, {41, real(p1)}, {42, real(p2)}};
}

void read_arcs(const ads_name entity, const resbuf* list, std::int32_t index) { load_arc(entity, list, index); }

// The handle is copied because get_arc takes a pointer to it and the record is const. A failed
// lookup is reported but does not stop the test, since a fatal assertion cannot be used in a
// function that returns a value; callers therefore mostly assert the record's kind first.
ArcRecord arc_of(const EntityRecord& r) {
    ArcRecord a;
    ObjectRef object = r.object;
    EXPECT_EQ(get_arc(&object, &a), 1);
    return a;
}

void expect_near(Vec3 got, Vec3 want, const std::string& what) {
    EXPECT_NEAR(got.x, want.x, 1e-9) << what;
    EXPECT_NEAR(got.y, want.y, 1e-9) << what;
    EXPECT_NEAR(got.z, want.z, 1e-9) << what;
}

class ArcReaderTest : public ReaderTest {};

// Angles in a DXF file are degrees; the spans are taken from start to end
// counter-clockwise, so a span across 0 is small and one just short of a
// full turn is large.
TEST_F(ArcReaderTest, SpanRunsFromStartToEndCounterClockwise) {
    struct Case {
        double start, end;
        EntityKind kind;  // the record's kind after the read
        int closed;       // the ARC's record: 1 full circle, 0 open arc
        const char* what;
    };
    // Rows 20 to 19.5 and 30 to 30.5 both have ends half a degree apart, yet the first is a long
    // arc and the second is deleted, so direction must count. In the last row the ends are about
    // 9e-11 apart at radius 5, which makes the arc closed. A closed ARC keeps its record kind;
    // only the object's kind changes.
    const Case cases[] = {
        {350, 10, EntityKind::ARC, 0, "20 degrees across 0"},
        {10, 9, EntityKind::ARC, 0, "359 degrees, start above end"},
        {20, 19.5, EntityKind::ARC, 0, "359.5 degrees, ends within the angle tolerance as read"},
        {359.65, 0.35, EntityKind::DELETE, 0, "0.7 degrees across 0"},
        {30, 30.5, EntityKind::DELETE, 0, "half a degree"},
        {0, 360, EntityKind::ARC, 1, "a whole turn"},
        {45, 45 + 360 - 1e-9, EntityKind::ARC, 1, "ends that meet although the span is short of 360"},
    };
    std::vector<kvtest::Groups> arcs;
    for (const Case& c : cases) arcs.push_back(arc(1, 2, 5, c.start, c.end));
    open_entities(arcs);
    const auto indices = read_all(read_arcs);
    // Must stop the test on a mismatch, because the loop below pairs each index with the case at
    // the same position.
    ASSERT_EQ(indices.size(), std::size(cases));
    std::int32_t accepted = 0;
    for (std::size_t i = 0; i < indices.size(); ++i) {
        const Case& c = cases[i];
        const EntityRecord& r = record(indices[i]);
        ASSERT_EQ(r.kind, c.kind) << c.what;
        if (r.kind == EntityKind::DELETE) {
            // A deleted record is marked changed and has size 0, the value count_loaded_kinds
            // reports as too small rather than redundant.
            EXPECT_EQ(r.changed, 1) << c.what;
            EXPECT_EQ(r.size, 0.0) << c.what;
            EXPECT_TRUE((r.object.serial == 0)) << c.what;
            continue;
        }
        ++accepted;
        const ArcRecord a = arc_of(r);
        EXPECT_EQ(a.kind, c.closed ? 0 : 1) << c.what;
        EXPECT_NEAR(a.radius1, 5.0, 1e-9) << c.what;
        expect_near(a.centre, {1, 2, 0}, c.what);
        if (c.closed) continue;
        const double rad = 3.14159265358979323846 / 180.0;
        // An end below the start is raised by a full turn before halving. For 350 to 10 this gives
        // (350 + 10 + 360) / 2 = 360, the point (6, 2); without it the result would be 180, on the
        // opposite side of the circle.
        const double mid = (c.start + c.end + (c.end < c.start ? 360 : 0)) / 2;
        expect_near(a.start, {1 + 5 * std::cos(c.start * rad), 2 + 5 * std::sin(c.start * rad), 0}, c.what);
        expect_near(a.mid, {1 + 5 * std::cos(mid * rad), 2 + 5 * std::sin(mid * rad), 0}, c.what);
        expect_near(a.end, {1 + 5 * std::cos(c.end * rad), 2 + 5 * std::sin(c.end * rad), 0}, c.what);
        // Slots 2 and 3 hold the start and end. They can be compared with the object's world
        // points here because these arcs have no extrusion.
        expect_near(r.point_block[2], a.start, c.what);
        expect_near(r.point_block[3], a.end, c.what);
    }
    // Five of the seven rows keep their kind, so five arcs must exist; the two deleted rows add
    // none.
    EXPECT_EQ(arc_count(), accepted);
}

TEST_F(ArcReaderTest, CircleIsWholeWithItsCentreOnly) {
    open_entities({kvtest::circle("1B", "0", 5, 5, 2)});
    const auto indices = read_all(read_arcs);
    const EntityRecord& r = record(indices.at(0));
    ASSERT_EQ(r.kind, EntityKind::CIRCLE);
    const ArcRecord a = arc_of(r);
    EXPECT_EQ(a.kind, 0);
    EXPECT_EQ(r.colour, 256);
    EXPECT_EQ(r.colour_read, 256);
    // The link must work both ways: the record holds the object, and the object leads back to the
    // record's index.
    EXPECT_EQ(object_entity_index(r.object), indices[0]);
    expect_near(r.point_block[1], {5, 5, 0}, "centre");
    expect_near(r.point_block[2], {0, 0, 0}, "no start slot");
}

// The centre of an arc is kept in the entity's own system: with the normal
// pointing down, x runs the other way and the arc is mirrored in the world.
TEST_F(ArcReaderTest, ExtrudedArcIsReadInWorldCoordinates) {
    // With normal (0,0,-1) the entity's x axis is world -x and its y axis stays world y. The start
    // at 0 degrees is (7, 3) in the entity's system and so (-7, 3) in the world; the end at 90
    // degrees, (5, 5), becomes (-5, 5).
    kvtest::Groups down = arc(5, 3, 2, 0, 90);
    down.insert(down.end(), {{210, "0.0"}, {220, "0.0"}, {230, "-1.0"}});
    open_entities({down});
    const EntityRecord& r = record(read_all(read_arcs).at(0));
    ASSERT_EQ(r.kind, EntityKind::ARC);
    const ArcRecord a = arc_of(r);
    expect_near(a.centre, {-5, 3, 0}, "centre");
    expect_near(a.start, {-7, 3, 0}, "start");
    expect_near(a.end, {-5, 5, 0}, "end");
    // The record's slot keeps the untransformed centre while the object holds the world one, so
    // the two differ in the sign of x.
    expect_near(r.point_block[1], {5, 3, 0}, "centre as read");
}

TEST_F(ArcReaderTest, EllipsesAreMadeOrDeletedByTheirAxes) {
    const double turn = 2 * 3.14159265358979323846;
    open_entities(
        {ellipse(0, 0, 4, 0, 0.5, 0, turn), ellipse(1, 1, 0, 3, 0.5, 0, turn / 4), ellipse(0, 0, 4, 0, 1e-7, 0, turn)});
    const auto indices = read_all(read_arcs);
    ASSERT_EQ(indices.size(), 3u);
    const ArcRecord whole = arc_of(record(indices[0]));
    EXPECT_NEAR(whole.radius1, 4.0, 1e-12);
    EXPECT_NEAR(whole.radius2, 2.0, 1e-12);
    const EntityRecord& part = record(indices[1]);
    ASSERT_EQ(part.kind, EntityKind::ELLIPSE);
    const ArcRecord quarter = arc_of(part);
    // Parameter 0 is the tip of the major axis, (1, 1) + (0, 3) = (1, 4). A quarter turn on lies
    // the tip of the minor axis, 3 * 0.5 = 1.5 to the left of the centre, at (-0.5, 1).
    expect_near(quarter.start, {1, 4, 0}, "start on the major axis");
    expect_near(quarter.end, {-0.5, 1, 0}, "end on the minor axis");
    expect_near(part.point_block[1], {1, 1, 0}, "centre");
    // Even a partial ellipse leaves the start slot at zero, unlike an open arc, so its ends must
    // be taken from the object.
    expect_near(part.point_block[2], {0, 0, 0}, "no start slot");
    // The minor axis is 4 * 1e-7 = 4e-7 long, which deletes the ellipse although its major axis is
    // of normal size.
    EXPECT_EQ(record(indices[2]).kind, EntityKind::DELETE) << "minor axis within the tolerance";
    EXPECT_EQ(arc_count(), 2);
}

// An entity whose group list lacks a group the shape needs, or holds one
// whose value is unusable, is refused: no object and no deletion.
TEST_F(ArcReaderTest, MissingOrUnusableGroupRefusesTheEntity) {
    const double nan = std::numeric_limits<double>::quiet_NaN();
    struct Case {
        kvtest::Groups entity;
        // Takes the list pointer by reference so that an edit may also replace the head of the
        // list.
        std::function<void(resbuf*&)> edit;
        const char* what;
    };
    const std::vector<Case> cases = {
        {arc(0, 0, 1, 0, 90), [](resbuf*& l) { remove_group(l, 40); }, "arc without radius"},
        {arc(0, 0, 1, 0, 90), [](resbuf*& l) { remove_group(l, 51); }, "arc without end angle"},
        {arc(0, 0, 1, 0, 90), [](resbuf*& l) { remove_group(l, 10); }, "arc without centre"},
        {kvtest::circle("", "0", 0, 0, 1), [](resbuf*& l) { remove_group(l, 10); }, "circle without centre"},
        {kvtest::circle("", "0", 0, 0, 1), [=](resbuf*& l) { find_group(l, 40)->resval.rreal = nan; },
         "circle with a radius that is no number"},
        {arc(0, 0, 1, 0, 90), [=](resbuf*& l) { find_group(l, 10)->resval.rpoint[1] = nan; },
         "arc with a centre that is no point"},
        {ellipse(0, 0, 4, 0, 0.5, 0, 1), [](resbuf*& l) { remove_group(l, 11); }, "ellipse without axis"},
        {ellipse(0, 0, 4, 0, 0.5, 0, 1), [=](resbuf*& l) { find_group(l, 42)->resval.rreal = nan; },
         "ellipse with an end parameter that is no number"},
        {arc(0, 0, 1, 0, 90),
         [](resbuf*& l) {
             // Releases every node after the head, then cuts the link so that nothing walks into
             // the freed nodes.
             ads_relrb(l->rbnext);
             l->rbnext = nullptr;
         },
         "arc with its name alone"},
    };
    for (const Case& c : cases) {
        // Each case needs an empty table and no arcs, otherwise the zero expected from arc_count
        // would depend on earlier cases.
        reset();
        open_entities({c.entity});
        const EntityRecord& r = record(read_all(read_arcs, c.edit).at(0));
        // EMPTY with changed at 0 is what separates a refusal from a deletion, which leaves DELETE
        // with changed at 1.
        EXPECT_EQ(r.kind, EntityKind::EMPTY) << c.what;
        EXPECT_TRUE((r.object.serial == 0)) << c.what;
        EXPECT_EQ(r.changed, 0) << c.what;
        EXPECT_EQ(arc_count(), 0) << c.what;
    }
}

// A tilted arc is refused, but a degenerate one is deleted first.
TEST_F(ArcReaderTest, OffPlaneArcIsRefusedUnlessDegenerate) {
    // The normal (1,0,0) stands the arc upright on the drawing plane. Both entities share it and
    // differ only in radius, 2 against 1e-7, so the different results show that size is judged
    // before the plane.
    kvtest::Groups tilted = arc(0, 0, 2, 0, 90);
    tilted.insert(tilted.end(), {{210, "1.0"}, {220, "0.0"}, {230, "0.0"}});
    kvtest::Groups tiny = arc(0, 0, 1e-7, 0, 90);
    tiny.insert(tiny.end(), {{210, "1.0"}, {220, "0.0"}, {230, "0.0"}});
    open_entities({tilted, tiny});
    const auto indices = read_all(read_arcs);
    EXPECT_EQ(record(indices.at(0)).kind, EntityKind::EMPTY);
    EXPECT_EQ(record(indices.at(1)).kind, EntityKind::DELETE);
    EXPECT_EQ(arc_count(), 0);
}

// The layer's lock is kept on the record and the object; associative-bounds
// data keeps the object from ever being merged away.
TEST_F(ArcReaderTest, LockedLayerAndBoundsDataMarkTheObject) {
    // Layer FIXED has flag 4 in group 70, which marks a locked layer in DXF. The table section
    // goes in front of the entities so that the layer is defined before the circle that names it.
    std::string dxf = kvtest::dxf_text({{0, "SECTION"},
                                        {2, "TABLES"},
                                        {0, "TABLE"},
                                        {2, "LAYER"},
                                        {70, "1"},
                                        {0, "LAYER"},
                                        {2, "FIXED"},
                                        {70, "4"},
                                        {62, "7"},
                                        {6, "CONTINUOUS"},
                                        {0, "ENDTAB"},
                                        {0, "ENDSEC"}});
    kvtest::Groups bounded = kvtest::circle("", "0", 0, 0, 1);
    // The reactor groups go in directly after the entity's type, which must remain the first
    // group.
    bounded.insert(bounded.begin() + 1, {{102, "{ACAD_REACTORS"}, {330, "0"}, {102, "}"}});
    const std::string entities = kvtest::entities_drawing({kvtest::circle("", "FIXED", 0, 0, 1), bounded});
    open(dxf + entities);
    const auto indices = read_all(read_arcs);
    ASSERT_EQ(indices.size(), 2u);
    const EntityRecord& locked = record(indices[0]);
    const EntityRecord& marked = record(indices[1]);
    ASSERT_EQ(locked.kind, EntityKind::CIRCLE);
    ASSERT_EQ(marked.kind, EntityKind::CIRCLE);
    EXPECT_EQ(locked.locked_layer, 1);
    EXPECT_EQ(get_object_bit0(locked.object), 1);
    // Bit 9 is set on an object without bounds data and clear on one with it, while bit 10 is set
    // on the one that has it. Bit 0 follows the layer's lock.
    EXPECT_EQ(get_object_bit9(locked.object), 1) << "no bounds data";
    EXPECT_EQ(marked.locked_layer, 0);
    EXPECT_EQ(get_object_bit9(marked.object), 0);
    EXPECT_EQ(get_object_bit10(marked.object), 1);
}

}  // namespace
}  // namespace kv::test
