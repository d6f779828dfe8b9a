// Writing a dimension back on hand-made records tied to the DIMENSION
// entities of a small drawing: a dimension the host refuses (a locked layer)
// is neither written nor counted, an aligned dimension comes back rotated
// with its rotation even when it had no 50 group, the database command's
// write keeps the extrusion's side and the text where it was, the angular
// builder keeps its arc at a right angle, and rows of linear dimensions
// take only live dimensions with a value item.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <functional>
#include <set>

#include "ads.h"
#include "dimensions/alignment/linear_alignment.h"
#include "dimensions/angular/angular_points.h"
#include "dimensions/linear/bottom_planes.h"
#include "dimensions/styles/dimension_variables.h"
#include "dimensions/write/dimension_write_back.h"
#include "dimensions/write/dimension_writer.h"
#include "drawing/write/write_state.h"
#include "foundation/geometry/plane_geometry.h"
#include "host/db/database.h"
#include "model/objects/plane_objects.h"
#include "model/objects/value_items.h"
#include "model/value_tables.h"
#include "tests/support/drawing/reader_fixture.h"
#include "tests/support/model/object_fixture.h"

namespace kv::test {
namespace {

constexpr double kPi = 3.14159265358979323846;

kvtest::Groups dimension(const char* handle, const char* layer, int type, std::vector<std::pair<int, Vec3>> points,
                         kvtest::Groups more = {}) {
    kvtest::Groups g{{0, "DIMENSION"}, {5, handle}, {8, layer}};
    for (const auto& [code, p] : points) {
        g.push_back({code, kvtest::number(p.x)});
        g.push_back({code + 10, kvtest::number(p.y)});
        g.push_back({code + 20, "0"});
    }
    g.push_back({70, std::to_string(type)});
    g.insert(g.end(), more.begin(), more.end());
    return g;
}

// A drawing with layer 0 and the locked layer "LOCKED".
std::string drawing(const std::vector<kvtest::Groups>& entities) {
    std::string s;
    kvtest::append_r12_header(s, "400");
    kvtest::append_groups(s, {{0, "SECTION"}, {2, "TABLES"}, {0, "TABLE"}, {2, "LTYPE"}, {70, "1"}});
    kvtest::append_groups(s, kvtest::continuous_linetype());
    kvtest::append_groups(s, {{0, "ENDTAB"}, {0, "TABLE"}, {2, "LAYER"}, {70, "2"}});
    kvtest::append_groups(s, kvtest::layer_zero());
    kvtest::append_groups(s, {{0, "LAYER"}, {2, "LOCKED"}, {70, "4"}, {62, "7"}, {6, "CONTINUOUS"}});
    kvtest::append_groups(s, {{0, "ENDTAB"}, {0, "ENDSEC"}});
    kvtest::append_entities_section(s, entities);
    return s;
}

resbuf* list_of(const char* handle) {
    ads_name name;
    if (ads_handent(handle, name) != RTNORM) return nullptr;
    return ads_entget(name);
}

Vec3 group_point(const char* handle, short code) {
    resbuf* list = list_of(handle);
    const resbuf* item = find_group(list, code);
    const Vec3 p = item != nullptr ? Vec3{item->resval.rpoint[0], item->resval.rpoint[1], item->resval.rpoint[2]}
                                   : Vec3{-999, -999, -999};
    ads_relrb(list);
    return p;
}

class DimensionWriterTest : public ReaderTest {
protected:
    void TearDown() override {
        dimension_writer_services() = DimensionWriterServices{};
        ReaderTest::TearDown();
    }

