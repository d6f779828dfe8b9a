// An ARC of a dimension's block read into an arc record: the three points
// of its sweep, the whole circle, the radius-0 and negative-radius records,
// the colour, the extrusion's system, and groups whose values are unusable.
#include "dimensions/readers/block_arc.h"

#include <cmath>
#include <limits>
#include <numbers>
#include <variant>

#include "block_reader_fixture.h"

namespace kv::test {
namespace {

constexpr double kPi = std::numbers::pi;
const double kNan = std::numeric_limits<double>::quiet_NaN();

// One item of a hand-made list: a number for reals and shorts, a point for
// points.
struct Item {
    short code;
    std::variant<double, int, Vec3> value;
};

List make_list(const std::vector<Item>& items) {
    resbuf* head = nullptr;
    resbuf* tail = nullptr;
    for (const Item& item : items) {
        resbuf* rb = ads_newrb(item.code);
        if (const double* d = std::get_if<double>(&item.value)) rb->resval.rreal = *d;
        if (const int* i = std::get_if<int>(&item.value)) rb->resval.rint = static_cast<short>(*i);
        if (const Vec3* p = std::get_if<Vec3>(&item.value)) {
            rb->resval.rpoint[0] = p->x;
            rb->resval.rpoint[1] = p->y;
            rb->resval.rpoint[2] = p->z;
        }
        (tail != nullptr ? tail->rbnext : head) = rb;
        tail = rb;
    }
    return List(head);
}

class BlockArcTest : public BlockReaderTest {
protected:
    void SetUp() override { open(kvtest::entities_drawing({kvtest::line("", "0", 0, 0, 1, 0)})); }
};

// Hand-made lists with no entity behind them: the centre stands as given.
TEST_F(BlockArcTest, SweepsCirclesAndDegenerateRadii) {
    const double r2 = std::sqrt(2.0);
    struct Case {
        const char* what;
        std::vector<Item> groups;
        int kind;
        double radius;
        Vec3 start, mid, end;
    };
    const Vec3 c{1, 1, 0};
    const Case cases[] = {
        {"quarter from 0 to 90",
         {{10, c}, {40, 2.0}, {50, 0.0}, {51, kPi / 2}},
         1,
         2.0,
         {3, 1, 0},
         {1 + r2, 1 + r2, 0},
         {1, 3, 0}},
        {"start above end runs through 0",
         {{10, c}, {40, 2.0}, {50, 3 * kPi / 2}, {51, kPi / 2}},
         1,
         2.0,
         {1, -1, 0},
         {3, 1, 0},
         {1, 3, 0}},
        {"a sweep of 360 is the whole circle", {{10, c}, {40, 2.0}, {50, 0.0}, {51, 2 * kPi}}, 0, 2.0, {}, {}, {}},
        {"no angles is the whole circle", {{10, c}, {40, 2.0}}, 0, 2.0, {}, {}, {}},
        {"radius 0 gives a circle of radius 1", {{10, c}, {40, 0.0}, {50, 0.0}, {51, kPi}}, 0, 1.0, {}, {}, {}},
        {"extrusion -Z measures from -X",
         {{10, c}, {40, 2.0}, {50, 0.0}, {51, kPi / 2}, {210, Vec3{0, 0, -1}}},
         1,
         2.0,
         {-1, 1, 0},
         {1 - r2, 1 + r2, 0},
         {1, 3, 0}},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.what);
        const List list = make_list(k.groups);
        const ads_name none{0, 0};
        std::int32_t colour = 7;
        const ArcRecord arc = read_block_arc(none, list.get(), colour);
        EXPECT_EQ(colour, -1) << "no group 62";
        EXPECT_EQ(arc.kind, k.kind);
        EXPECT_NEAR(arc.radius1, k.radius, 1e-12);
        expect_point(arc.centre, c, "centre", 1e-12);
        if (k.kind == 1) {
            expect_point(arc.start, k.start, "start", 1e-12);
            expect_point(arc.mid, k.mid, "middle", 1e-12);
            expect_point(arc.end, k.end, "end", 1e-12);
        }
    }
}

TEST_F(BlockArcTest, NegativeRadiusGivesTheDefaultRecordAndTheColourIsReported) {
    const List list = make_list({{10, Vec3{1, 1, 0}}, {40, -2.0}, {62, 3}, {50, 0.0}, {51, 1.0}});
    const ads_name none{0, 0};
    std::int32_t colour = -1;
    const ArcRecord arc = read_block_arc(none, list.get(), colour);
    EXPECT_EQ(colour, 3);
    EXPECT_EQ(arc.radius1, 0.0);
    expect_point(arc.centre, Vec3{}, "centre");
}

// A centre or angle that is no finite number is passed over like a missing
// group; a zero extrusion leaves the world's.
TEST_F(BlockArcTest, UnusableGroupsArePassedOver) {
    const List list = make_list({{10, Vec3{kNan, 0, 0}},
                                 {10, Vec3{1, 1, 0}},
                                 {40, 2.0},
                                 {40, kNan},
                                 {50, 0.0},
                                 {51, kNan},
                                 {51, kPi / 2},
                                 {210, Vec3{0, 0, 0}}});
    const ads_name none{0, 0};
    std::int32_t colour = 0;
    const ArcRecord arc = read_block_arc(none, list.get(), colour);
    EXPECT_NEAR(arc.radius1, 2.0, 1e-12);
    expect_point(arc.start, Vec3{3, 1, 0}, "start", 1e-12);
    expect_point(arc.end, Vec3{1, 3, 0}, "end", 1e-12);
}

// The centre of a drawing's ARC is kept in its own system: with extrusion
// -Z, (3, 4) of that system is (-3, 4) of the world.
TEST_F(BlockArcTest, CentreComesFromTheEntitysOwnSystem) {
    open(kvtest::entities_drawing({joined({{{0, "ARC"}, {8, "0"}, {62, "5"}},
                                           point_groups(10, 3, 4),
                                           {{40, "2.0"}, {50, "0.0"}, {51, "90.0"}},
                                           point_groups(210, 0, 0, -1)})}));
    ads_name arc_name{0, 0};
    ASSERT_EQ(ads_entnext(arc_name, arc_name), RTNORM);
    const List list(ads_entget(arc_name));
    std::int32_t colour = -1;
    const ArcRecord arc = read_block_arc(arc_name, list.get(), colour);
    EXPECT_EQ(colour, 5);
    expect_point(arc.centre, Vec3{-3, 4, 0}, "centre", 1e-9);
    expect_point(arc.start, Vec3{-5, 4, 0}, "start", 1e-9);
    expect_point(arc.end, Vec3{-3, 6, 0}, "end", 1e-9);
}

}  // namespace
}  // namespace kv::test
