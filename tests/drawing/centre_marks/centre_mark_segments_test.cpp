// The segments of a centre mark read from a small drawing: as drawn while
// nothing moved, moved with the centre, centre lines cut to a grown radius,
// turned with the mark's plane, and the lines of the drawing rewritten from
// them at write-back.
#include "drawing/centre_marks/centre_mark_segments.h"

#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include "drawing/centre_marks/centre_marks.h"
#include "drawing/services.h"
#include "foundation/geometry/geometry_tolerances.h"
#include "model/objects/cylinder_objects.h"
#include "model/objects/plane_objects.h"
#include "model/value_tables.h"
#include "tests/support/drawing/reader_fixture.h"

namespace kv::test {
namespace {

// A circle of radius 10 at the origin with a cross of half-size 1 and four
// centre lines out to 11.
std::vector<kvtest::Groups> marked_circle() {
    // The order counts, because the tests pick lines by index: 0 and 1 are the cross, 2 to 5 the
    // centre lines along +x, -x, +y and -y. Each centre line runs from 2 to 11, so its length of 9
    // plus half the cross gives the circle's radius of 10.
    return {{{0, "CIRCLE"}, {8, "0"}, {10, "0.0"}, {20, "0.0"}, {30, "0.0"}, {40, "10.0"}},
            line_xy(-1, 0, 1, 0),
            line_xy(0, -1, 0, 1),
            line_xy(2, 0, 11, 0),
            line_xy(-2, 0, -11, 0),
            line_xy(0, 2, 0, 11),
            line_xy(0, -2, 0, -11)};
}

constexpr Vec3 kZ{0, 0, 1};

// Compares each coordinate by itself with a small allowance, since the turned and moved points
// carry rounding from cosines and sums.
bool near(Vec3 a, Vec3 b) {
    return std::fabs(a.x - b.x) < 1e-9 && std::fabs(a.y - b.y) < 1e-9 && std::fabs(a.z - b.z) < 1e-9;
}

std::string text(Vec3 p) {
    return "(" + std::to_string(p.x) + ", " + std::to_string(p.y) + ", " + std::to_string(p.z) + ")";
}

// Loads the marked circle for each test and keeps the mark's index and its centre point. A test
// changes the model through move_centre and set_radius, then compares what segments() returns with
// the drawn lines still held in the mark's record.
class CentreMarkSegmentsTest : public ReaderTest {
protected:
    void SetUp() override {
        ReaderTest::SetUp();
        open_entities(marked_circle());
        read_all(read_by_kind);
        // Record indices start at 1, so 0 can stand for "not found yet", and the loop stops at the
        // first centre mark.
        for (std::int32_t i = 1; i <= entity_count() && mark_ == 0; ++i)
            if (record(i).kind == EntityKind::CENTRE_MARK) mark_ = i;
        // A fatal failure in SetUp keeps the test body from running, so the tests may index the
        // record's six lines freely.
        ASSERT_NE(mark_, 0);
        ASSERT_EQ(record(mark_).vertices.vertex_count, 6);
        // Kept apart from the record because tie_to_cylinder puts the cylinder in the record's
        // object, while move_centre still has to reach the point.
        point_ = record(mark_).object;
    }
    void TearDown() override {
        uninstall_drawing_services();
        ReaderTest::TearDown();
    }

    // The cylinder of radius 10 on the mark's centre, and the mark tied to it.
    ObjectRef tie_to_cylinder() {
        // The radius equals the drawn size of the mark, 9 + 1 = 10, so tying alone changes no
        // line. The cylinder is defined on point_, which lets a later move_centre act on the
        // centre they share.
        cylinder_ = create_cylinder(1, make_cylinder_record(10, Vec3{}, kZ));
        define_cylinder(cylinder_, point_, ObjectRef{}, create_plane(1, make_axis(Vec3{}, kZ)));
        associate_center_marks();
        // Not an ASSERT, since a fatal assertion cannot be used in a function that returns a
        // value.
        EXPECT_EQ(record(mark_).object.serial, cylinder_.serial);
        return cylinder_;
    }

