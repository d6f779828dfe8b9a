// The UCS frame's objects for a load: the three UCS planes tied to the part
// origin with the point where they meet as the second origin, or the plane
// of the drawing that already is the XY plane; and the test of planes
// parallel to the frame.
#include <gtest/gtest.h>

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

TEST_F(UcsFrameObjects, PlanesParallelToTheFrame) {
    EXPECT_EQ(plane_parallel_to_origin_axes(plane_at(Vec3{3, 0, 0}, X)), 1);
    EXPECT_EQ(plane_parallel_to_origin_axes(plane_at(Vec3{0, 7, 0}, Vec3{0, -1, 0})), 1);
    EXPECT_EQ(plane_parallel_to_origin_axes(plane_at(O, vec_normalize(Vec3{1, 1, 0}))), 0);
    EXPECT_EQ(plane_parallel_to_origin_axes(point_at(O)), 0) << "not a plane";
}

}  // namespace
}  // namespace kv::test
