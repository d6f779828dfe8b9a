// The centre-mark size of a radial dimension read from its block lines: the
// cross found at the centre among other lines, the centre lines that make
// it negative, the near misses that find no cross, and DIMCEN set from it.
#include "dimensions/records/centre_mark_size.h"

#include <vector>

#include "ads.h"
#include "tests/dimensions/readers/dimension_reader_fixture.h"

namespace kv::test {
namespace {

struct Line {
    Vec3 from, to;
};

// The records are built by hand on a drawing opened with no entities, so the block lines a test
// gives are the only ones its record holds.
class CentreMarkSizeTest : public DimensionReadTest {
protected:
    void SetUp() override {
        DimensionReadTest::SetUp();
        open_entities({});
    }

    // Builds a type 4 record whose lines stand in the order given, which matters because the cases
    // below differ in order as well as in content. The static counter gives each record a name of
    // its own, also across tests.
    static std::int32_t radius_record(const std::vector<Line>& lines) {
        static int next_name = 1;
        const std::int32_t index = add_entity(EntityName{{next_name++, 7}});
        set_entity_kind(index, EntityKind::DIMENSION);
        entity_record(index)->dimension().dimension_type = 4;
        for (const Line& l : lines) append_entity_vertex(index, l.from, l.to, EntityName{});
        return index;
    }
};

const Vec3 kCentre{100, 0, 0};
// A cross of half size 2 at the centre, and a dimension line beside it.
const Line kAcross{{98, 0, 0}, {102, 0, 0}};
const Line kUp{{100, -2, 0}, {100, 2, 0}};
const Line kDimensionLine{{107, 7, 0}, {115, 15, 0}};
// Runs along the same axis as kAcross, but its midpoint (108, 0) is 8 from the centre, so it
// cannot pass for a line of the cross.
const Line kCentreLine{{104, 0, 0}, {112, 0, 0}};

// The cross lines are 4 long, from 98 to 102, so the size expected is 2. A line after the cross
// turns it to -2, while a line before it leaves the sign alone. The two cross lines must follow
// each other directly: with another line between them the answer is 0.
TEST_F(CentreMarkSizeTest, TheCrossAtTheCentreGivesHalfItsLineNegativeWithCentreLinesAfterIt) {
    struct Case {
        const char* label;
        std::vector<Line> lines;
        double size;
    };
    // The midpoint (100, 0.001) misses the centre by 1e-3, enough to be refused, where the 8e-6 of
    // the next line still passes.
    const Line off_centre{{98, 0.001, 0}, {102, 0.001, 0}};
    const Line shifted_up{{100, -2 + 8e-6, 0}, {100, 2 + 8e-6, 0}};  // midpoint 8e-6 from the centre
    const Case cases[] = {
        {"the cross alone", {kAcross, kUp}, 2.0},
        {"after the dimension line", {kDimensionLine, kAcross, kUp}, 2.0},
        {"centre lines after the cross", {kAcross, kUp, kCentreLine}, -2.0},
        {"dimension line, cross, centre line", {kDimensionLine, kAcross, kUp, kCentreLine}, -2.0},
        {"midpoints within the tolerance", {kAcross, shifted_up}, 2.0},
        {"one line at the centre", {kDimensionLine, kAcross}, 0.0},
        {"the two lines apart", {kAcross, kDimensionLine, kUp}, 0.0},
        {"a line off the centre", {off_centre, kUp}, 0.0},
        {"no lines", {}, 0.0},
    };
    for (const Case& c : cases) {
        const std::int32_t index = radius_record(c.lines);
        EXPECT_NEAR(measure_centre_mark_size(index, kCentre), c.size, 1e-12) << c.label;
    }
    EXPECT_EQ(measure_centre_mark_size(9999, kCentre), 0.0) << "a bad index";
}

TEST_F(CentreMarkSizeTest, SettingDimcenKeepsTheSizeInTheRecordAndInTheHost) {
    const std::int32_t index = radius_record({kDimensionLine, kAcross, kUp, kCentreLine});
    EXPECT_EQ(set_dimcen_from_mark(index, kCentre), RTNORM);
    EXPECT_NEAR(entity_record(index)->dimension().centre_mark_size, -2.0, 1e-12);
    resbuf value{};
    ASSERT_EQ(ads_getvar("DIMCEN", &value), RTNORM);
    // resval is a union, so the type is checked before rreal is read.
    ASSERT_EQ(value.restype, RTREAL);
    EXPECT_NEAR(value.resval.rreal, -2.0, 1e-12);

    // With no cross the call still succeeds and writes 0 over the -2 left by the record before.
    const std::int32_t bare = radius_record({kDimensionLine});
    EXPECT_EQ(set_dimcen_from_mark(bare, kCentre), RTNORM);
    EXPECT_EQ(entity_record(bare)->dimension().centre_mark_size, 0.0);
    ASSERT_EQ(ads_getvar("DIMCEN", &value), RTNORM);
    EXPECT_EQ(value.resval.rreal, 0.0);

    EXPECT_EQ(set_dimcen_from_mark(9999, kCentre), 0) << "a bad index sets nothing";
    ASSERT_EQ(ads_getvar("DIMCEN", &value), RTNORM);
    EXPECT_EQ(value.resval.rreal, 0.0);
}

}  // namespace
}  // namespace kv::test