    // The shift is added to where the point is now, so several calls add up.
    void move_centre(Vec3 by) {
        Vec3 p;
        get_point(&point_, &p);
        p = vec_add(p, by);
        set_point(&point_, &p);
    }

    // Needs tie_to_cylinder first, which fills cylinder_. Both radii are set alike so that they
    // stay equal.
    void set_radius(double r) {
        CylinderRecord c;
        get_cylinder(&cylinder_, &c);
        c.radius1 = c.radius2 = r;
        set_cylinder(&cylinder_, &c);
    }

    // The buffer has room for n segments and is then cut to the count returned, so the size of the
    // result is the number of segments given.
    std::vector<Axis> segments(std::int32_t n = 6) {
        std::vector<Axis> out(static_cast<std::size_t>(n));
        out.resize(static_cast<std::size_t>(get_center_mark_segments(mark_, n, out.data())));
        return out;
    }

    // Drawn line k of the mark, moved by the shift.
    void expect_drawn(const std::vector<Axis>& got, Vec3 shift, const char* what) {
        // Goes through the segments it was given, so an empty list passes; tests that need all six
        // check the size themselves. A segment's direction is the whole way from start to end, not
        // a unit vector.
        const EntityRecord& r = record(mark_);
        for (std::size_t k = 0; k < got.size(); ++k) {
            const Vec3 s = vec_add(r.vertices.vertex_points[k], shift);
            const Vec3 e = vec_add(r.vertices.vertex_points_2[k], shift);
            EXPECT_TRUE(near(got[k].point, s)) << what << " line " << k << " starts at " << text(got[k].point);
            EXPECT_TRUE(near(vec_add(got[k].point, got[k].direction), e)) << what << " line " << k;
        }
    }

