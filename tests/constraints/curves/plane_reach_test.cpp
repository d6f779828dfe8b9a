// The planes by normal and offset: on random planes and degenerate sets
// (many coincident, many through one point at every angle, normals not of
// unit length, values not finite), with planes added after queries were
// answered, every plane the distance test takes is among the answer; and a
// query among many parallel planes is answered by the few near it.
#include "constraints/curves/plane_reach.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <random>
#include <string>
#include <vector>

#include "foundation/geometry/plane_geometry.h"
#include "foundation/geometry/vectors.h"

namespace kv {
namespace {

constexpr double kPi = 3.14159265358979323846;

struct Plane {
    std::int32_t id;
    PlaneValue value;
};

// The distance test the step makes: the normal as stored.
bool within(const PlaneValue& plane, Vec3 p, double reach) {
    return std::fabs(signed_plane_distance(p, plane.point, plane.direction)) <= reach;
}

std::vector<Plane> planes_of(const std::string& what, std::mt19937& rng) {
    std::uniform_real_distribution<double> place(-300.0, 300.0), turn(0.0, 2 * kPi), unit(-1.0, 1.0);
    std::vector<Plane> out;
    // The normal kept as given, of unit length or not.
    const auto add = [&](Vec3 p, Vec3 n) { out.push_back({static_cast<std::int32_t>(out.size()) + 1, Axis{p, n}}); };
    for (int i = 0; i < 500; ++i) {
        const Vec3 p = make_vec(place(rng), place(rng), 0);
        if (what == "random") {
            const double a = turn(rng);
            add(p, i % 3 == 0 ? make_vec(1, 0, 0) : make_vec(std::cos(a), std::sin(a), 0));
        } else if (what == "coincident") {
            add(make_vec(5, 5, 0), i % 2 == 0 ? make_vec(0, 1, 0) : make_vec(0, -1, 0));
        } else if (what == "star") {
            add(make_vec(0, 0, 0), make_vec(std::cos(kPi * i / 500), std::sin(kPi * i / 500), 0));
        } else if (what == "skewed") {
            add(p, make_vec(2.5 * unit(rng), 0.3 * unit(rng), unit(rng)));
        }
    }
    return out;
}

TEST(PlaneReach, EveryPlaneWithinReachIsAnswered) {
    std::mt19937 rng(5);
    std::uniform_real_distribution<double> place(-400.0, 400.0), reach(0.0, 30.0);
    for (const std::string what : {"random", "coincident", "star", "skewed"}) {
        SCOPED_TRACE(what);
        std::vector<Plane> planes = planes_of(what, rng);
        // A plane that is not finite is answered by every query.
        planes.push_back({9001, make_axis(make_vec(NAN, 0, 0), make_vec(1, 0, 0))});
        PlaneReach index;
        std::vector<Plane> added;
        const auto check = [&](int queries) {
            for (int k = 0; k < queries; ++k) {
                const Vec3 p = k == 0 ? make_vec(5, 5, 0) : make_vec(place(rng), place(rng), 0);
                const double r = k == 1 ? 0.0 : reach(rng);
                const std::vector<std::int32_t> got = index.within(p, r);
                ASSERT_TRUE(std::is_sorted(got.begin(), got.end()));
                for (const Plane& plane : added) {
                    if (plane.id == 9001 || within(plane.value, p, r)) {
                        EXPECT_TRUE(std::binary_search(got.begin(), got.end(), plane.id))
                            << "plane " << plane.id << " missed from " << p.x << "," << p.y << " within " << r;
                    }
                }
            }
        };
        // Half the planes, then the rest one by one among the queries, as a
        // walk that makes planes adds them.
        const std::size_t half = planes.size() / 2;
        for (std::size_t i = 0; i < half; ++i) {
            index.add(planes[i].id, planes[i].value);
            added.push_back(planes[i]);
        }
        check(100);
        for (std::size_t i = half; i < planes.size(); ++i) {
            index.add(planes[i].id, planes[i].value);
            added.push_back(planes[i]);
            if (i % 50 == 0) check(5);
        }
        check(100);
        EXPECT_EQ(index.within(make_vec(NAN, 0, 0), 1.0).size(), planes.size())
            << "a point that is not finite answers every plane";
    }
}

TEST(PlaneReach, AQueryAmongManyParallelPlanesIsAnsweredByFew) {
    PlaneReach index;
    for (int i = 0; i < 5000; ++i) index.add(i + 1, make_axis(make_vec(0, i, 0), make_vec(0, 1, 0)));
    for (int i = 0; i < 5000; ++i) index.add(5001 + i, make_axis(make_vec(i, 0, 0), make_vec(-1, 0, 0)));
    const std::vector<std::int32_t> got = index.within(make_vec(2500.2, 1000.2, 0), 0.5);
    EXPECT_EQ(got, (std::vector<std::int32_t>{1001, 7501}));
}

}  // namespace
}  // namespace kv
