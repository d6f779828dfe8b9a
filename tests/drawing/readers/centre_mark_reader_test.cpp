// The lines of centre marks read by the line reader after the arcs and
// circles, as the load reads them: a cross on a circle, centre lines running
// out from it, what closes a mark, and the marks of a corpus drawing.
#include <cmath>
#include <cstdio>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "foundation/geometry/geometry_tolerances.h"
#include "model/value_tables.h"
#include "tests/support/drawing/reader_fixture.h"

namespace kv::test {
namespace {

// The lines of a full mark around (x, y): a cross of half-size s and four
// centre lines from 2s out to r + s, each drawn from its far end inwards.
std::vector<kvtest::Groups> full_mark(double x, double y, double r, double s) {
    return {line_xy(x - s, y, x + s, y),         line_xy(x, y - s, x, y + s),
            line_xy(x + r + s, y, x + 2 * s, y), line_xy(x - r - s, y, x - 2 * s, y),
            line_xy(x, y + r + s, x, y + 2 * s), line_xy(x, y - r - s, x, y - 2 * s)};
}

bool near(Vec3 a, Vec3 b) {
    return std::fabs(a.x - b.x) < 1e-9 && std::fabs(a.y - b.y) < 1e-9 && std::fabs(a.z - b.z) < 1e-9;
}

class CentreMarkReaderTest : public ReaderTest {
protected:
    // Reads the arcs, circles and ellipses first, then the lines, as the
    // load does; a record the reader refuses stays in the table as -1. The
    // record indices of the lines.
    static std::vector<std::int32_t> read_in_load_order() {
        const auto is_line = [](EntityKind kind) {
            return kind == EntityKind::LINE || kind == EntityKind::X_LINE || kind == EntityKind::RAY_LINE;
        };
        read_all(read_by_kind, {}, [&](EntityKind kind) { return !is_line(kind); });
        return read_all(read_by_kind, {}, is_line);
    }

    static std::vector<std::int32_t> records_of_kind(EntityKind kind) {
        std::vector<std::int32_t> out;
        for (std::int32_t i = 1; i <= entity_count(); ++i)
            if (record(i).kind == kind) out.push_back(i);
        return out;
    }

