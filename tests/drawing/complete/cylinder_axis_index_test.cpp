// The index of cylinder axes answers what a scan of every cylinder in
// registry order answers: the first cylinder a line runs along at its radius,
// for axes parallel, opposite, nearly parallel and across the line.
#include "drawing/complete/cylinder_axis_index.h"

#include <gtest/gtest.h>

#include <cmath>
#include <random>
#include <vector>

#include "foundation/geometry/geometry_tolerances.h"
#include "foundation/geometry/line_plane_helpers.h"
#include "model/evaluation.h"
#include "model/object_registry.h"
#include "model/object_types.h"
#include "tests/support/model/object_fixture.h"

namespace kv::test {
namespace {

class CylinderAxisIndexTest : public ObjectTest {};

std::int32_t first_by_scan(const LineValue& line) {
    std::int32_t cursor = 0;
    ObjectRef cylinder;
    while (next_object_of_type(ModelType::CYLINDER, &cursor, &cylinder) != 0) {
        if (axes_at_distance(line, eval_cylinder(cylinder)) == 1) return cylinder.serial;
    }
    return 0;
}

// A line along d through a point at a lattice distance from a lattice
// centre, across d (its cross with `side`), so that it often lies on the
// side of a cylinder whose centre and radius are on the same lattice.
LineValue line_beside_lattice(std::mt19937& random, const Vec3& d, const Vec3& side) {
    std::uniform_int_distribution<int> lattice(0, 3);
    const Vec3 across = vec_normalize(vec_cross(d, side));
    const Vec3 point = vec_add(make_vec(lattice(random), lattice(random), 0), vec_scale(across, 1 + lattice(random)));
    return LineValue{point, d};
}

TEST_F(CylinderAxisIndexTest, FirstCylinderAlongALineIsTheOneAScanFinds) {
    std::mt19937 random(1214);
    const double sine = geometry_tolerances().angle_sine;
    // Axis directions around a few main ones, some within the angle
    // tolerance of them and some just outside; a few opposite.
    const Vec3 mains[] = {X, Y, Z, make_vec(1, 1, 0)};
    std::uniform_int_distribution<int> pick(0, 3);
    std::uniform_real_distribution<double> unit(-1.0, 1.0);
    const auto direction = [&] {
        Vec3 d = mains[pick(random)];
        const double wobble = (random() % 3 == 0 ? 2.5 : 0.5) * sine;
        d = vec_add(d, make_vec(wobble * unit(random), wobble * unit(random), wobble * unit(random)));
        return random() % 4 == 0 ? vec_scale(d, -1.0) : d;
    };
    // Centres and radii on a small lattice, so that many lines lie on a
    // cylinder's side.
    std::uniform_int_distribution<int> lattice(0, 3);
    for (int i = 0; i < 80; ++i) {
        const Vec3 centre = make_vec(lattice(random), lattice(random), 0);
        const double radius = 1 + lattice(random);
        ObjectRef ref = make_object(ModelType::CYLINDER);
        CylinderRecord c = make_cylinder_record(radius, centre, vec_add(centre, direction()));
        ASSERT_EQ(add_cylinder(&ref, &c), 1);
    }
    CylinderAxisIndex index;
    index.build();
    int found = 0;
    for (int q = 0; q < 400; ++q) {
        const Vec3 d = direction();
        const LineValue line = line_beside_lattice(random, d, random() % 2 == 0 ? Z : X);
        const std::int32_t expected = first_by_scan(line);
        if (expected != 0) ++found;
        CylinderRecord record{};
        const ObjectRef got = index.first_along(line, &record);
        ASSERT_EQ(got.serial, expected) << "line " << q;
        if (expected != 0) {
            EXPECT_EQ(axes_at_distance(line, record), 1);
        }
    }
    EXPECT_GT(found, 20) << "the lines should often lie on a cylinder";
}

// A drawing's cylinders share a few axis directions, so the index holds
// them in a few cells; lines along those directions in either sense, turned
// by up to beyond the angle tolerance, still find what the scan finds.
TEST_F(CylinderAxisIndexTest, CylindersOfAFewDirectionsAreFoundAsAScanFindsThem) {
    const double sine = geometry_tolerances().angle_sine;
    struct Axes {
        const char* name;
        std::vector<Vec3> directions;
    };
    const Axes tables[] = {
        {"along z", {Z}},
        {"along z in both senses", {Z, vec_scale(Z, -1.0)}},
        {"along x and y", {X, Y}},
        {"slanted in the drawing plane", {vec_normalize(make_vec(1, 1, 0))}},
    };
    for (const Axes& table : tables) {
        start_from_module_load();
        init_load_model();
        std::mt19937 random(1218);
        std::uniform_int_distribution<int> lattice(0, 3);
        std::uniform_real_distribution<double> unit(-1.0, 1.0);
        for (int i = 0; i < 30; ++i) {
            const Vec3 centre = make_vec(lattice(random), lattice(random), 0);
            const Vec3 d = table.directions[static_cast<std::size_t>(i) % table.directions.size()];
            ObjectRef ref = make_object(ModelType::CYLINDER);
            CylinderRecord c = make_cylinder_record(1 + lattice(random), centre, vec_add(centre, d));
            ASSERT_EQ(add_cylinder(&ref, &c), 1);
        }
        CylinderAxisIndex index;
        index.build();
        int found = 0;
        for (int q = 0; q < 300; ++q) {
            const Vec3 main = table.directions[static_cast<std::size_t>(q) % table.directions.size()];
            const double wobble = (q % 5 == 0 ? 1.5 : 0.9) * sine;
            Vec3 d = vec_add(main, make_vec(wobble * unit(random), wobble * unit(random), wobble * unit(random)));
            if (q % 2 == 1) d = vec_scale(d, -1.0);
            const LineValue line = line_beside_lattice(random, d, std::fabs(d.z) < 0.9 ? Z : X);
            const std::int32_t expected = first_by_scan(line);
            if (expected != 0) ++found;
            CylinderRecord record{};
            ASSERT_EQ(index.first_along(line, &record).serial, expected) << table.name << ", line " << q;
        }
        EXPECT_GT(found, 10) << table.name << ": the lines should often lie on a cylinder";
    }
}

}  // namespace
}  // namespace kv::test
