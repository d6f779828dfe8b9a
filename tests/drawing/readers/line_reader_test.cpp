// The line reader against small drawings: the line-load modes of the load's
// passes, the UCS plane test, construction lines, colour, the origin pass
// and lines with a missing or unusable group.
#include "drawing/readers/line_reader.h"

#include <limits>

#include "drawing/origin_lines/origin_lines.h"
#include "drawing/services.h"
#include "foundation/geometry/axes.h"
#include "model/load_services.h"
#include "model/value_tables.h"
#include "tests/support/drawing/reader_fixture.h"

namespace kv::test {
namespace {

// Gives load_line the callback shape that read_all takes. The entity name is dropped because
// load_line works from the group list and the table index alone.
void read_lines(const ads_name, const resbuf* list, std::int32_t index) { load_line(list, index); }

kvtest::Groups line3(double x0, double y0, double z0, double x1, double y1, double z1) {
    return {{0, "LINE"},
            {8, "0"},
            {10, kvtest::number(x0)},
            {20, kvtest::number(y0)},
            {30, kvtest::number(z0)},
            {11, kvtest::number(x1)},
            {21, kvtest::number(y1)},
            {31, kvtest::number(z1)}};
}

// get_line takes a non-const reference object, so the record's own is copied first. A failed
// lookup is reported but does not end the test; the caller then gets v as LineValue initialises
// it.
LineValue line_of(const EntityRecord& r) {
    LineValue v;
    ObjectRef object = r.object;
    EXPECT_EQ(get_line(&object, &v), 1);
    return v;
}

class LineReaderTest : public ReaderTest {};

// The axis pass keeps lines with at least two zero direction components,
// the other pass the rest; outside the passes every line is kept.
TEST_F(LineReaderTest, ModeOfThePassDecidesWhichLinesStay) {
    // The directions are (10, 0, 0), (3, 4, 0) and (0, 0, 0), with two, one and three zero
    // components, so the line of no length counts as an axis line.
    open_entities({line3(0, 0, 0, 10, 0, 0), line3(0, 0, 0, 3, 4, 0), line3(2, 2, 0, 2, 2, 0)});
    struct Case {
        LineLoadMode mode;
        EntityKind kinds[3];
    };
    const Case cases[] = {
        {LineLoadMode::ALL_LINES, {EntityKind::LINE, EntityKind::LINE, EntityKind::LINE}},
        {LineLoadMode::AXIS_LINES, {EntityKind::LINE, EntityKind::EMPTY, EntityKind::LINE}},
        {LineLoadMode::OTHER_LINES, {EntityKind::EMPTY, EntityKind::LINE, EntityKind::EMPTY}},
    };
    // Declared outside the loop because the checks after it use the indices of the last case.
    // OTHER_LINES must stay last, as it is the pass that keeps the slanted line.
    std::vector<std::int32_t> indices;
    for (const Case& c : cases) {
        // One open drawing is read once per mode, so the table is emptied before each read, and
        // the mode is set before read_all runs load_line.
        reset_entity_table();
        line_loader_state().mode = c.mode;
        indices = read_all(read_lines);
        ASSERT_EQ(indices.size(), 3u);
        for (int i = 0; i < 3; ++i) {
            const EntityRecord& r = record(indices[i]);
            EXPECT_EQ(r.kind, c.kinds[i]) << "mode " << static_cast<int>(c.mode) << " line " << i;
            EXPECT_EQ(r.object.serial != 0, c.kinds[i] == EntityKind::LINE);
        }
    }
    const EntityRecord& slanted = record(indices[1]);  // read in the other pass
    const LineValue v = line_of(slanted);
    EXPECT_EQ(v.point.x, 0.0);
    EXPECT_EQ(v.direction.x, 3.0) << "the direction is not normalised";
    EXPECT_EQ(v.direction.y, 4.0);
    EXPECT_EQ(slanted.point_block[2].y, 4.0);
    // line3 writes no group 62, and 256 is the colour number for BYLAYER.
    EXPECT_EQ(slanted.colour, 256);
}

TEST_F(LineReaderTest, LineOffTheUcsPlaneIsDropped) {
    // Only the end point's z differs: 1 leaves the plane, 1e-7 does not, so the off-plane count
    // ends at 1.
    open_entities({line3(0, 0, 0, 5, 0, 1), line3(0, 0, 0, 5, 0, 1e-7)});
    const auto indices = read_all(read_lines);
    EXPECT_EQ(record(indices.at(0)).kind, EntityKind::EMPTY);
    EXPECT_EQ(record(indices.at(1)).kind, EntityKind::LINE) << "within the length tolerance";
    EXPECT_EQ(ucs_frame().off_plane_count, 1);
}

TEST_F(LineReaderTest, ConstructionLineTakesItsDirectionAndColour) {
    // Written out by hand because group 11 of an XLINE is the direction itself, not a second
    // point. Subtracting the base point as for a LINE would give (-0.4, -1.2) instead of (0.6,
    // 0.8).
    open_entities({{{0, "XLINE"},
                    {8, "0"},
                    {62, "3"},
                    {10, "1.0"},
                    {20, "2.0"},
                    {30, "0.0"},
                    {11, "0.6"},
                    {21, "0.8"},
                    {31, "0.0"}}});
    const EntityRecord& r = record(read_all(read_lines).at(0));
    ASSERT_EQ(r.kind, EntityKind::X_LINE);
    const LineValue v = line_of(r);
    EXPECT_DOUBLE_EQ(v.point.y, 2.0);
    EXPECT_DOUBLE_EQ(v.direction.x, 0.6);
    EXPECT_DOUBLE_EQ(v.direction.y, 0.8);
    EXPECT_EQ(r.colour, 3);
    EXPECT_EQ(r.colour_read, 3);
    EXPECT_EQ(r.point_block, nullptr) << "no point slots";
}

// The origin pass keeps no line; a line through the part origin is noted.
TEST_F(LineReaderTest, OriginPassNotesLinesThroughTheOrigin) {
    // The first line has the origin as its midpoint and direction (2, 2, 0); the second runs along
    // y = 1 and misses it.
    open_entities({line3(-1, -1, 0, 1, 1, 0), line3(0, 1, 0, 5, 1, 0)});
    // The noted lines are kept apart from the entity records, so they are cleared before the read,
    // for the count to start at zero, and again at the end.
    clear_line_segments();
    line_loader_state().mode = LineLoadMode::ORIGIN_LINES;
    const auto indices = read_all(read_lines);
    EXPECT_EQ(record(indices.at(0)).kind, EntityKind::EMPTY);
    EXPECT_EQ(record(indices.at(1)).kind, EntityKind::EMPTY);
    ASSERT_EQ(origin_line_count(), 1);
    EXPECT_EQ(origin_line(1)->point.x, -1.0);
    EXPECT_EQ(origin_line(1)->direction.y, 2.0);
    clear_line_segments();
}

TEST_F(LineReaderTest, MissingOrUnusableGroupRefusesTheLine) {
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const std::function<void(resbuf*&)> edits[] = {
        [](resbuf*& l) { remove_group(l, 10); },
        [](resbuf*& l) { remove_group(l, 11); },
        [=](resbuf*& l) { find_group(l, 11)->resval.rpoint[2] = nan; },
        [](resbuf*& l) {
            // Everything after the head is released before the link is cut. Cutting first would
            // lose the tail, and leaving the link would let a later walk of the list reach freed
            // memory.
            ads_relrb(l->rbnext);
            l->rbnext = nullptr;
        },
    };
    for (const auto& edit : edits) {
        reset();
        open_entities({line3(0, 0, 0, 1, 0, 0)});
        // A refused line still takes up a table record, which stays EMPTY and holds no object.
        const EntityRecord& r = record(read_all(read_lines, edit).at(0));
        EXPECT_EQ(r.kind, EntityKind::EMPTY);
        EXPECT_EQ(r.object.serial, 0);
    }
}

}  // namespace
}  // namespace kv::test
