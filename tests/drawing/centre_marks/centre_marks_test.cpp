// Centre marks read from small drawings and tied to the cylinders through
// their centre: the nearest radius wins, a mark without a cylinder is let
// go, and at write-back a mark's lines are rewritten from its segments or
// erased once when its cylinder has shrunk to nothing.
#include "drawing/centre_marks/centre_marks.h"

#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

#include "drawing/services.h"
#include "model/objects/cylinder_objects.h"
#include "model/objects/plane_objects.h"
#include "model/objects/point_objects.h"
#include "model/value_tables.h"
#include "tests/support/drawing/reader_fixture.h"

namespace kv::test {
namespace {

// A circle of radius r at the origin with a cross of half-size 1 and, when
// asked, two centre lines out to r + 1.
std::vector<kvtest::Groups> marked_circle(double r, bool centre_lines) {
    std::vector<kvtest::Groups> d = {circle_xy(0, 0, r), line_xy(-1, 0, 1, 0), line_xy(0, -1, 0, 1)};
    if (centre_lines) {
        d.push_back(line_xy(2, 0, r + 1, 0));
        d.push_back(line_xy(-2, 0, -r - 1, 0));
    }
    return d;
}

// A cylinder of the radius built on the point, as the completion of arcs
// makes one.
ObjectRef cylinder_on(ObjectRef centre, double radius) {
    Vec3 c;
    get_point(&centre, &c);
    const ObjectRef cylinder = create_cylinder(1, make_cylinder_record(radius, c, vec_add(c, Vec3{0, 0, 1})));
    define_cylinder(cylinder, centre, ObjectRef{}, create_plane(1, make_axis(c, Vec3{0, 0, 1})));
    return cylinder;
}

Vec3 line_start(const ads_name name, bool* live) {
    resbuf* list = ads_entget(name);
    *live = list != nullptr;
    const resbuf* start = list != nullptr ? find_group(list, 10) : nullptr;
    const Vec3 p =
        start != nullptr ? Vec3{start->resval.rpoint[0], start->resval.rpoint[1], start->resval.rpoint[2]} : Vec3{};
    ads_relrb(list);
    return p;
}

class CentreMarksTest : public ReaderTest {
protected:
    void TearDown() override {
        uninstall_drawing_services();
        ReaderTest::TearDown();
    }