    std::int32_t mark_ = 0;
    ObjectRef point_{};
    ObjectRef cylinder_{};
};

TEST_F(CentreMarkSegmentsTest, MarkOnItsPointFollowsTheCentre) {
    expect_drawn(segments(), {}, "unmoved");
    ASSERT_EQ(segments().size(), 6u);
    // A shift below the length tolerance counts as no move, so the lines come back exactly as
    // drawn.
    move_centre({geometry_tolerances().lo_length / 2, 0, 0});
    expect_drawn(segments(), {}, "moved by half the tolerance");
    // The expected shift is 2 plus the earlier half tolerance: it is measured from the drawn
    // position, not from the last call.
    move_centre({2, 0, 0});
    // The centre lines of a mark still on its point keep their drawn length.
    expect_drawn(segments(), {2 + geometry_tolerances().lo_length / 2, 0, 0}, "moved");
    EXPECT_EQ(segments(2).size(), 2u) << "at most n";
}

TEST_F(CentreMarkSegmentsTest, CentreLinesReachTheCylindersRadius) {
    tie_to_cylinder();
    expect_drawn(segments(), {}, "radius as drawn");
    // Each centre line keeps its start at 2 and gets length 12 - 1 = 11, so it now ends at 13
    // instead of 11.
    set_radius(12);
    const auto got = segments();
    ASSERT_EQ(got.size(), 6u);
    expect_drawn({got[0], got[1]}, {}, "the cross");
    const EntityRecord& r = record(mark_);
    for (std::size_t k = 2; k < 6; ++k) {
        EXPECT_TRUE(near(got[k].point, r.vertices.vertex_points[k])) << k;
        EXPECT_NEAR(vec_length(got[k].direction), 11.0, 1e-9) << "radius less half the cross, line " << k;
    }
    // Here radius less half the cross is 0.5 - 1 = -0.5. The length stops at zero instead of
    // turning the line round, and all six segments are still returned.
    set_radius(0.5);
    const auto small = segments();
    ASSERT_EQ(small.size(), 6u);
    for (std::size_t k = 2; k < 6; ++k)
        EXPECT_NEAR(vec_length(small[k].direction), 0.0, 1e-12)
            << "no centre line within a cylinder smaller than the cross";
}

TEST_F(CentreMarkSegmentsTest, MarkTurnsWithItsPlane) {
    EntityRecord& r = record(mark_);
    // The mark's planes are set by hand: surface_1 faces along x and is the one turned below,
    // while dimension_plane faces along z.
    r.surface_1 = create_plane(1, make_axis(Vec3{}, Vec3{1, 0, 0}));
    r.dimension_plane = create_plane(1, make_axis(Vec3{}, kZ));
    move_centre({2, 0, 0});
    PlaneValue turned = make_axis(Vec3{}, Vec3{std::cos(M_PI / 6), std::sin(M_PI / 6), 0});
    // Changes the value of the same plane object, so the record still refers to it and sees the
    // new direction.
    set_plane(&r.surface_1, &turned);
    const auto got = segments();
    ASSERT_EQ(got.size(), 6u);
    // Moved to the new centre, then turned 30 degrees about it.
    const Vec3 centre{2, 0, 0};
    for (std::size_t k = 0; k < got.size(); ++k) {
        const Vec3 s = vec_add(r.vertices.vertex_points[k], centre);
        const Vec3 d = vec_sub(s, centre);
        const Vec3 want{centre.x + d.x * std::cos(M_PI / 6) - d.y * std::sin(M_PI / 6),
                        centre.y + d.x * std::sin(M_PI / 6) + d.y * std::cos(M_PI / 6), 0};
        EXPECT_TRUE(near(got[k].point, want))
            << "line " << k << " starts at " << text(got[k].point) << ", not " << text(want);
    }
}

TEST_F(CentreMarkSegmentsTest, NoSegmentsWithoutLinesOrObject) {
    Axis out[6];
    // Indices run from 1 to entity_count(), so these two calls try the values just outside either
    // end.
    EXPECT_EQ(get_center_mark_segments(0, 6, out), 0);
    EXPECT_EQ(get_center_mark_segments(entity_count() + 1, 6, out), 0);
    // The mark still has its six lines here; an empty object alone is enough to give no segments.
    record(mark_).object = ObjectRef{};
    EXPECT_EQ(get_center_mark_segments(mark_, 6, out), 0);
}

// The whole road: the mark tied at the load, the cylinder grown and moved,
// and the drawing's lines rewritten by the write-back pass.
TEST_F(CentreMarkSegmentsTest, WriteBackRedrawsTheMarkAroundTheChangedCircle) {
    tie_to_cylinder();
    set_radius(12);
    move_centre({2, 0, 0});
    record(mark_).changed = 1;
    write_center_marks();
    const EntityRecord& r = record(mark_);
    const Vec3 starts[6] = {{1, 0, 0}, {2, -1, 0}, {4, 0, 0}, {0, 0, 0}, {2, 2, 0}, {2, -2, 0}};
    const Vec3 ends[6] = {{3, 0, 0}, {2, 1, 0}, {15, 0, 0}, {-11, 0, 0}, {2, 13, 0}, {2, -13, 0}};
    for (std::int32_t k = 0; k < 6; ++k) {
        ads_name name{r.vertices.vertex_names[k].words[0], r.vertices.vertex_names[k].words[1]};
        resbuf* list = ads_entget(name);
        ASSERT_NE(list, nullptr) << k;
        const resbuf* a = find_group(list, 10);
        const resbuf* b = find_group(list, 11);
        ASSERT_TRUE(a != nullptr && b != nullptr) << k;
        // The coordinates are copied out before ads_relrb, because a and b point into the list
        // that it frees.
        const Vec3 s{a->resval.rpoint[0], a->resval.rpoint[1], a->resval.rpoint[2]};
        const Vec3 e{b->resval.rpoint[0], b->resval.rpoint[1], b->resval.rpoint[2]};
        ads_relrb(list);
        EXPECT_TRUE(near(s, starts[k])) << "line " << k << " starts at " << text(s);
        EXPECT_TRUE(near(e, ends[k])) << "line " << k << " ends at " << text(e);
    }
}

}  // namespace
}  // namespace kv::test
