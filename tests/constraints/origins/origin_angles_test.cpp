// Origin angles of oblique lines: one driving angle for each family of
// parallel or square oblique lines, which turns the whole family when it
// changes; the two angle planes about a point with the cases they refuse;
// and a second run of the pass that finds nothing left to do.
#include "constraints/origins/origin_angles.h"

#include <cmath>
#include <cstdio>
#include <numbers>
#include <random>
#include <vector>

#include "commands/flags/command_layer_state.h"
#include "foundation/geometry/plane_geometry.h"
#include "foundation/geometry/vectors.h"
#include "foundation/runtime/break_gates.h"
#include "foundation/runtime/options_timing.h"
#include "model/entity_table.h"
#include "model/evaluation.h"
#include "model/members.h"
#include "model/object_registry.h"
#include "model/objects/plane_chains.h"
#include "model/objects/plane_objects.h"
#include "model/value_tables.h"
#include "tests/support/commands/loaded_part.h"
#include "tests/support/drawing/completion_fixture.h"
#include "tests/support/dxf_builder.h"
#include "tests/support/model/value_change.h"

namespace kv {
namespace {

using kvtest::line;
using kvtest::records_of;

constexpr double kTol = 1e-6;

// The direction of a line in degrees, from 0 up to 180.
double slope_of(const LineValue& l) {
    double a = std::atan2(l.direction.y, l.direction.x) * 180.0 / std::numbers::pi;
    while (a < 0.0) a += 180.0;
    while (a >= 180.0 - 1e-9) a -= 180.0;
    return a;
}

LineValue line_of(std::int32_t index) { return eval_line(entity_record(index)->object); }

double length_of(const LineValue& l) { return vec_length(l.direction); }

// The origin angle that drives the line's own plane; null when none.
ObjectRef origin_angle_of(std::int32_t index) {
    ObjectRef e1, e2;
    get_end_members(entity_record(index)->object, &e1, &e2);
    const ObjectRef item = plane_dimension_value(e1);
    return get_dimension_value_tag(item) == 15 ? item : ObjectRef{};
}

std::vector<ObjectRef> origin_angles() {
    std::vector<ObjectRef> out;
    std::int32_t cursor = 0;
    ObjectRef item;
    while (next_object_of_type(ModelType::DIMENSION, &cursor, &item) == 1)
        if (get_dimension_value_tag(item) == 15) out.push_back(item);
    return out;
}

// Every line where it was read: its start and end within the tolerance.
void expect_lines_at(const std::vector<LineValue>& read) {
    const auto lines = records_of(EntityKind::LINE);
    ASSERT_EQ(lines.size(), read.size());
    for (std::size_t k = 0; k < lines.size(); ++k) {
        const LineValue now = line_of(lines[k]);
        EXPECT_LE(point_distance(now.point, read[k].point), kTol) << "line " << k;
        EXPECT_LE(point_distance(vec_add(now.point, now.direction), vec_add(read[k].point, read[k].direction)), kTol)
            << "line " << k;
    }
}

std::vector<LineValue> current_lines() {
    std::vector<LineValue> out;
    for (const std::int32_t i : records_of(EntityKind::LINE)) out.push_back(line_of(i));
    return out;
}

class OriginAngles : public kvtest::LoadedPartTest {
protected:
    struct LoadedModel {
        std::vector<std::vector<std::int32_t>> objects;  // serial, type, construction, member serials
        std::vector<double> values;
        std::int32_t oblique = 0, nearest = 0, gates = 0;
    };
    // The drawing loaded with the origin planes searched by the walk.
    LoadedModel load_with(const std::string& drawing, PlaneWalk walk) {
        LoadedModel m;
        origin_plane_walk() = walk;
        run_drawing(drawing, {}, [&m] {
            for (std::int32_t slot = 1; slot <= registry_capacity(); ++slot) {
                const ObjectRef ref = object_ref_at_slot(slot);
                if (ref.serial <= 0) continue;
                std::vector<std::int32_t> row{ref.serial, static_cast<std::int32_t>(object_type(ref)),
                                              object_construction(ref)};
                for (std::int32_t k = 1; k <= member_count(ref); ++k) row.push_back(get_member(k, ref).serial);
                m.objects.push_back(row);
                if (object_type(ref) == ModelType::DIMENSION) m.values.push_back(eval_value(ref).value);
            }
            m.oblique = get_counter(40);
            m.nearest = get_counter(41);
            m.gates = loop_gate_count();
        });
        origin_plane_walk() = PlaneWalk::Indexed;
        return m;
    }
};

// Three parallel lines at 60 degrees and one at 30 degrees, away from the
// drawing's origin.
std::string three_parallel_and_one_at_30() {
    const double rise = 10.0 * std::sqrt(3.0);
    return kvtest::part_drawing({line("", "0", 10, 10, 20, 10 + rise), line("", "0", 30, 10, 40, 10 + rise),
                                 line("", "0", 50, 10, 60, 10 + rise), line("", "0", 10, 50, 10 + rise, 60)});
}

TEST_F(OriginAngles, EachFamilyOfParallelLinesTurnsByItsOwnAngle) {
    run_drawing(three_parallel_and_one_at_30(), {}, [] {
        const auto lines = records_of(EntityKind::LINE);
        ASSERT_EQ(lines.size(), 4u);
        ASSERT_EQ(origin_angles().size(), 2u) << "one angle per family";
        const ObjectRef family = origin_angle_of(lines[0]);
        const ObjectRef single = origin_angle_of(lines[3]);
        ASSERT_NE(family.serial, 0) << "the family's first line carries its angle";
        ASSERT_NE(single.serial, 0);
        EXPECT_EQ(origin_angle_of(lines[1]).serial, 0);
        EXPECT_EQ(origin_angle_of(lines[2]).serial, 0);
        EXPECT_EQ(eval_value(family).dimension_kind, ValueKind::ANGULAR);

        // The unchanged angles rebuild the drawing as it was.
        const std::vector<LineValue> read = current_lines();
        EXPECT_NEAR(slope_of(read[0]), 60.0, kTol);
        EXPECT_NEAR(slope_of(read[3]), 30.0, kTol);
        EXPECT_EQ(test::change_value(family, kvtest::value_of(family)), 0);
        expect_lines_at(read);
        EXPECT_EQ(test::change_value(single, kvtest::value_of(single)), 0);
        expect_lines_at(read);

        // Ten degrees more turn the family about the first line's first
        // point; the three stay parallel, the other line stays.
        const double before = kvtest::value_of(family);
        EXPECT_EQ(test::change_value(family, before + 10.0), 0);
        const std::vector<LineValue> now = current_lines();
        const double turned = slope_of(now[0]);
        EXPECT_NEAR(std::fabs(turned - 60.0), 10.0, kTol);
        EXPECT_NEAR(slope_of(now[1]), turned, kTol);
        EXPECT_NEAR(slope_of(now[2]), turned, kTol);
        EXPECT_LE(point_distance(now[0].point, read[0].point), kTol) << "the pivot stays";
        EXPECT_NEAR(slope_of(now[3]), 30.0, kTol);
        EXPECT_LE(point_distance(now[3].point, read[3].point), kTol);
    });
}

// A rectangle of 40 by 20 turned by 30 degrees: its sides are one family
// (square to one another), tied at every corner to a side of the other
// direction; no dimension names a best side. One angle turns it whole.
TEST_F(OriginAngles, ATurnedRectangleTurnsWholeByOneAngle) {
    const double c = std::sqrt(3.0) / 2.0, s = 0.5;
    auto at = [&](double u, double v) { return std::pair<double, double>{20 + u * c - v * s, 20 + u * s + v * c}; };
    const auto p0 = at(0, 0), p1 = at(40, 0), p2 = at(40, 20), p3 = at(0, 20);
    run_drawing(kvtest::part_drawing({line("", "0", p0.first, p0.second, p1.first, p1.second),
                                      line("", "0", p1.first, p1.second, p2.first, p2.second),
                                      line("", "0", p2.first, p2.second, p3.first, p3.second),
                                      line("", "0", p3.first, p3.second, p0.first, p0.second)}),
                {}, [] {
                    const auto angles = origin_angles();
                    ASSERT_EQ(angles.size(), 1u);
                    const std::vector<LineValue> read = current_lines();
                    EXPECT_EQ(test::change_value(angles[0], kvtest::value_of(angles[0])), 0);
                    expect_lines_at(read);
                    EXPECT_EQ(test::change_value(angles[0], kvtest::value_of(angles[0]) - 15.0), 0);
                    const std::vector<LineValue> now = current_lines();
                    ASSERT_EQ(now.size(), 4u);
                    EXPECT_NEAR(std::fabs(slope_of(now[0]) - 30.0), 15.0, kTol);
                    for (std::size_t k = 0; k < 4; ++k) {
                        const LineValue& a = now[k];
                        const LineValue& b = now[(k + 1) % 4];
                        EXPECT_NEAR(vec_dot(vec_normalize(a.direction), vec_normalize(b.direction)), 0.0, kTol)
                            << "corner " << k << " stays square";
                        EXPECT_LE(point_distance(vec_add(a.point, a.direction), b.point), kTol)
                            << "corner " << k << " stays closed";
                        EXPECT_NEAR(length_of(a), length_of(read[k]), kTol) << "side " << k;
                    }
                });
}

// Lines that already have their angles are passed over: a second run of
// the pass, and the second pass of the load, make nothing.
TEST_F(OriginAngles, RunningThePassAgainMakesNothing) {
    run_drawing(three_parallel_and_one_at_30(), {}, [] {
        const std::int32_t objects = registry_used();
        const std::int32_t counted = get_counter(40);
        constrain_origins(2);
        EXPECT_EQ(registry_used(), objects);
        constrain_origins(1);
        EXPECT_EQ(registry_used(), objects);
        EXPECT_EQ(get_counter(40), counted) << "nothing added to the counter";
        EXPECT_EQ(origin_angles().size(), 2u);
    });
}

// Lines along the axes are not oblique: no angle.
TEST_F(OriginAngles, LinesAlongTheAxesGetNoAngle) {
    run_drawing(kvtest::part_drawing({line("", "0", 10, 10, 50, 10), line("", "0", 50, 10, 50, 40)}), {},
                [] { EXPECT_TRUE(origin_angles().empty()); });
}

// The part drawings of the shared corpus: each origin angle the load made,
// given its own value again, rebuilds every line where it was.
TEST_F(OriginAngles, TheCorpusPartsRegenerateUnchangedUnderTheirAngles) {
    const char* const files[] = {
        "qcad_example01_turned_part.dxf",
        "qcad_flange.dxf",
        "skydxf_issue42_param_part_r12.dxf",
        "openscad_example009_fan_dims.dxf",
    };
    for (const char* file : files) {
        SCOPED_TRACE(file);
        const std::string text = kvtest::read_text(std::string(KV_SHARED_DIR) + "/corpus/" + file);
        if (text.empty()) GTEST_SKIP() << "no corpus";
        run_drawing(text, {}, [file] {
            const std::vector<LineValue> read = current_lines();
            const auto angles = origin_angles();
            for (const ObjectRef angle : angles) {
                EXPECT_EQ(test::change_value(angle, kvtest::value_of(angle)), 0);
                expect_lines_at(read);
            }
            std::printf("%s: %zu origin angles, codes %d\n", file, angles.size(), get_counter(40));
        });
    }
}

// The angle planes about a line's first point, made by hand on a single
// oblique line read up to the completion.
class PointAnglePlanes : public test::CompletionTest {
protected:
    void SetUp() override {
        test::CompletionTest::SetUp();
        const double rise = 10.0 * std::sqrt(3.0);
        load(kvtest::entities_drawing({line("L", "0", 10, 10, 20, 10 + rise)}));
        line_ = line_from(make_vec(10, 10, 0));
        ASSERT_EQ(line_defining_members(line_, &m1_, &m2_), 1);
        ASSERT_EQ(get_end_members(line_, &e1_, &e2_), 1);
        ASSERT_EQ(line_member_planes(line_, &q1_, &q2_), 1);
        read_ = stored_line(line_);
    }

