// The index of planes by distance from a point: every plane whose saved
// value lies within a band of distances from a point is named (planes
// through one point at many angles, parallel planes drawn either way,
// planes whose normals differ by rounding), named once and in list order,
// and a point far from every plane names none.
#include "constraints/relations/plane_distance_index.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <vector>

#include "constraints/curves/counted_refs.h"
#include "foundation/geometry/plane_geometry.h"
#include "model/object_registry.h"
#include "model/objects/construction_helpers.h"
#include "tests/support/drawing/completion_fixture.h"

namespace kv::test {
namespace {

using kvtest::line;

class PlaneDistanceIndexTest : public CompletionTest {};

TEST_F(PlaneDistanceIndexTest, EveryPlaneInTheBandIsNamedOnceInListOrder) {
    std::vector<kvtest::Groups> entities;
    for (int k = 0; k < 24; ++k) {
        const double a = 3.14159265358979 * k / 24;
        entities.push_back(
            line("", "0", 50 - 30 * std::cos(a), 50 - 30 * std::sin(a), 50 + 30 * std::cos(a), 50 + 30 * std::sin(a)));
    }
    for (int k = 0; k < 12; ++k) {
        const double y = 7.0 * k;
        // Parallel, drawn either way, the slant differing by rounding only.
        entities.push_back(k % 2 == 0 ? line("", "0", 0, y, 100, y + 10 + 1e-12 * k)
                                      : line("", "0", 100, y + 10, 0, y));
    }
    load(kvtest::entities_drawing(entities));
    CountedRefs planes;
    std::int32_t cursor = 0;
    ObjectRef plane;
    while (next_object_of_type(ModelType::PLANE, &cursor, &plane) == 1) planes.append(plane);
    planes.append(ObjectRef{});  // a null entry is never named
    ASSERT_GT(planes.count(), 40);
    const PlaneDistanceIndex index(planes.count(), planes.data());

    std::uint32_t seed = 11;
    const auto next = [&seed] {
        seed = seed * 1664525u + 1013904223u;
        return static_cast<double>(seed >> 8) / 16777216.0;
    };
    for (int q = 0; q < 200; ++q) {
        const Vec3 p = make_vec(-20 + 140 * next(), -20 + 140 * next(), 0);
        const double lo = q % 3 == 0 ? 0.0 : 10 * next();
        const double hi = lo + (q % 2 == 0 ? 1e-4 : 5 * next());
        const std::vector<std::int32_t> named = index.within(p, lo, hi);
        ASSERT_TRUE(std::is_sorted(named.begin(), named.end()));
        ASSERT_EQ(std::adjacent_find(named.begin(), named.end()), named.end());
        for (std::int32_t k = 1; k <= planes.count(); ++k) {
            if (planes[k].serial == 0) {
                EXPECT_FALSE(std::binary_search(named.begin(), named.end(), k));
                continue;
            }
            const PlaneValue v = saved_plane(planes[k]);
            const double d = std::fabs(signed_plane_distance(p, v.point, v.direction));
            if (d >= lo && d <= hi) {
                EXPECT_TRUE(std::binary_search(named.begin(), named.end(), k))
                    << "plane " << k << " at " << d << " from query " << q;
            }
        }
    }
    // A point on a plane's own band edge, exactly: the tangent case.
    const PlaneValue first = saved_plane(planes[1]);
    const Vec3 off = vec_add(first.point, vec_scale(first.direction, 5.0));
    const std::vector<std::int32_t> at_five = index.within(off, 5.0, 5.0);
    EXPECT_TRUE(std::binary_search(at_five.begin(), at_five.end(), 1));
    EXPECT_TRUE(index.within(make_vec(1e6, -1e6, 1e6), 0.0, 1.0).empty()) << "far from every plane";
}

}  // namespace
}  // namespace kv::test
