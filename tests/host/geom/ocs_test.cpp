// The arbitrary-axis rule over a table of normals (both sides of the 1/64
// threshold, both directions of Z, a general direction and a normal without
// a direction) and the UCS frame from its directions.
#include "host/geom/frame.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace {

using host::Frame;
using host::Vec3;

void expect_near(const Vec3& got, const Vec3& want, const char* what) {
    EXPECT_NEAR(got.x, want.x, 1e-12) << what;
    EXPECT_NEAR(got.y, want.y, 1e-12) << what;
    EXPECT_NEAR(got.z, want.z, 1e-12) << what;
}

TEST(OcsFrame, AxesForATableOfNormals) {
    const double below = 0.99 / 64.0;
    const double above = 1.01 / 64.0;
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double r3 = 1.0 / std::sqrt(3.0);
    struct Case {
        const char* name;
        Vec3 normal;
        Vec3 x;  // the expected X axis; Z is the unit normal (or +Z)
        Vec3 z;
    };
    // Near the Z axis the X axis is world Y x N, elsewhere world Z x N.
    auto wy_x = [](Vec3 n) { return Vec3{0, 1, 0}.cross(n.unit()).unit(); };
    auto wz_x = [](Vec3 n) { return Vec3{0, 0, 1}.cross(n.unit()).unit(); };
    const Case cases[] = {
        {"+Z", {0, 0, 1}, {1, 0, 0}, {0, 0, 1}},
        {"-Z mirrors X", {0, 0, -1}, {-1, 0, 0}, {0, 0, -1}},
        {"+Z not unit", {0, 0, 5}, {1, 0, 0}, {0, 0, 1}},
        {"nx just below", {below, 0, 1}, wy_x({below, 0, 1}), Vec3{below, 0, 1}.unit()},
        {"nx just above", {above, 0, 1}, wz_x({above, 0, 1}), Vec3{above, 0, 1}.unit()},
        {"ny just below", {0, below, 1}, wy_x({0, below, 1}), Vec3{0, below, 1}.unit()},
        {"ny just above", {0, above, 1}, wz_x({0, above, 1}), Vec3{0, above, 1}.unit()},
        {"world X", {1, 0, 0}, {0, 1, 0}, {1, 0, 0}},
        {"general", {1, 1, 1}, {-std::sqrt(0.5), std::sqrt(0.5), 0}, {r3, r3, r3}},
        {"zero is world", {0, 0, 0}, {1, 0, 0}, {0, 0, 1}},
        {"not finite is world", {nan, 0, 1}, {1, 0, 0}, {0, 0, 1}},
    };
    for (const Case& c : cases) {
        const Frame f = host::ocs_frame(c.normal);
        expect_near(f.x_axis, c.x, c.name);
        expect_near(f.z_axis, c.z, c.name);
        // Right-handed and orthonormal: Y = Z x X.
        expect_near(f.y_axis, c.z.cross(c.x), c.name);
        expect_near(f.origin, {0, 0, 0}, c.name);
    }
    // The threshold is on the unit normal: x = 1/64 with z = 1 is below it
    // once normalised, and picks the world-Y branch.
    EXPECT_NEAR(host::ocs_frame({1.0 / 64.0, 0, 1}).x_axis.y, 0.0, 1e-12);
}

TEST(OcsFrame, PointsAndVectorsRoundTrip) {
    Frame f = host::ocs_frame({0.3, -0.4, 0.5});
    f.origin = {10, 20, 30};
    const Vec3 p{1.5, -2.25, 4};
    expect_near(f.to_local(f.to_world(p)), p, "point");
    expect_near(f.vector_to_local(f.vector_to_world(p)), p, "vector");
    expect_near(f.to_world({0, 0, 0}), f.origin, "origin");
    expect_near(f.vector_to_world({0, 0, 0}), {0, 0, 0}, "zero vector");
}

TEST(UcsFrame, FromDirectionsAndDegenerateCases) {
    const Frame turned = host::ucs_frame({1, 2, 3}, {0, 2, 0}, {-1, 1, 0});
    expect_near(turned.x_axis, {0, 1, 0}, "x");
    expect_near(turned.y_axis, {-1, 0, 0}, "y");
    expect_near(turned.z_axis, {0, 0, 1}, "z");
    expect_near(turned.origin, {1, 2, 3}, "origin");
    // No X direction, or Y along X: the world axes at the given origin.
    for (const Frame& f :
         {host::ucs_frame({4, 5, 6}, {0, 0, 0}, {0, 1, 0}), host::ucs_frame({4, 5, 6}, {0, 1, 0}, {0, 3, 0})}) {
        expect_near(f.x_axis, {1, 0, 0}, "degenerate x");
        expect_near(f.z_axis, {0, 0, 1}, "degenerate z");
        expect_near(f.origin, {4, 5, 6}, "degenerate origin");
    }
}

}  // namespace
