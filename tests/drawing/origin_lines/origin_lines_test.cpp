// The table of lines through the part origin: what it takes and refuses, its
// bound, and the road from the line reader's origin pass into it.
#include "drawing/origin_lines/origin_lines.h"

#include "foundation/geometry/geometry_tolerances.h"
#include "tests/support/drawing/reader_fixture.h"

namespace kv::test {
namespace {

class OriginLinesTest : public ReaderTest {
protected:
    void SetUp() override {
        ReaderTest::SetUp();
        clear_line_segments();
    }
    void TearDown() override {
        uninstall_drawing_services();
        clear_line_segments();
        ReaderTest::TearDown();
    }
};

// A direction must be longer than LO_LENGTH_TOL; rows are kept from 1 as given.
TEST_F(OriginLinesTest, TakesOnlyDirectionsLongerThanTheLowerTolerance) {
    geometry_tolerances().lo_length = 1e-3;
    struct Case {
        Vec3 direction;
        bool taken;
    };
    const Case cases[] = {
        {{3, 4, 0}, true},       // as the LINE gives it, not normalised
        {{0, 0, 0}, false},      // a point
        {{1e-3, 0, 0}, false},   // at the tolerance
        {{0, 1.1e-3, 0}, true},  // just above it
    };
    std::int32_t expected = 0;
    for (const Case& c : cases) {
        add_line_segment(Vec3{1, 2, 0}, c.direction);
        if (c.taken) {
            ++expected;
            const OriginLine* row = origin_line(expected);
            ASSERT_NE(row, nullptr);
            EXPECT_EQ(row->direction.x, c.direction.x);
            EXPECT_EQ(row->direction.y, c.direction.y);
            EXPECT_EQ(row->point.y, 2.0);
        }
        EXPECT_EQ(origin_line_count(), expected) << c.direction.x << " " << c.direction.y;
    }
    EXPECT_EQ(origin_line(0), nullptr);
    EXPECT_EQ(origin_line(expected + 1), nullptr);
}

// A full table ignores further rows and keeps the ones it has; the clear
// empties it for the next load.
TEST_F(OriginLinesTest, FullTableKeepsItsRowsUntilCleared) {
    for (int i = 1; i <= kOriginLineRows + 5; ++i) add_line_segment(Vec3{static_cast<double>(i), 0, 0}, Vec3{0, 1, 0});
    ASSERT_EQ(origin_line_count(), kOriginLineRows);
    EXPECT_EQ(origin_line(kOriginLineRows)->point.x, static_cast<double>(kOriginLineRows));
    clear_line_segments();
    EXPECT_EQ(origin_line_count(), 0);
    EXPECT_EQ(origin_line(1), nullptr);
}

// The load's clear empties the table and the line reader's origin pass fills
// it with the lines through the part origin only.
TEST_F(OriginLinesTest, OriginPassOfTheLineReaderFillsTheTable) {
    add_line_segment(Vec3{9, 9, 0}, Vec3{1, 0, 0});
    clear_line_segments();
    EXPECT_EQ(origin_line_count(), 0);

    const auto line = [](double x0, double y0, double x1, double y1) {
        return kvtest::Groups{{0, "LINE"},
                              {8, "0"},
                              {10, kvtest::number(x0)},
                              {20, kvtest::number(y0)},
                              {30, "0"},
                              {11, kvtest::number(x1)},
                              {21, kvtest::number(y1)},
                              {31, "0"}};
    };
    open_entities({line(-2, 0, 5, 0), line(0, 1, 5, 1), line(3, 3, 6, 6)});
    line_loader_state().mode = LineLoadMode::ORIGIN_LINES;
    read_all([](const ads_name, const resbuf* list, std::int32_t index) { load_line(list, index); });
    line_loader_state().mode = LineLoadMode::ALL_LINES;

    ASSERT_EQ(origin_line_count(), 2);
    EXPECT_EQ(origin_line(1)->point.x, -2.0);
    EXPECT_EQ(origin_line(1)->direction.x, 7.0);
    EXPECT_EQ(origin_line(2)->point.x, 3.0);
    EXPECT_EQ(origin_line(2)->direction.y, 3.0);
}

}  // namespace
}  // namespace kv::test