    // A record of the drawing's entity with its points as the file holds
    // them, measuring between the two planes in the drawing plane z = 0.
    static std::int32_t add_record(const char* handle, std::int32_t type, ObjectRef s1, ObjectRef s2, ObjectRef item) {
        ads_name name;
        EXPECT_EQ(ads_handent(handle, name), RTNORM);
        const std::int32_t index = add_entity(EntityName{{name[0], name[1]}});
        EntityRecord& r = *entity_record(index);
        set_entity_kind(index, EntityKind::DIMENSION);
        r.dimension().dimension_type = type;
        r.dimension().normal = Z;
        r.surface_1 = s1;
        r.surface_2 = s2;
        r.object = item;
        r.dimension_plane = plane_at(O, Z);
        std::array<Vec3, 7> g{};
        EXPECT_EQ(read_dimension_points(index, &g), 1);
        for (int slot = 0; slot < 7; ++slot) set_entity_point(index, slot, g[static_cast<std::size_t>(slot)]);
        // The load's bottom planes and offsets of a linear dimension.
        if (type == 0 || type == 1) add_linear_bottom_planes(index);
        return index;
    }
    static ObjectRef linear_item(double v) {
        ObjectRef item = value_item(v);
        ValueRecord r{};
        get_dimension_value(&item, &r);
        r.dimension_kind = ValueKind::LINEAR;
        set_dimension_value(&item, &r);
        set_saved_dimension_value(&item, &r);
        return item;
    }
    static void move_plane(ObjectRef plane, PlaneValue v) { ASSERT_EQ(set_plane(&plane, &v), 1); }
};

// The host refuses to modify an entity on a locked layer: the writer
// answers 0 and the final pass does not count it, while the same dimension
// on an open layer is written and counted.
TEST_F(DimensionWriterTest, ADimensionTheHostRefusesIsNotCountedAsWritten) {
    open(
        drawing({dimension("D1", "0", 32, {{10, {50, -10, 0}}, {11, {25, -10, 0}}, {13, {0, 0, 0}}, {14, {50, 0, 0}}},
                           {{50, "0"}}),
                 dimension("D2", "LOCKED", 32,
                           {{10, {50, -10, 0}}, {11, {25, -10, 0}}, {13, {0, 0, 0}}, {14, {50, 0, 0}}}, {{50, "0"}})}));
    const ObjectRef left = plane_at(O, X);
    const ObjectRef right = plane_at(Vec3{50, 0, 0}, X);
    const std::int32_t open_record = add_record("D1", 0, left, right, linear_item(50));
    const std::int32_t locked_record = add_record("D2", 0, left, right, linear_item(50));
    move_plane(right, PlaneValue{{60, 0, 0}, X});
    for (const std::int32_t i : {open_record, locked_record}) {
        record(i).changed = 1;
        set_object_edited(record(i).object, 1);
    }

    EXPECT_EQ(write_back_dimension(locked_record), 0);
    EXPECT_EQ(group_point("D2", 14).x, 50.0) << "the host kept the locked entity";
    EXPECT_EQ(write_back_changed_dimensions(), 1) << "only the open dimension counts";
    EXPECT_NEAR(group_point("D1", 14).x, 60.0, 1e-9);
    EXPECT_NEAR(group_point("D1", 10).x, 60.0, 1e-9);
    EXPECT_NEAR(group_point("D1", 10).y, -10.0, 1e-9);

    // A changed record whose item the current change did not edit is left.
    set_object_edited(record(open_record).object, 0);
    EXPECT_EQ(write_back_changed_dimensions(), 0);
}

// In the update after a change step a dimension is handed back again only
// when its groups or its dimension variables differ from the last time it
// was; once forgotten (a new model), it is handed back whatever it holds.
TEST_F(DimensionWriterTest, TheUpdateHandsADimensionBackOnlyWhenItChanged) {
    open(drawing({dimension("D1", "0", 32, {{10, {50, -10, 0}}, {11, {25, -10, 0}}, {13, {0, 0, 0}}, {14, {50, 0, 0}}},
                            {{50, "0"}})}));
    const ObjectRef right = plane_at(Vec3{50, 0, 0}, X);
    const std::int32_t index = add_record("D1", 0, plane_at(O, X), right, linear_item(50));
    ASSERT_TRUE(create_dimension_variables(index));
    record(index).changed = 1;
    const UpdateChangedEntities updating;
    const auto changes = [] { return host::current_drawing().changes(); };
    struct Step {
        const char* what;
        std::function<void()> change;
        bool handed_back;
    };
    const Step steps[] = {
        {"the first write", [] {}, true},
        {"nothing changed", [] {}, false},
        {"a dimension variable changed", [&] { dimension_variables(index)->DIMTAD = 1; }, true},
        {"nothing changed again", [] {}, false},
        {"a measured plane moved",
         [&] {
             move_plane(right, PlaneValue{{60, 0, 0}, X});
         },
         true},
        {"forgotten", [] { forget_handed_back_dimensions(); }, true},
    };
    for (const Step& step : steps) {
        step.change();
        const std::uint64_t before = changes();
        EXPECT_EQ(write_back_dimension(index), 1) << step.what;
        EXPECT_EQ(changes() > before, step.handed_back) << step.what;
    }
    EXPECT_EQ(group_point("D1", 14).x, 60.0);
}

// An aligned dimension without a 50 group is written as a rotated one that
// carries its rotation: the direction from its first surface to its second.
TEST_F(DimensionWriterTest, AnAlignedDimensionComesBackRotatedWithItsRotation) {
    open(drawing(
        {dimension("D1", "0", 33, {{10, {60, 30, 0}}, {11, {60, 15, 0}}, {13, {50, 0, 0}}, {14, {50, 30, 0}}})}));
    const ObjectRef bottom = plane_at(O, Y);
    const ObjectRef top = plane_at(Vec3{0, 30, 0}, Y);
    const std::int32_t index = add_record("D1", 1, bottom, top, linear_item(30));
    record(index).changed = 1;
    EXPECT_EQ(write_back_dimension(index), 1);
    resbuf* list = list_of("D1");
    ASSERT_NE(find_group(list, 50), nullptr) << "the rotation was appended";
    EXPECT_NEAR(find_group(list, 50)->resval.rreal, kPi / 2.0, 1e-12);
    EXPECT_EQ(find_group(list, 70)->resval.rint & ~32, 0) << "rotated";
    EXPECT_EQ(record(index).dimension().dimension_type, 0);
    ads_relrb(list);
}

// Written by the database command (mode 0), a dimension whose plane's
// normal now points against its extrusion keeps its extrusion's side, and
// its text point is converted with the extrusion written: the text stays
// where the model puts it instead of being mirrored.
TEST_F(DimensionWriterTest, TheDatabaseWriteKeepsTheExtrusionSideAndTheText) {
    open(drawing({dimension("D1", "0", 32, {{10, {50, -10, 0}}, {11, {25, -10, 0}}, {13, {0, 0, 0}}, {14, {50, 0, 0}}},
                            {{50, "0"}})}));
    dimension_writer_services().write_back_mode = [] { return std::int32_t{0}; };
    const std::int32_t index = add_record("D1", 0, plane_at(O, X), plane_at(Vec3{50, 0, 0}, X), linear_item(50));
    move_plane(record(index).dimension_plane, PlaneValue{O, {0, 0, -1}});
    record(index).changed = 1;
    ASSERT_EQ(write_back_dimension(index), 1);
    const Vec3 normal = group_point("D1", 210);
    if (normal.x != -999) {
        EXPECT_EQ(normal.z, 1.0) << "the extrusion keeps its side";
    }
    std::array<Vec3, 7> g{};
    ASSERT_EQ(read_dimension_points(index, &g), 1);
    EXPECT_NEAR(g[1].x, 25.0, 1e-9) << "the text is not mirrored";
    EXPECT_NEAR(g[1].y, -10.0, 1e-9);
}

// A two-line angular dimension opened to a right angle whose leg carries no
// POINT: the arc keeps its radius instead of running off through tan 90.
TEST_F(DimensionWriterTest, AnAngularArcKeepsItsRadiusAtARightAngle) {
    const double c30 = std::sqrt(3.0) / 2.0;
    open(drawing({dimension("A1", "0", 34,
                            {{10, {0, 0, 0}},
                             {11, {28, 8, 0}},
                             {13, {26, 0, 0}},
                             {14, {10, 0, 0}},
                             {15, {40 * c30, 20, 0}},
                             {16, {25 * std::cos(kPi / 12), 25 * std::sin(kPi / 12), 0}}})}));
    const ObjectRef leg_1 = plane_at(O, Y);
    const ObjectRef leg_2 = plane_at(O, Vec3{-0.5, c30, 0});
    ObjectRef item = value_item(30);
    ValueRecord v{};
    get_dimension_value(&item, &v);
    v.dimension_kind = ValueKind::ANGULAR;
    set_saved_dimension_value(&item, &v);
    v.value = 90.0;
    set_dimension_value(&item, &v);
    const std::int32_t index = add_record("A1", 2, leg_1, leg_2, item);
    EntityRecord& r = record(index);
    r.dimension().direction = 1;
    r.dimension().point_3 = leg_1;                    // a leg object that is no POINT
    append_entity_point(index, 2, Vec3{25, 0.2, 0});  // the second arrowhead at the leg of code 0
    append_entity_point(index, 1, Vec3{25 * c30, 12.5, 0});
    AngularPoints out;
    ASSERT_EQ(rebuild_angular_dimension_points(index, &out), 1);
    const double radius = point_distance(out.arc_point, out.vertex);
    EXPECT_TRUE(std::isfinite(radius));
    EXPECT_NEAR(radius, 25.0, 1e-6);
    EXPECT_EQ(out.form, 2);
}

// A row of linear dimensions takes only live dimensions with a value item:
// a record marked deleted or one without an item, on the same dimension
// line, gets no base and does not lead the row.
TEST_F(DimensionWriterTest, RowsTakeOnlyLiveDimensionsWithAValueItem) {
    const kvtest::Groups more{{50, "0"}};
    open(drawing(
        {dimension("B0", "0", 32, {{10, {20, -10, 0}}, {11, {10, -10, 0}}, {13, {0, 0, 0}}, {14, {20, 0, 0}}}, more),
         dimension("B1", "0", 32, {{10, {20, -10, 0}}, {11, {10, -10, 0}}, {13, {0, 0, 0}}, {14, {20, 0, 0}}}, more),
         dimension("B2", "0", 32, {{10, {50, -10, 0}}, {11, {35, -10, 0}}, {13, {20, 0, 0}}, {14, {50, 0, 0}}}, more),
         dimension("B3", "0", 32, {{10, {50, -10, 0}}, {11, {35, -10, 0}}, {13, {20, 0, 0}}, {14, {50, 0, 0}}},
                   more)}));
    const ObjectRef x0 = plane_at(O, X);
    const ObjectRef x20 = plane_at(Vec3{20, 0, 0}, X);
    const ObjectRef x50 = plane_at(Vec3{50, 0, 0}, X);
    const std::int32_t deleted = add_record("B0", 0, x0, x20, linear_item(20));
    const std::int32_t first = add_record("B1", 0, x0, x20, linear_item(20));
    const std::int32_t second = add_record("B2", 0, x20, x50, linear_item(30));
    const std::int32_t bare = add_record("B3", 0, x20, x50, ObjectRef{});
    set_entity_kind(deleted, EntityKind::DELETE);
    for (const std::int32_t i : {deleted, first, second, bare}) {
        ASSERT_TRUE(create_dimension_variables(i));
        dimension_variables(i)->DIMASZ = 2.5;
        dimension_variables(i)->DIMSCALE = 1.0;
    }
    align_linear_dimensions();
    EXPECT_EQ(record(deleted).dimension().align_plane.serial, 0);
    EXPECT_EQ(record(bare).dimension().align_plane.serial, 0);
    ASSERT_NE(record(first).dimension().align_plane.serial, 0) << "the two live dimensions form a row";
    EXPECT_EQ(record(second).dimension().align_plane.serial, record(first).dimension().align_plane.serial);
    EXPECT_NEAR(std::fabs(record(first).dimension().align_offset), 10.0, 1e-9);
}

// Rows found through the dimensions sorted by their place along the
// dimension-line direction are the rows the walk over every later record
// finds: dimension lines at and near a third of the arrow size apart,
// dimensions of another arrow size, deleted ones, in an order that mixes
// the rows.
TEST_F(DimensionWriterTest, RowsFoundThroughTheIndexAreTheRowsOfTheWalk) {
    const double lines[] = {-10.0, -10.5, -10.8333, -10.8334, -11.6, -12.0, -20.0, -10.0 + 1e-9};
    constexpr int kCount = 72;
    std::vector<kvtest::Groups> entities;
    std::vector<std::string> handles;
    for (int k = 0; k < kCount; ++k) {
        char handle[16];
        std::snprintf(handle, sizeof handle, "%X", 0x200 + k);
        handles.emplace_back(handle);
        const double x0 = 20.0 * k;
        const double y = lines[(k * 5) % std::size(lines)];
        entities.push_back(dimension(
            handle, "0", 32, {{10, {x0 + 10, y, 0}}, {11, {x0 + 5, y, 0}}, {13, {x0, 0, 0}}, {14, {x0 + 10, 0, 0}}},
            kvtest::Groups{{50, "0"}}));
    }
    open(drawing(entities));
    std::vector<std::int32_t> records;
    for (int k = 0; k < kCount; ++k) {
        const double x0 = 20.0 * k;
        const std::int32_t index =
            add_record(handles[static_cast<std::size_t>(k)].c_str(), 0, plane_at(Vec3{x0, 0, 0}, X),
                       plane_at(Vec3{x0 + 10, 0, 0}, X), linear_item(10));
        ASSERT_TRUE(create_dimension_variables(index));
        dimension_variables(index)->DIMASZ = k % 7 == 3 ? 3.0 : 2.5;
        dimension_variables(index)->DIMSCALE = 1.0;
        if (k % 11 == 5) set_entity_kind(index, EntityKind::DELETE);
        records.push_back(index);
    }
    auto rows = [&records](RowSearch search) {
        for (const std::int32_t i : records) {
            record(i).dimension().align_plane = ObjectRef{};
            record(i).dimension().align_offset = 0.0;
        }
        align_linear_dimensions_with(search);
        std::vector<std::pair<std::int32_t, double>> made;
        for (const std::int32_t i : records)
            made.emplace_back(record(i).dimension().align_plane.serial, record(i).dimension().align_offset);
        return made;
    };
    const auto walked = rows(RowSearch::AllPairs);
    const auto indexed = rows(RowSearch::Indexed);
    std::set<double> row_offsets;
    for (const auto& [plane, offset] : walked) row_offsets.insert(offset);
    EXPECT_GT(row_offsets.size(), 3u) << "the dimensions stand in several rows";
    EXPECT_EQ(indexed, walked);
}

}  // namespace
}  // namespace kv::test