    ObjectRef line_, m1_, m2_, e1_, e2_, q1_, q2_;
    LineValue read_{};
};

TEST_F(PointAnglePlanes, RefusedCasesChangeNothing) {
    const Vec3 n = stored_plane(e1_).direction;
    const ObjectRef same_as_b = test::plane_at(make_vec(0, 0, 0), n);
    const ObjectRef square_to_b = test::plane_at(make_vec(0, 0, 0), vec_cross(n, test::Z));
    struct Case {
        const char* what;
        ObjectRef p, a, b, c, r;
    };
    const Case cases[] = {
        {"the point is no POINT", e2_, e2_, e1_, q1_, ObjectRef{}},
        {"the axis is no PLANE", m1_, m1_, e1_, q1_, ObjectRef{}},
        {"the second plane is no PLANE", m1_, e2_, e1_, m2_, ObjectRef{}},
        {"the reference is parallel to the plane", m1_, e2_, e1_, q1_, same_as_b},
        {"the reference is square to the plane", m1_, e2_, e1_, q1_, square_to_b},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.what);
        const std::int32_t objects = registry_used();
        const std::int32_t members = member_count(m1_);
        EXPECT_EQ(define_point_angle_planes(0, k.p, k.a, k.b, k.c, k.r), 0);
        EXPECT_EQ(registry_used(), objects);
        EXPECT_EQ(member_count(m1_), members);
        EXPECT_EQ(object_construction(e1_), CONSTRUCTION_UNDEFINED);
        EXPECT_EQ(object_construction(q1_), CONSTRUCTION_UNDEFINED);
    }
}

TEST_F(PointAnglePlanes, APlaneParallelToAnAnglePlaneIsNotTurnedAgain) {
    // Another plane of the line's direction, turned from the y-z plane.
    const Vec3 n = stored_plane(e1_).direction;
    const ObjectRef other = test::plane_at(make_vec(90, 90, 0), n);
    const ObjectRef yz = test::plane_at(make_vec(90, 90, 0), test::X);
    const ObjectRef pivot = test::point_at(make_vec(90, 90, 0));
    define_angle_plane(other, yz, test::sized_item(30, ValueKind::ANGULAR), pivot, e2_);
    EXPECT_EQ(planes_parallel(other, e1_), 1);
    EXPECT_EQ(planes_parallel(yz, e1_), 0);
    EXPECT_EQ(parallel_angle_plane_exists(e1_), 1);
    EXPECT_EQ(parallel_angle_plane_exists(other), 1) << "an angle plane itself";
    EXPECT_EQ(parallel_angle_plane_exists(q1_), 0);
    EXPECT_EQ(parallel_angle_plane_exists(m1_), 0) << "no PLANE";
    EXPECT_EQ(define_point_angle_planes(0, m1_, e2_, e1_, q1_, yz), 0);
    EXPECT_EQ(object_construction(e1_), CONSTRUCTION_UNDEFINED);
}

TEST_F(PointAnglePlanes, TheLineTurnsAboutItsPointByTheNewAngles) {
    const ObjectRef reference = test::plane_at(make_vec(0, 0, 0), test::X);
    ASSERT_EQ(define_point_angle_planes(0, m1_, e2_, e1_, q1_, reference), 1);
    ASSERT_EQ(object_construction(e1_), PLANE_TURNED);
    ASSERT_EQ(object_construction(q1_), PLANE_TURNED);
    EXPECT_EQ(get_member(1, e1_).serial, reference.serial);
    EXPECT_EQ(get_member(1, q1_).serial, e1_.serial);
    const ObjectRef angle = get_member(2, e1_);
    const ObjectRef second = get_member(2, q1_);
    EXPECT_EQ(get_dimension_value_tag(angle), 15);
    EXPECT_EQ(get_dimension_value_tag(second), 0);
    // The line's normal lies at 150 or -30 degrees from x.
    EXPECT_NEAR(std::fabs(std::fabs(kvtest::value_of(angle)) - 90.0), 60.0, 1e-9);
    EXPECT_NEAR(std::fabs(kvtest::value_of(second)), 90.0, 1e-9);
    EXPECT_EQ(find_member(m1_, e1_), 0);
    EXPECT_EQ(find_member(m1_, q1_), 0);
    EXPECT_EQ(object_construction(m1_), POINT_SURFACES) << "the point stands on fresh planes";

    save_all_geometry(1);
    EXPECT_EQ(change(angle, kvtest::value_of(angle)), 0);
    const LineValue now = stored_line(line_);
    EXPECT_LE(point_distance(now.point, read_.point), kTol);
    EXPECT_LE(point_distance(vec_add(now.point, now.direction), vec_add(read_.point, read_.direction)), kTol);
    EXPECT_EQ(change(angle, kvtest::value_of(angle) + 5.0), 0);
    EXPECT_NEAR(std::fabs(slope_of(stored_line(line_)) - 60.0), 5.0, kTol);
    EXPECT_LE(point_distance(stored_point(m1_), make_vec(10, 10, 0)), kTol) << "the pivot stays";
}

// Without a reference the second part origin's first plane is taken.
TEST_F(PointAnglePlanes, WithoutAReferenceTheSecondOriginsFirstPlaneIsTaken) {
    if (second_origin().set == 0) GTEST_SKIP() << "no second origin in this load";
    ASSERT_EQ(define_point_angle_planes(0, m1_, e2_, e1_, q1_, ObjectRef{}), 1);
    EXPECT_EQ(get_member(1, e1_).serial, second_origin().planes[0].serial);
}

// Many oblique lines: families of parallel lines at a few slopes, lines at
// slopes of their own, outlines whose slanted side meets axis lines, spread
// over the sheet so that most planes have no parallel partner near. The
// load that reaches parallel planes through the index of planes by
// direction (in constrain_origins and redimension_to_part_origin) leaves
// the model, the values and the counters as the load that scans every plane.
TEST_F(OriginAngles, TheIndexedPlaneSearchLoadsWhatTheFullScanLoads) {
    std::vector<kvtest::Groups> entities;
    for (int i = 0; i < 48; ++i) {
        const double x = 40.0 * (i % 8), y = 40.0 * (i / 8);
        const double slope = (i % 3 == 0 ? 20.0 + 7.0 * (i % 4) : 11.0 + 2.5 * i) * std::numbers::pi / 180.0;
        const double ex = x + 10.0 * std::cos(slope), ey = y + 10.0 * std::sin(slope);
        entities.push_back(line("", "0", x, y, ex, ey));
        if (i % 4 == 1) {
            entities.push_back(line("", "0", x, y, ex, y));
            entities.push_back(line("", "0", ex, y, ex, ey));
        }
    }
    const std::string drawing = kvtest::part_drawing(entities);
    const LoadedModel full = load_with(drawing, PlaneWalk::Full);
    const LoadedModel indexed = load_with(drawing, PlaneWalk::Indexed);
    EXPECT_GT(full.oblique, 0) << "families of the drawing are given their angle";
    EXPECT_EQ(indexed.objects, full.objects);
    EXPECT_EQ(indexed.values, full.values);
    EXPECT_EQ(indexed.oblique, full.oblique);
    EXPECT_EQ(indexed.nearest, full.nearest);
    EXPECT_EQ(indexed.gates, full.gates);
}

// Long lines through one point, their angles spread over a half turn so
// densely that each has many neighbours parallel within the angle
// tolerance, some drawn twice over a short stretch, with a few families of
// parallel lines elsewhere: the origin-plane search that reaches only the
// planes able to decide it (turned, carried and undefined origin planes,
// and the first undefined plane) leaves the model, the values and the
// counters as the scan of every plane.
TEST_F(OriginAngles, LinesThroughOnePointLoadAsTheFullScanLoads) {
    std::vector<kvtest::Groups> entities;
    constexpr int kLines = 360;
    for (int i = 0; i < kLines; ++i) {
        const double a = std::numbers::pi * i / kLines;
        const double c = 30.0 * std::cos(a), s = 30.0 * std::sin(a);
        entities.push_back(line("", "0", 100 - c, 100 - s, 100 + c, 100 + s));
        if (i % 40 == 7) entities.push_back(line("", "0", 100 + c, 100 + s, 100 + 1.5 * c, 100 + 1.5 * s));
    }
    for (int i = 0; i < 12; ++i) {
        const double x = 200.0 + 30.0 * (i % 4), y = 40.0 * (i / 4);
        const double slope = (25.0 + 10.0 * (i % 3)) * std::numbers::pi / 180.0;
        entities.push_back(line("", "0", x, y, x + 10.0 * std::cos(slope), y + 10.0 * std::sin(slope)));
    }
    const std::string drawing = kvtest::part_drawing(entities);
    const LoadedModel full = load_with(drawing, PlaneWalk::Full);
    const LoadedModel indexed = load_with(drawing, PlaneWalk::Indexed);
    ASSERT_GT(full.objects.size(), 1000u);
    EXPECT_GT(full.oblique, 0) << "families of the drawing are given their angle";
    EXPECT_EQ(indexed.objects, full.objects);
    EXPECT_EQ(indexed.values, full.values);
    EXPECT_EQ(indexed.oblique, full.oblique);
    EXPECT_EQ(indexed.nearest, full.nearest);
    EXPECT_EQ(indexed.gates, full.gates);
}

// Layouts where many planes are parallel within the angle tolerance or
// share a point: lines through the drawing's origin (every line plane passes
// through the part origin, so each is an origin plane), quarter arcs about
// the origin, and lines of random slopes and places, some drawn twice. The
// search that reaches planes through the tree of normals loads the same
// objects, values, counters and loop-gate passes as the scan of every plane.
TEST_F(OriginAngles, CrowdedDirectionsLoadAsTheFullScanLoads) {
    struct Case {
        const char* name;
        std::vector<kvtest::Groups> entities;
    };
    std::vector<Case> cases;
    {
        Case star{"lines through the origin", {}};
        constexpr int kLines = 300;
        for (int i = 0; i < kLines; ++i) {
            const double a = std::numbers::pi * i / kLines;
            const double c = 20.0 * std::cos(a), s = 20.0 * std::sin(a);
            star.entities.push_back(line("", "0", -c, -s, c, s));
        }
        cases.push_back(star);
    }
    {
        Case rings{"quarter arcs about the origin", {}};
        for (int i = 0; i < 80; ++i) rings.entities.push_back(kvtest::arc("", "0", 0, 0, 1.0 + 0.5 * i, 0, 90));
        rings.entities.push_back(line("", "0", 0, 0, 60, 0));
        rings.entities.push_back(line("", "0", 0, 0, 0, 60));
        cases.push_back(rings);
    }
    {
        Case random{"random slopes and places", {}};
        std::mt19937 gen(7);
        std::uniform_real_distribution<double> at(0.0, 200.0), turn(0.0, std::numbers::pi);
        std::uniform_int_distribution<int> slope_class(0, 5);
        for (int i = 0; i < 250; ++i) {
            // A few slopes recur so that families and near-parallel planes mix.
            const double a = slope_class(gen) == 0 ? std::numbers::pi / 6 + 0.002 * (i % 7) : turn(gen);
            const double x = at(gen), y = at(gen);
            const double ex = x + 15.0 * std::cos(a), ey = y + 15.0 * std::sin(a);
            random.entities.push_back(line("", "0", x, y, ex, ey));
            if (i % 25 == 3) random.entities.push_back(line("", "0", x, y, ex, ey));
            if (i % 10 == 4) random.entities.push_back(line("", "0", ex, ey, ex, ey + 10.0));
        }
        cases.push_back(random);
    }
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string drawing = kvtest::part_drawing(c.entities);
        const LoadedModel full = load_with(drawing, PlaneWalk::Full);
        const LoadedModel indexed = load_with(drawing, PlaneWalk::Indexed);
        ASSERT_FALSE(full.objects.empty());
        EXPECT_EQ(indexed.objects, full.objects);
        EXPECT_EQ(indexed.values, full.values);
        EXPECT_EQ(indexed.oblique, full.oblique);
        EXPECT_EQ(indexed.nearest, full.nearest);
        EXPECT_EQ(indexed.gates, full.gates);
    }
}

}  // namespace
}  // namespace kv
