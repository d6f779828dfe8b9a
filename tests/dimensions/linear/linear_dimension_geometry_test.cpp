// Linear dimensions in the model, read from small hand-made drawings: the
// measuring direction and length at reading, then the load step that ties
// each dimension's two extension-line planes by its value item; a change of
// the value moves the driven plane and what hangs on it, nothing else.
#include "dimensions/linear/linear_dimension_geometry.h"

#include <cmath>
#include <numbers>
#include <optional>
#include <utility>

#include "dimensions/linear/offset_chains.h"
#include "foundation/geometry/geometry_tolerances.h"
#include "model/evaluation.h"
#include "model/members.h"
#include "model/objects/construction_helpers.h"
#include "model/objects/plane_chains.h"
#include "model/objects/plane_objects.h"
#include "model/objects/point_objects.h"
#include "model/objects/value_items.h"
#include "model/solver_warnings.h"
#include "model/value_tables.h"
#include "tests/dimensions/readers/dimension_reader_fixture.h"
#include "tests/support/model/value_change.h"

namespace kv::test {
namespace {

using kvtest::Groups;

// A rotated linear dimension (type 0) between the origins g13 and g14 whose
// line runs through g10, its text at g11.
struct Dim {
    Vec3 g13, g14, g10, g11;
    const char* text = "<>";
    std::optional<double> rotation{};  // group 50 as written, else worked out
};

// The rotation of its line (group 50, degrees): across the extension line
// from g10 to g14 (from g11 to g10 when those meet), in the sense that
// measures from g13 to g14.
double rotation_of(const Dim& d) {
    if (d.rotation) return *d.rotation;
    const Vec3 e = vec_sub(d.g10, d.g14);
    Vec3 m = vec_length(e) > 0.0 ? make_vec(e.y, -e.x, 0.0) : vec_sub(d.g10, d.g11);
    if (vec_length(m) == 0.0) return 0.0;
    if (vec_dot(vec_sub(d.g14, d.g13), m) < 0.0) m = vec_scale(m, -1.0);
    return std::atan2(m.y, m.x) * 180.0 / std::numbers::pi;
}

Groups dimension_groups(const Dim& d) {
    Groups g{{0, "DIMENSION"}, {8, "0"}};
    for (const auto& [code, p] : {std::pair{10, d.g10}, {11, d.g11}, {13, d.g13}, {14, d.g14}}) {
        g.push_back({code, kvtest::number(p.x)});
        g.push_back({code + 10, kvtest::number(p.y)});
        g.push_back({code + 20, kvtest::number(p.z)});
    }
    g.push_back({70, "0"});
    g.push_back({1, d.text});
    g.push_back({50, kvtest::number(rotation_of(d))});
    return g;
}

// Along x from a to b, the line 10 below.
Dim across(double a, double b, const char* text = "<>") {
    return {{a, 0, 0}, {b, 0, 0}, {b, -10, 0}, {(a + b) / 2, -12, 0}, text};
}

class LinearGeometry : public DimensionReadTest {
protected:
    std::vector<std::int32_t> read(const std::vector<Dim>& dims) {
        std::vector<Groups> entities;
        for (const Dim& d : dims) entities.push_back(dimension_groups(d));
        open_entities(entities);
        return read_dimensions();
    }
    // Reads the dimensions, runs the load step and evaluates and saves the
    // model as a load leaves it.
    std::vector<std::int32_t> load(const std::vector<Dim>& dims, const std::function<void()>& before = {}) {
        auto indices = read(dims);
        if (before) before();
        EXPECT_EQ(load_linear_dimensions(), 0);
        record_warning(0, ObjectRef{}, 0.0);
        init_model_objects();
        save_all_geometry(1);
        return indices;
    }
    // What a value change does: back to the saved model, the new value,
    // everything evaluated again; the first warning (0 for none).
    static std::int32_t change(ObjectRef item, double v) { return change_value(item, v); }
    static ValueRecord value_of(std::int32_t index) { return stored_value_record(record(index).object); }
    static double x_of(ObjectRef plane) { return stored_plane(plane).point.x; }
    // The x of the plane through the origin of side 1 or 2 (by the record's
    // surfaces), along the x axis.
    static double side_x(std::int32_t index, int side) {
        const ObjectRef p = side == 1 ? record(index).surface_1 : record(index).surface_2;
        const PlaneValue v = stored_plane(p);
        return v.point.x * std::fabs(v.direction.x);
    }
    static void expect_driven(std::int32_t index, const std::string& what) {
        const EntityRecord& r = record(index);
        ASSERT_EQ(object_type(r.object), ModelType::DIMENSION) << what;
        EXPECT_EQ(value_of(index).dimension_kind, ValueKind::LINEAR) << what;
        EXPECT_EQ(object_construction(r.surface_2), PLANE_OFFSET) << what;
        EXPECT_EQ(get_member(1, r.surface_2).serial, r.surface_1.serial) << what;
        EXPECT_EQ(get_member(2, r.surface_2).serial, r.object.serial) << what;
        EXPECT_EQ(object_entity_index(r.object), index) << what;
    }
};

// At reading: a dimension keeps the value its drawn text gives and a
// measuring direction; no length deletes the record. A rotated dimension
// measures along its line's rotation, wherever its line point lies.
TEST_F(LinearGeometry, ReadingMeasuresOrDeletes) {
    struct Case {
        const char* what;
        Dim dim;
        EntityKind kind;
        double size;
    };
    const Case cases[] = {
        {"along x", across(0, 50), EntityKind::DIMENSION, 50.0},
        {"along -x", across(50, 0), EntityKind::DIMENSION, 50.0},
        {"upwards", {{0, 0, 0}, {0, 30, 0}, {-10, 30, 0}, {-12, 15, 0}}, EntityKind::DIMENSION, 30.0},
        {"line through the second origin: from the text point",
         {{0, 0, 0}, {40, 0, 0}, {40, 0, 0}, {20, 0, 0}},
         EntityKind::DIMENSION,
         40.0},
        {"origins one apart across the line only",
         {{0, 0, 0}, {0, 5, 0}, {0, -10, 0}, {0, -12, 0}},
         EntityKind::DELETE,
         0.0},
        {"groups 10, 11 and 14 at one point",
         {{0, 0, 0}, {30, 0, 0}, {30, 0, 0}, {30, 0, 0}},
         EntityKind::DIMENSION,
         30.0},
        // Some programs put the line point on the first extension line.
        {"line point on the first extension line",
         {{0, 0, 0}, {42, 0, 0}, {0, -10, 0}, {21, -12, 0}, "<>", 0.0},
         EntityKind::DIMENSION,
         42.0},
        {"line point on the first extension line, turned",
         {{0, 0, 0}, {0, 42, 0}, {-10, 0, 0}, {-12, 21, 0}, "<>", 90.0},
         EntityKind::DIMENSION,
         42.0},
    };
    for (const Case& c : cases) {
        const auto indices = read({c.dim});
        ASSERT_EQ(indices.size(), 1u) << c.what;
        const EntityRecord& r = record(indices[0]);
        EXPECT_EQ(r.kind, c.kind) << c.what;
        EXPECT_NEAR(r.size, c.size, 1e-9) << c.what;
        if (c.kind == EntityKind::DIMENSION) {
            EXPECT_NEAR(vec_length(r.dimension().measure_direction), 1.0, 1e-12);
        }
        reset();
        reset_dimensions_state();
    }
}

TEST_F(LinearGeometry, ADirectionNearAnExistingNormalTakesItExactly) {
    read({});
    // The dimension measures along 30 degrees; a plane's normal lies at 30.5.
    const double c = std::cos(30.0 * std::numbers::pi / 180.0), s = std::sin(30.0 * std::numbers::pi / 180.0);
    const double a = 30.5 * std::numbers::pi / 180.0;
    const Vec3 tilted = make_vec(std::cos(a), std::sin(a), 0.0);
    create_plane(1, make_axis(make_vec(200, 0, 0), tilted));
    const std::int32_t index = add_entity(EntityName{{7, 7}});
    EntityRecord& r = record(index);
    set_entity_kind(index, EntityKind::DIMENSION);
    r.dimension().dimension_type = 0;
    r.dimension().line_rotation = 30.0;
    const Vec3 g14 = make_vec(50 * c, 50 * s, 0);
    const Vec3 points[] = {vec_add(g14, make_vec(-10 * s, 10 * c, 0)), {0, 20, 0}, {}, {0, 0, 0}, g14};
    for (int slot = 0; slot < 5; ++slot) set_entity_point(index, slot, points[slot]);
    const Vec3 d = linear_dimension_direction(index);
    EXPECT_EQ(d.x, tilted.x);
    EXPECT_EQ(d.y, tilted.y);
    const PlaneValue p2 = extension_line_plane(index, 2);
    EXPECT_EQ(p2.point.x, g14.x);
    EXPECT_EQ(p2.direction.y, tilted.y);
    EXPECT_EQ(extension_line_plane(0, 1).direction.x, 0.0);

    // Without a value of its text the record takes the signed length along
    // that direction.
    measure_linear_dimension(index);
    EXPECT_NEAR(r.size, 50.0 * std::cos(0.5 * std::numbers::pi / 180.0), 1e-9);
    r.size = 0.0;
    std::swap(r.point_block[3], r.point_block[4]);
    r.point_block[0] = make_vec(-10 * s, 10 * c, 0);  // on the new second extension line
    measure_linear_dimension(index);
    EXPECT_NEAR(r.size, -50.0 * std::cos(0.5 * std::numbers::pi / 180.0), 1e-9);
    EXPECT_EQ(r.kind, EntityKind::DIMENSION);
}

// A plate 50 by 30 whose edges at x 0 and x 50 already have planes (its
// lines'): the width is a LINEAR item between those two planes, the height
// another between two new ones; the two dimensions from the corner share
// no plane, a third from the same left edge does. A new width moves only
// the right edge.
TEST_F(LinearGeometry, APlatesDimensionsDriveItsPlanes) {
    ObjectRef left, right;
    const auto d = load({across(0, 50),
                         {{0, 0, 0}, {0, 30, 0}, {-10, 30, 0}, {-12, 15, 0}},
                         {{0, 30, 0}, {20, 30, 0}, {20, 40, 0}, {10, 42, 0}}},
                        [&] {
                            left = create_plane(1, make_axis(make_vec(0, 0, 0), make_vec(1, 0, 0)));
                            right = create_plane(1, make_axis(make_vec(50, 30, 0), make_vec(1, 0, 0)));
                        });
    const std::int32_t width = d[0], height = d[1], slot = d[2];
    expect_driven(width, "width");
    expect_driven(height, "height");
    EXPECT_EQ(record(width).surface_1.serial, left.serial);
    EXPECT_EQ(record(width).surface_2.serial, right.serial);
    EXPECT_EQ(record(slot).surface_1.serial, left.serial);
    EXPECT_NEAR(value_of(width).value, 50.0, 1e-12);
    EXPECT_NEAR(value_of(height).value, 30.0, 1e-12);
    EXPECT_NEAR(std::fabs(record(width).size), value_of(width).value, 1e-12);
    EXPECT_EQ(record(width).dimension().direction, 2);
    EXPECT_EQ(record(width).dimension().reversed, 0);
    // The direction came from the plane at the left edge: +x.
    EXPECT_EQ(record(width).dimension().measure_direction.x, 1.0);

    ASSERT_EQ(change(record(width).object, 65.0), 0);
    EXPECT_NEAR(x_of(right), 65.0, 1e-9);
    EXPECT_NEAR(x_of(left), 0.0, 1e-12);
    EXPECT_NEAR(stored_plane(record(height).surface_2).point.y, 30.0, 1e-12);
    EXPECT_NEAR(x_of(record(slot).surface_2), 20.0, 1e-12);
}

// 0-10, 10-30 and 30-60 in a row: each drives the next plane from the last.
// A change of the middle one moves the planes after it only; a size across
// the whole row (read last: its planes are on one chain already) follows it
// and keeps the row's sum.
TEST_F(LinearGeometry, ARowOfOffsetsMovesTheLaterPlanesAndAClosedChainKeepsItsSum) {
    const auto d = load({across(0, 10), across(10, 30), across(30, 60), across(0, 60)});
    for (int k = 0; k < 3; ++k) expect_driven(d[k], "offset " + std::to_string(k + 1));
    EXPECT_EQ(record(d[1]).surface_1.serial, record(d[0]).surface_2.serial);
    EXPECT_EQ(record(d[2]).surface_1.serial, record(d[1]).surface_2.serial);
    const EntityRecord& overall = record(d[3]);
    EXPECT_EQ(value_of(d[3]).dimension_kind, ValueKind::LINEAR_SIZE);
    EXPECT_EQ(object_construction(overall.object), VALUE_MEASURED);
    EXPECT_EQ(overall.dimension().direction, 3);
    EXPECT_NEAR(value_of(d[3]).value, 60.0, 1e-12);

    ASSERT_EQ(change(record(d[1]).object, 25.0), 0);
    EXPECT_NEAR(side_x(d[0], 1), 0.0, 1e-12);
    EXPECT_NEAR(side_x(d[0], 2), 10.0, 1e-12);
    EXPECT_NEAR(side_x(d[1], 2), 35.0, 1e-9);
    EXPECT_NEAR(side_x(d[2], 2), 65.0, 1e-9);
    EXPECT_NEAR(eval_value(overall.object).value, 65.0, 1e-9);
}

// The overall size first: it drives the far plane. The last of the row then
// finds both its planes on one chain, measures its 30 and closes the chain
// whose largest member (60) is the sum of the others: they are combined.
// A change of the first offset keeps the overall size and the last one
// takes up the difference.
TEST_F(LinearGeometry, ASizeThatClosesAChainCombinesItsValues) {
    const auto d = load({across(0, 60), across(0, 10), across(10, 30), across(30, 60)});
    expect_driven(d[0], "overall");
    expect_driven(d[1], "first");
    expect_driven(d[2], "second");
    const EntityRecord& last = record(d[3]);
    EXPECT_EQ(value_of(d[3]).dimension_kind, ValueKind::LINEAR_SIZE);
    EXPECT_EQ(last.dimension().direction, 3);
    std::int32_t cursor = 0;
    ObjectRef item, combined;
    while (next_object_of_type(ModelType::DIMENSION, &cursor, &item) == 1)
        if (object_construction(item) == VALUE_COMBINED) combined = item;
    ASSERT_EQ(member_count(combined), 3);
    EXPECT_EQ(get_member(1, combined).serial, record(d[0]).object.serial);

    ASSERT_EQ(change(record(d[1]).object, 15.0), 0);
    EXPECT_NEAR(side_x(d[0], 2), 60.0, 1e-9);
    EXPECT_NEAR(side_x(d[2], 2), 35.0, 1e-9);
    EXPECT_NEAR(eval_value(last.object).value, 25.0, 1e-9);
}

// The second dimension runs from x 80, where no plane is, to x 50, which the
// first drives: it is reversed and drives a new plane at 80 from 50.
TEST_F(LinearGeometry, ADimensionOntoADrivenPlaneIsReversed) {
    const auto d = load({across(0, 50), {{80, 0, 0}, {50, 0, 0}, {50, -10, 0}, {65, -12, 0}, "30"}});
    const EntityRecord& r = record(d[1]);
    expect_driven(d[1], "reversed");
    EXPECT_EQ(r.dimension().reversed, 1);
    EXPECT_EQ(r.dimension().direction, 1);
    EXPECT_EQ(r.point_block[3].x, 50.0);
    EXPECT_EQ(r.point_block[4].x, 80.0);
    EXPECT_NEAR(r.point_block[0].x, 80.0, 1e-12);
    EXPECT_NEAR(r.point_block[0].y, -10.0, 1e-12);
    EXPECT_EQ(r.surface_1.serial, record(d[0]).surface_2.serial);
    EXPECT_NEAR(value_of(d[1]).value, 30.0, 1e-12);

    ASSERT_EQ(change(r.object, 40.0), 0);
    EXPECT_NEAR(side_x(d[1], 2), 90.0, 1e-9);
    EXPECT_NEAR(side_x(d[1], 1), 50.0, 1e-12);
}

// A dimension drawn towards the part origin's plane is turned round so
// that the origin plane is its base: its sides change places and it drives
// the plane at its other end.
TEST_F(LinearGeometry, APartOriginPlaneBecomesTheBase) {
    ObjectRef origin;
    const auto d = load({across(50, 0)}, [&] {
        origin = create_plane(1, make_axis(make_vec(0, 0, 0), make_vec(1, 0, 0)));
        set_part_origins(create_point(1, make_vec(0, 0, 0)), origin,
                         create_plane(1, make_axis(make_vec(0, 0, 0), make_vec(0, 1, 0))),
                         create_plane(1, make_axis(make_vec(0, 0, 0), make_vec(0, 0, 1))));
    });
    const EntityRecord& r = record(d[0]);
    expect_driven(d[0], "from the origin");
    EXPECT_EQ(r.surface_1.serial, origin.serial);
    EXPECT_EQ(r.point_block[3].x, 0.0);
    EXPECT_EQ(r.point_block[4].x, 50.0);
    EXPECT_NEAR(r.point_block[0].x, 50.0, 1e-12);
    EXPECT_EQ(r.dimension().direction, 1);
    EXPECT_NEAR(value_of(d[0]).value, 50.0, 1e-12);

    ASSERT_EQ(change(r.object, 45.0), 0);
    EXPECT_NEAR(side_x(d[0], 2), 45.0, 1e-9);
    EXPECT_NEAR(x_of(origin), 0.0, 1e-12);
}

TEST_F(LinearGeometry, AReferenceDimensionOnlyMeasures) {
    const auto d = load({across(0, 50, "(<>)")});
    EXPECT_EQ(value_of(d[0]).dimension_kind, ValueKind::LINEAR_SIZE);
    EXPECT_EQ(object_construction(record(d[0]).surface_2), CONSTRUCTION_UNDEFINED);
    EXPECT_NEAR(value_of(d[0]).value, 50.0, 1e-12);
}

// A record whose planes were set before the step and already hang on one
// chain the other way round (its first plane offset from its second): the
// driving tie is refused, and the dimension measures the distance instead
// of holding an item that drives nothing.
TEST_F(LinearGeometry, ARefusedTieLeavesAMeasuredSize) {
    const auto d = read({across(0, 50)});
    const ObjectRef b = create_plane(1, make_axis(make_vec(50, 0, 0), make_vec(1, 0, 0)));
    const ObjectRef v = create_value_item(1, make_value_record(-50.0, ValueKind::LINEAR));
    const ObjectRef a = create_plane(1, make_axis(make_vec(0, 0, 0), make_vec(1, 0, 0)));
    ASSERT_EQ(define_offset_plane(0, a, b, v), 1);
    record(d[0]).surface_1 = a;
    record(d[0]).surface_2 = b;
    const std::int32_t before = registry_used();
    load_linear_dimension(d[0]);
    const EntityRecord& r = record(d[0]);
    EXPECT_EQ(value_of(d[0]).dimension_kind, ValueKind::LINEAR_SIZE);
    EXPECT_EQ(object_construction(r.object), VALUE_MEASURED);
    EXPECT_EQ(object_construction(b), CONSTRUCTION_UNDEFINED);
    EXPECT_EQ(r.dimension().direction, 3);
    EXPECT_EQ(registry_used(), before + 1);  // the refused item is gone
}

// The part drawings of the corpus: after the step every linear dimension
// that was read has a value item equal to the distance of its two planes,
// and a driving one drives the plane at its second origin.
TEST_F(LinearGeometry, EveryLinearDimensionOfThePartDrawingsGetsItsValue) {
    for (const char* file : {"qcad_example01_turned_part.dxf", "qcad_flange.dxf", "skydxf_issue42_param_part_r12.dxf",
                             "openscad_example009_fan_dims.dxf"}) {
        reset();
        reset_dimensions_state();
        if (!open_corpus(file)) GTEST_SKIP() << "corpus absent";
        const auto indices = read_dimensions();
        ASSERT_EQ(load_linear_dimensions(), 0) << file;
        int linear = 0;
        for (const std::int32_t i : indices) {
            const EntityRecord& r = record(i);
            const std::int32_t type = r.dimension().dimension_type;
            if (r.kind != EntityKind::DIMENSION || (type != 0 && type != 1 && type != 128 && type != 129)) continue;
            ++linear;
            const std::string at = std::string(file) + " record " + std::to_string(i);
            ASSERT_EQ(object_type(r.object), ModelType::DIMENSION) << at;
            const PlaneValue a = stored_plane(r.surface_1);
            const PlaneValue b = stored_plane(r.surface_2);
            const double distance = std::fabs(vec_dot(vec_sub(b.point, a.point), a.direction));
            EXPECT_NEAR(value_of(i).value, distance, 1e-9) << at;
            if (value_of(i).dimension_kind == ValueKind::LINEAR) {
                EXPECT_EQ(get_member(2, r.surface_2).serial, r.object.serial) << at;
            }
        }
        EXPECT_GT(linear, 0) << file;
    }
}

}  // namespace
}  // namespace kv::test