    // Reads the drawing (the circle comes first) and answers the mark's index.
    std::int32_t read_mark(const std::vector<kvtest::Groups>& drawing) {
        open_entities(drawing);
        read_all(read_by_kind);
        for (std::int32_t i = 1; i <= entity_count(); ++i)
            if (record(i).kind == EntityKind::CENTRE_MARK) return i;
        ADD_FAILURE() << "no centre mark read";
        return 0;
    }
};

TEST_F(CentreMarksTest, MarkIsTiedToTheCylinderOfItsSize) {
    struct Case {
        const char* what;
        std::vector<double> radii;  // cylinders on the centre, in registry order
        int taken;                  // which one the mark gets; -1 none
    };
    const Case cases[] = {
        {"the one cylinder", {10}, 0},
        {"the nearer of two concentric ones", {12, 10.2, 7}, 1},
        {"two of its size: the first", {10, 10}, 0},
        {"on a tie the first", {9, 11}, 0},
        {"any cylinder rather than none", {40}, 0},
        {"no cylinder through the centre", {}, -1},
    };
    for (const Case& c : cases) {
        reset();
        const std::int32_t mark = read_mark(marked_circle(10, true));
        ASSERT_EQ(record(mark).vertices.vertex_count, 4) << c.what;
        EXPECT_DOUBLE_EQ(centre_mark_size(mark), 10.0) << c.what << ": third line 9 plus half the cross";
        std::vector<ObjectRef> cylinders;
        for (const double r : c.radii) cylinders.push_back(cylinder_on(record(mark).object, r));
        // A cylinder elsewhere never takes the mark.
        const ObjectRef elsewhere = create_point(1, Vec3{50, 0, 0});
        cylinder_on(elsewhere, 10);
        associate_center_marks();
        const EntityRecord& r = record(mark);
        if (c.taken < 0) {
            EXPECT_EQ(r.object.serial, 0) << c.what;
            EXPECT_EQ(r.changed, 1) << c.what;
            continue;
        }
        EXPECT_EQ(r.object.serial, cylinders[static_cast<std::size_t>(c.taken)].serial) << c.what;
        EXPECT_EQ(r.changed, 0) << c.what;
    }
}

TEST_F(CentreMarksTest, CrossAloneKeepsItsPoint) {
    const std::int32_t mark = read_mark(marked_circle(10, false));
    const ObjectRef point = record(mark).object;
    cylinder_on(point, 10);
    associate_center_marks();
    EXPECT_EQ(record(mark).object.serial, point.serial);
    EXPECT_EQ(object_type(record(mark).object), ModelType::POINT);
    EXPECT_EQ(record(mark).changed, 0);
}

// The write-back moves each line of the mark to its segment; the segments
// here are the drawn lines moved by (5, 0, 0).
TEST_F(CentreMarksTest, ChangedMarkIsRewrittenFromItsSegments) {
    const std::int32_t mark = read_mark(marked_circle(10, true));
    centre_mark_services().segments = [](std::int32_t index, std::int32_t n, Axis* out) {
        const EntityRecord& r = *entity_record(index);
        const std::int32_t count = std::min(n, r.vertices.vertex_count - 1);  // the last line is left out
        for (std::int32_t k = 0; k < count; ++k)
            out[k] = Axis{vec_add(r.vertices.vertex_points[k], Vec3{5, 0, 0}),
                          vec_sub(r.vertices.vertex_points_2[k], r.vertices.vertex_points[k])};
        return count;
    };
    record(mark).changed = 1;
    write_center_marks();
    const EntityRecord& r = record(mark);
    for (std::int32_t k = 0; k < r.vertices.vertex_count; ++k) {
        ads_name name{r.vertices.vertex_names[k].words[0], r.vertices.vertex_names[k].words[1]};
        bool live = false;
        const Vec3 start = line_start(name, &live);
        ASSERT_TRUE(live) << k;
        const double moved = k < r.vertices.vertex_count - 1 ? 5.0 : 0.0;
        EXPECT_NEAR(start.x, r.vertices.vertex_points[k].x + moved, 1e-9) << "line " << k;
        EXPECT_NEAR(start.y, r.vertices.vertex_points[k].y, 1e-9) << "line " << k;
    }
    EXPECT_EQ(write_center_mark(mark), 1);
    EXPECT_EQ(write_center_mark(mark - 1), 0) << "the circle's record is not a mark";
}

TEST_F(CentreMarksTest, MarkOfAVanishedCylinderIsErasedOnce) {
    const std::int32_t mark = read_mark(marked_circle(10, true));
    const ObjectRef cylinder = cylinder_on(record(mark).object, 10);
    associate_center_marks();
    CylinderRecord value;
    ObjectRef key = cylinder;
    ASSERT_EQ(get_cylinder(&key, &value), 1);
    value.radius1 = value.radius2 = 0.0;
    set_cylinder(&key, &value);
    record(mark).changed = 1;
    for (int pass = 0; pass < 2; ++pass) {  // a second write-back brings nothing back
        write_center_marks();
        const EntityRecord& r = record(mark);
        for (std::int32_t k = 0; k < r.vertices.vertex_count; ++k) {
            ads_name name{r.vertices.vertex_names[k].words[0], r.vertices.vertex_names[k].words[1]};
            bool live = true;
            line_start(name, &live);
            EXPECT_FALSE(live) << "pass " << pass << " line " << k;
        }
    }
}

}  // namespace
}  // namespace kv::test
