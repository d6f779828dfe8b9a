// The UCS frame's objects for a load: the three UCS planes tied to the part
// origin with the point where they meet as the second origin, or the plane
// of the drawing that already is the XY plane; and the test of planes
// parallel to the frame.
#include <gtest/gtest.h>

#include "host/sysvars/sysvar_table.h"
#include "host_drawing_fixture.h"
#include "model/objects/plane_chains.h"

namespace kv::test {
namespace {

class UcsFrameObjects : public HostDrawingTest {
protected:
    UcsFrameObjects() : HostDrawingTest("UcsFrameObjects") {}
};

TEST_F(UcsFrameObjects, TheThreePlanesAndTheirCornerBecomeTheSecondOrigin) {
    const ObjectRef xy = make_ucs_frame_objects();
    ASSERT_EQ(object_type(xy), ModelType::PLANE);
    expect_near(Z, eval_plane(xy).direction);
    const PartOrigin& origin = second_origin();
    ASSERT_EQ(origin.set, 1);
    EXPECT_EQ(origin.planes[2].serial, xy.serial);
    expect_near(X, eval_plane(origin.planes[0]).direction);
    expect_near(Y, eval_plane(origin.planes[1]).direction);
    ASSERT_EQ(object_type(origin.point), ModelType::POINT);
    expect_near(O, eval_point(origin.point));

    // A second load finds the XY plane and makes nothing new.
    const std::int32_t used = registry_used();
    EXPECT_EQ(make_ucs_frame_objects().serial, xy.serial);
    EXPECT_EQ(registry_used(), used);
}

TEST_F(UcsFrameObjects, PlanesThatMeetInNoSinglePointMakeNoCorner) {
    // A damaged UCS whose Y axis lies on or all but on its X axis: its YZ,
    // XZ and XY planes through (5, 5, 5) meet in no single point. (Axes of
    // unit length a hair apart are squared up when the frame is captured;
    // axes written at another length are not.)
    const Vec3 x = vec_normalize(Vec3{1, 1, 1});
    const Vec3 aside = vec_normalize(Vec3{1, -1, 0});
    struct Case {
        const char* what;
        Vec3 xdir, ydir;
    };
    const Case cases[] = {
        {"one direction", x, x},
        {"1e-13 apart", vec_scale(x, 1000.0), vec_scale(vec_normalize(vec_add(x, vec_scale(aside, 1e-13))), 1000.0)},
    };
    const auto points = [] {
        std::int32_t cursor = 0, n = 0;
        ObjectRef p;
        while (next_object_of_type(ModelType::POINT, &cursor, &p) == 1) ++n;
        return n;
    };
    for (const Case& c : cases) {
        start_from_module_load();
        ObjectTest::start_model();
        set_registry_current_model(1);
        host::sysvar_set("UCSORG", host::VarValue::of_point(5, 5, 5), true, false);
        host::sysvar_set("UCSXDIR", host::VarValue::of_point(c.xdir.x, c.xdir.y, c.xdir.z), true, false);
        host::sysvar_set("UCSYDIR", host::VarValue::of_point(c.ydir.x, c.ydir.y, c.ydir.z), true, false);
        reset_ucs_frame();
        save_restore_ucs_frame(1);
        const ObjectRef xy = make_ucs_frame_objects();
        ASSERT_EQ(object_type(xy), ModelType::PLANE) << c.what;
        EXPECT_EQ(points(), 0) << c.what << ": no point where the planes' direction points";
        EXPECT_EQ(second_origin().set, 0) << c.what;
        EXPECT_EQ(second_origin().point.serial, 0) << c.what;
    }
}

TEST_F(UcsFrameObjects, PlanesParallelToTheFrame) {
    EXPECT_EQ(plane_parallel_to_origin_axes(plane_at(Vec3{3, 0, 0}, X)), 1);
    EXPECT_EQ(plane_parallel_to_origin_axes(plane_at(Vec3{0, 7, 0}, Vec3{0, -1, 0})), 1);
    EXPECT_EQ(plane_parallel_to_origin_axes(plane_at(O, vec_normalize(Vec3{1, 1, 0}))), 0);
    EXPECT_EQ(plane_parallel_to_origin_axes(point_at(O)), 0) << "not a plane";
}

}  // namespace
}  // namespace kv::test