    static Vec3 point_of(const EntityRecord& r) {
        Vec3 p;
        ObjectRef object = r.object;
        EXPECT_EQ(get_point(&object, &p), 1);
        return p;
    }
};

TEST_F(CentreMarkReaderTest, CrossAndCentreLinesBecomeOneRecord) {
    std::vector<kvtest::Groups> drawing = {circle_xy(3, 4, 10)};
    for (const auto& l : full_mark(3, 4, 10, 2)) drawing.push_back(l);
    open_entities(drawing);
    const auto lines = read_in_load_order();
    ASSERT_EQ(lines.size(), 6u);
    const EntityRecord& mark = record(lines[0]);
    ASSERT_EQ(mark.kind, EntityKind::CENTRE_MARK);
    for (std::size_t k = 1; k < lines.size(); ++k) {
        EXPECT_EQ(record(lines[k]).kind, EntityKind::EMPTY) << "line " << k << " is taken into the mark";
        EXPECT_EQ(record(lines[k]).object.serial, 0) << k;
    }
    EXPECT_EQ(object_type(mark.object), ModelType::POINT);
    EXPECT_TRUE(near(point_of(mark), {3, 4, 0}));
    EXPECT_EQ(object_entity_index(mark.object), lines[0]);
    ASSERT_EQ(mark.vertices.vertex_count, 6);
    // The first line as read; every later one from its end nearer the centre.
    const Vec3 nearer[6] = {{1, 4, 0}, {3, 2, 0}, {7, 4, 0}, {-1, 4, 0}, {3, 8, 0}, {3, 0, 0}};
    const Vec3 farther[6] = {{5, 4, 0}, {3, 6, 0}, {15, 4, 0}, {-9, 4, 0}, {3, 16, 0}, {3, -8, 0}};
    for (int k = 0; k < 6; ++k) {
        EXPECT_TRUE(near(mark.vertices.vertex_points[k], nearer[k])) << k;
        EXPECT_TRUE(near(mark.vertices.vertex_points_2[k], farther[k])) << k;
        const EntityRecord& line_record = record(lines[static_cast<std::size_t>(k)]);
        EXPECT_EQ(mark.vertices.vertex_names[k].words[0], line_record.entity_name.words[0]) << k;
        EXPECT_EQ(mark.vertices.vertex_names[k].words[1], line_record.entity_name.words[1]) << k;
    }
}

// Which lines end up in the mark and which are read as lines.
TEST_F(CentreMarkReaderTest, WhatJoinsAMarkAndWhatCloses) {
    struct Case {
        const char* what;
        std::vector<kvtest::Groups> drawing;
        std::vector<EntityKind> kinds;       // of the line records, in order
        std::vector<std::int32_t> vertices;  // of each mark record, in order
    };
    const Case cases[] = {
        {"a diameter line alone", {circle_xy(0, 0, 5), line_xy(-5, 0, 5, 0)}, {EntityKind::CENTRE_MARK}, {1}},
        {"a line off every centre", {circle_xy(0, 0, 5), line_xy(1, 1, 4, 1)}, {EntityKind::LINE}, {}},
        {"an ordinary line between",
         {circle_xy(0, 0, 10), line_xy(-2, 0, 2, 0), line_xy(0, -2, 0, 2), line_xy(20, 20, 30, 20),
          line_xy(12, 0, 4, 0)},
         {EntityKind::CENTRE_MARK, EntityKind::EMPTY, EntityKind::LINE, EntityKind::LINE},
         {2}},
        {"a centre line of another length",
         {circle_xy(0, 0, 10), line_xy(-2, 0, 2, 0), line_xy(0, -2, 0, 2), line_xy(12, 0, 4, 0),
          line_xy(-11, 0, -4, 0)},
         {EntityKind::CENTRE_MARK, EntityKind::EMPTY, EntityKind::EMPTY, EntityKind::LINE},
         {3}},
        {"a line not through the centre",
         {circle_xy(0, 0, 10), line_xy(-2, 0, 2, 0), line_xy(0, -2, 0, 2), line_xy(12, 1, 4, 1)},
         {EntityKind::CENTRE_MARK, EntityKind::EMPTY, EntityKind::LINE},
         {2}},
        // A line on another centre closes the open mark: interleaved crosses
        // give a mark per line.
        {"crosses of two circles, interleaved",
         {circle_xy(0, 0, 5), circle_xy(20, 0, 5), line_xy(-1, 0, 1, 0), line_xy(19, 0, 21, 0), line_xy(0, -1, 0, 1),
          line_xy(20, -1, 20, 1)},
         {EntityKind::CENTRE_MARK, EntityKind::CENTRE_MARK, EntityKind::CENTRE_MARK, EntityKind::CENTRE_MARK},
         {1, 1, 1, 1}},
    };
    for (const Case& c : cases) {
        reset();
        open_entities(c.drawing);
        const auto lines = read_in_load_order();
        ASSERT_EQ(lines.size(), c.kinds.size()) << c.what;
        for (std::size_t k = 0; k < lines.size(); ++k)
            EXPECT_EQ(record(lines[k]).kind, c.kinds[k]) << c.what << " line " << k;
        const auto marks = records_of_kind(EntityKind::CENTRE_MARK);
        ASSERT_EQ(marks.size(), c.vertices.size()) << c.what;
        for (std::size_t k = 0; k < marks.size(); ++k)
            EXPECT_EQ(record(marks[k]).vertices.vertex_count, c.vertices[k]) << c.what << " mark " << k;
    }
}

// The first of two concentric circles is the mark's circle for both lines
// of the cross; a centre a little off the midpoint, across the edge of the
// search's grid, is still the centre.
TEST_F(CentreMarkReaderTest, LineFindsTheFirstCircleAtItsMidpoint) {
    const kvtest::Groups off_grid = {{0, "CIRCLE"}, {8, "0"}, {10, "0.0000401"}, {20, "7.0"}, {30, "0.0"}, {40, "2.0"}};
    open_entities({circle_xy(0, 0, 8),
                   circle_xy(0, 0, 5),
                   off_grid,
                   line_xy(-1, 0, 1, 0),
                   line_xy(0, -1, 0, 1),
                   {{0, "LINE"},
                    {8, "0"},
                    {10, "-0.9999601"},
                    {20, "7.0"},
                    {30, "0.0"},
                    {11, "1.0000399"},
                    {21, "7.0"},
                    {31, "0.0"}}});
    const auto lines = read_in_load_order();
    ASSERT_EQ(lines.size(), 3u);
    EXPECT_EQ(record(lines[0]).kind, EntityKind::CENTRE_MARK);
    EXPECT_EQ(record(lines[1]).kind, EntityKind::EMPTY) << "the second line found the same circle";
    EXPECT_EQ(record(lines[0]).vertices.vertex_count, 2);
    EXPECT_EQ(record(lines[2]).kind, EntityKind::CENTRE_MARK) << "on the third circle's centre";
    EXPECT_EQ(line_loader_state().open_mark_arc.serial, record(3).object.serial);
}

// A circle with its centre line far from the origin for the tolerance (once
// an overflow in the search grid's hash): the line still finds the circle.
TEST_F(CentreMarkReaderTest, ACentreLineFarOutStillFindsItsCircle) {
    struct Case {
        const char* what;
        double tolerance;  // lower length tolerance
        double x;
    };
    const Case cases[] = {
        {"at 6e5 with 1e-6", 1e-6, 6e5},
        {"at -6e5 with 1e-6", 1e-6, -6e5},
        {"at 6000 with 1e-8", 1e-8, 6000},
        {"at 1e12 with 1e-6", 1e-6, 1e12},
    };
    for (const Case& c : cases) {
        reset();
        geometry_tolerances().lo_length = c.tolerance;
        open_entities({circle_xy(c.x, 0, 5), line_xy(c.x, -10, c.x, 10)});
        const auto lines = read_in_load_order();
        ASSERT_EQ(lines.size(), 1u) << c.what;
        EXPECT_EQ(record(lines[0]).kind, EntityKind::CENTRE_MARK) << c.what;
        EXPECT_TRUE(near(point_of(record(lines[0])), {c.x, 0, 0})) << c.what;
    }
}

// Construction lines close an open mark as ordinary lines do, and a new
// command's first line starts with no mark open.
TEST_F(CentreMarkReaderTest, ConstructionLineAndResetCloseTheMark) {
    const kvtest::Groups xline = {{0, "XLINE"}, {8, "0"},    {10, "30.0"}, {20, "30.0"},
                                  {30, "0.0"},  {11, "1.0"}, {21, "0.0"},  {31, "0.0"}};
    open_entities({circle_xy(0, 0, 5), line_xy(-1, 0, 1, 0), xline, line_xy(0, -1, 0, 1)});
    const auto lines = read_in_load_order();
    ASSERT_EQ(lines.size(), 3u);
    EXPECT_EQ(record(lines[0]).kind, EntityKind::CENTRE_MARK);
    EXPECT_EQ(record(lines[1]).kind, EntityKind::X_LINE);
    EXPECT_EQ(record(lines[2]).kind, EntityKind::CENTRE_MARK) << "the mark was closed; this line starts another";

    reset();
    open_entities({circle_xy(0, 0, 5), line_xy(-1, 0, 1, 0)});
    read_in_load_order();
    ASSERT_NE(line_loader_state().open_mark, 0);
    reset_line_loader();
    reset_entity_table();
    open_entities({circle_xy(0, 0, 5), line_xy(0, -1, 0, 1)});
    const auto again = read_in_load_order();
    EXPECT_EQ(record(again.at(0)).kind, EntityKind::CENTRE_MARK);
    EXPECT_EQ(record(again.at(0)).vertices.vertex_count, 1);
}

// The part drawings of the corpus read in load order: every line is either
// a line of the model or a line of exactly one centre mark, and every mark
// stands on the centre of a circle or arc of the drawing.
TEST_F(CentreMarkReaderTest, CorpusMarksHoldTheirLines) {
    struct Case {
        const char* file;
        int marks;  // centre-mark records
    };
    const Case cases[] = {
        {"qcad_flange.dxf", 5},
        {"openscad_example009_fan_dims.dxf", 1},
        {"qcad_example01_turned_part.dxf", 1},  // the vertical axis line through the arc's centre
    };
    for (const Case& c : cases) {
        reset();
        if (!open_corpus(c.file)) GTEST_SKIP() << "no corpus beside the project";
        const auto lines = read_in_load_order();
        int kept = 0;
        int absorbed = 0;
        for (const std::int32_t i : lines) {
            kept += record(i).kind == EntityKind::LINE;
            absorbed += record(i).kind == EntityKind::EMPTY;
        }
        const auto marks = records_of_kind(EntityKind::CENTRE_MARK);
        EXPECT_EQ(static_cast<int>(marks.size()), c.marks) << c.file;
        int mark_lines = 0;
        std::set<std::pair<std::int32_t, std::int32_t>> names;
        for (const std::int32_t m : marks) {
            const EntityRecord& mark = record(m);
            mark_lines += mark.vertices.vertex_count;
            for (int k = 0; k < mark.vertices.vertex_count; ++k)
                names.insert({mark.vertices.vertex_names[k].words[0], mark.vertices.vertex_names[k].words[1]});
            const Vec3 centre = point_of(mark);
            bool on_curve = false;
            for (std::int32_t i = 1; i <= entity_count(); ++i) {
                const EntityRecord& r = record(i);
                if (r.kind != EntityKind::ARC && r.kind != EntityKind::CIRCLE) continue;
                ArcRecord a;
                ObjectRef object = r.object;
                on_curve = on_curve || (get_arc(&object, &a) && near(a.centre, centre));
            }
            EXPECT_TRUE(on_curve) << c.file << " mark " << m;
        }
        EXPECT_EQ(static_cast<int>(names.size()), mark_lines) << c.file << ": no line is in two marks";
        EXPECT_EQ(kept + mark_lines, static_cast<int>(lines.size())) << c.file;
        EXPECT_EQ(mark_lines, static_cast<int>(marks.size()) + absorbed) << c.file;
    }
}

}  // namespace
}  // namespace kv::test
