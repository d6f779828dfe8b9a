// The index of planes by direction: a visit hands out the planes of the
// asked classes that are parallel to a direction in registry order, each
// once, as a scan of every plane finds them; also after planes change
// construction (and so class) and after planes are made past the build.
#include "model/objects/plane_directions.h"

#include <cmath>
#include <numbers>
#include <random>
#include <vector>

#include "foundation/geometry/vectors.h"
#include "model/object_registry.h"
#include "model/objects/construction_helpers.h"
#include "model/objects/plane_objects.h"
#include "tests/support/model/object_fixture.h"

namespace kv::test {
namespace {

constexpr double kTol = 0.0175;

// Turned or carried planes, free planes, the rest in no class.
int class_of(ObjectRef plane) {
    const std::int32_t code = object_construction(plane);
    if (code == PLANE_TURNED || code == PLANE_CARRIED) return 0;
    if (code == CONSTRUCTION_UNDEFINED) return 2;
    return -1;
}

Vec3 at_angle(double a, double tilt) {
    return Vec3{std::cos(a) * std::cos(tilt), std::sin(a) * std::cos(tilt), std::sin(tilt)};
}

class PlaneDirections : public ObjectTest {
protected:
    void SetUp() override {
        ObjectTest::SetUp();
        set_registry_current_model(1);
    }

    // The planes the index hands out that are parallel, and those a scan
    // of every plane finds, for one direction and set of classes.
    static void expect_scan_order(PlaneDirectionIndex& index, Vec3 direction, unsigned classes) {
        std::vector<std::int32_t> visited;
        ASSERT_TRUE(index.visit_parallel(direction, kTol, classes, [&](ObjectRef p) {
            if (directions_parallel(stored_plane(p).direction, direction, kTol) == 1) visited.push_back(p.serial);
            return true;
        }));
        std::vector<std::int32_t> scanned;
        std::int32_t cursor = 0;
        ObjectRef p;
        while (next_object_of_type(ModelType::PLANE, &cursor, &p) == 1) {
            const int c = class_of(p);
            if (c >= 0 && ((classes >> c) & 1U) != 0 &&
                directions_parallel(stored_plane(p).direction, direction, kTol) == 1)
                scanned.push_back(p.serial);
        }
        EXPECT_EQ(visited, scanned);
    }
};

TEST_F(PlaneDirections, VisitsWhatAScanOfEveryPlaneFindsInRegistryOrder) {
    std::mt19937 gen(5);
    std::uniform_real_distribution<double> unit(0.0, 1.0);
    std::vector<ObjectRef> planes;
    // Normals spread densely over a half turn about z (hundreds within the
    // tolerance of each other), repeated ones, and scattered tilted ones.
    for (int i = 0; i < 600; ++i) {
        Vec3 n = at_angle(std::numbers::pi * i / 600, 0.0);
        if (i % 50 == 0) n = Vec3{0, 0, 1};
        if (i % 7 == 3) n = at_angle(unit(gen) * 2 * std::numbers::pi, (unit(gen) - 0.5) * 3);
        if (i % 11 == 5) n = vec_scale(n, -2.5);
        planes.push_back(plane_at(Vec3{unit(gen) * 10, unit(gen) * 10, 0}, n));
    }
    PlaneDirectionIndex index;
    index.build(kTol, class_of, [] { return std::uint64_t{1}; });
    ASSERT_TRUE(index.built());

    std::vector<Vec3> queries;
    for (int q = 0; q < 60; ++q)
        queries.push_back(at_angle(unit(gen) * 2 * std::numbers::pi, q % 5 == 0 ? unit(gen) : 0.0));
    queries.push_back(Vec3{0, 0, -3});
    const auto check_all = [&](const char* when) {
        SCOPED_TRACE(when);
        for (const Vec3& d : queries)
            for (const unsigned classes : {1U, 4U, 5U}) expect_scan_order(index, d, classes);
    };
    check_all("as built");

    // Some free planes become offsets (no class), some turned (class 0);
    // planes made after the build join; the index follows the registry's
    // note of changed constructions and the serial counters.
    for (std::size_t k = 0; k < planes.size(); k += 3) {
        define_offset_plane(3, planes[k], planes[(k + 1) % planes.size()], value_item(1.0));
    }
    for (std::size_t k = 1; k < planes.size(); k += 9) {
        define_angle_plane(planes[k], planes[(k + 2) % planes.size()], value_item(0.1), ObjectRef{}, ObjectRef{});
    }
    for (int i = 0; i < 40; ++i) planes.push_back(plane_at(Vec3{0, 0, 0}, at_angle(std::numbers::pi * i / 40, 0.0)));
    check_all("after changes");

    // A visit stops at the first plane the caller takes.
    for (const Vec3& d : queries) {
        std::int32_t first_scan = 0;
        std::int32_t cursor = 0;
        ObjectRef p;
        while (first_scan == 0 && next_object_of_type(ModelType::PLANE, &cursor, &p) == 1)
            if (class_of(p) == 2 && directions_parallel(stored_plane(p).direction, d, kTol) == 1) first_scan = p.serial;
        std::int32_t first_visit = 0;
        int after = 0;
        index.visit_parallel(d, kTol, 4U, [&](ObjectRef q) {
            if (first_visit != 0) ++after;
            if (directions_parallel(stored_plane(q).direction, d, kTol) != 1) return true;
            first_visit = q.serial;
            return false;
        });
        EXPECT_EQ(first_visit, first_scan);
        EXPECT_EQ(after, 0);
    }
}

}  // namespace
}  // namespace kv::test
